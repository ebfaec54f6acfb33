// Gamepads: which well each pad plays and what its controls do, apart from SDL so
// tests can drive it with pads that exist only in the test.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/key_repeat.h"

namespace glintrow {

// The controls the game reads; the stick counts as three more directions.
enum class PadControl : std::uint8_t {
  DpadLeft,
  DpadRight,
  DpadDown,
  StickLeft,
  StickRight,
  StickDown,
  South,
  East,
  Start,
};

// Pads by the id the driver gives them. A pad takes the lowest free place when it
// is connected: the first pad place 0, the second place 1.
class PadRouter {
 public:
  explicit PadRouter(KeyRepeater& repeater) : repeater_(repeater) {}

  void Attach(std::int32_t pad);
  // A pad pulled out stops its own repeats and nothing else.
  void Detach(std::int32_t pad);
  std::optional<int> PlaceOf(std::int32_t pad) const;
  std::size_t Count() const { return pads_.size(); }

  // The well a pad in a place plays: in "Two Player" place 0 the left well and
  // place 1 the right well (further pads none); in "Single Player" every pad the
  // left well.
  static std::optional<int> PlayerFor(int place, bool twoPlayer);

  // A control went down or up. Returns the virtual-key code to perform at once, if
  // any; held moves repeat through the repeater.
  std::optional<GameKey> Control(std::int32_t pad, PadControl control, bool down, bool twoPlayer,
                             std::uint32_t nowMs);
  // The left stick moved (-32768 to 32767; down is positive).
  std::optional<GameKey> StickX(std::int32_t pad, int value, bool twoPlayer, std::uint32_t nowMs);
  std::optional<GameKey> StickY(std::int32_t pad, int value, bool twoPlayer, std::uint32_t nowMs);

  // The repeater's device for a pad.
  static std::uint32_t DeviceOf(std::int32_t pad) { return static_cast<std::uint32_t>(pad) + 1; }

 private:
  struct Pad {
    std::int32_t id;
    int place;
    std::uint32_t down = 0;  // PadControl bits
  };
  Pad* Find(std::int32_t pad);
  const Pad* Find(std::int32_t pad) const;
  static bool Has(std::uint32_t bits, PadControl c) {
    return (bits >> static_cast<int>(c)) & 1u;
  }

  KeyRepeater& repeater_;
  std::vector<Pad> pads_;
};

// What SDL reports, for whoever routes it.
class PadListener {
 public:
  virtual ~PadListener() = default;
  virtual void PadAttached(std::int32_t pad) = 0;
  virtual void PadDetached(std::int32_t pad) = 0;
  virtual void PadControlChanged(std::int32_t pad, PadControl control, bool down) = 0;
  virtual void PadStickX(std::int32_t pad, int value) = 0;
  virtual void PadStickY(std::int32_t pad, int value) = 0;
};

// SDL's game controllers. Nothing runs by itself: Poll() reads what happened since
// the last call, and the owner decides when to call it.
class SdlPads {
 public:
  SdlPads();
  ~SdlPads();
  SdlPads(const SdlPads&) = delete;
  SdlPads& operator=(const SdlPads&) = delete;

  bool Available() const { return ready_; }
  std::size_t Open() const { return open_.size(); }
  void Poll(PadListener& listener);

 private:
  struct OpenPad {
    std::int32_t id;
    void* controller;  // SDL_GameController
  };
  bool ready_ = false;
  std::vector<OpenPad> open_;
};

}  // namespace glintrow
