// The game repeats held keys and pad buttons itself, each one on its own clock.
// The window system repeats only the key pressed last, so one player's press would
// stop the other player's held move; here any number of held inputs repeat at once.
// No Qt: the caller passes the time, so tests run it on a clock of their own.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/game_key.h"

namespace glintrow {

// How long a held input waits before its first repeat, and then between repeats.
struct RepeatTiming {
  std::uint32_t delayMs = 170;
  std::uint32_t intervalMs = 50;
};

// One held thing: a key of the keyboard, or a control of one pad.
struct InputSource {
  std::uint32_t device = 0;  // kKeyboard, or a pad
  std::uint32_t input = 0;   // which key or control of that device
  friend bool operator==(const InputSource&, const InputSource&) = default;
};

inline constexpr std::uint32_t kKeyboard = 0;

class KeyRepeater {
 public:
  explicit KeyRepeater(RepeatTiming timing = {}) : timing_(timing) {}

  void SetTiming(RepeatTiming timing) { timing_ = timing; }

  // A press that was not held yet: returns `key`, which the caller performs at
  // once, and starts the repeats when `repeats` is set. A source already held
  // gives nothing (the window system's own repeats end up here).
  std::optional<GameKey> Press(InputSource source, GameKey key, bool repeats, std::uint32_t nowMs);
  // Stops the repeats of one source; the others go on.
  void Release(InputSource source);
  // Stops every source of one device (a pad pulled out, the window losing the keys).
  void ReleaseDevice(std::uint32_t device);
  bool Held(InputSource source) const;

  // The keys whose repeat has come by nowMs, in the order they were pressed, each
  // at most once per call: a late call does not make up for the repeats it missed.
  std::vector<GameKey> Due(std::uint32_t nowMs);
  // Milliseconds from nowMs to the next repeat (0 when one is due); nothing when no
  // held source repeats.
  std::optional<std::uint32_t> NextDueIn(std::uint32_t nowMs) const;

 private:
  struct Entry {
    InputSource source;
    GameKey key;
    bool repeats;
    std::uint32_t nextMs;
  };
  RepeatTiming timing_;
  std::vector<Entry> held_;
};

}  // namespace glintrow
