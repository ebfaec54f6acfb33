// Everything that turns a player's keys and pads into the game's keys: the
// bindings, the game's own key repeat, and the gamepads. The main window hands it
// its key events; what comes out is a GameKey: a player's action, or the pause key.
#pragma once

#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/gamepads.h"
#include "app/key_bindings.h"
#include "app/key_repeat.h"

class QSocketNotifier;

namespace glintrow {

// The desktop's repeat delay and rate where Qt reports them, else 170 ms and 50 ms.
RepeatTiming DesktopRepeatTiming();

class GameInput : private PadListener {
 public:
  using Perform = std::function<void(GameKey key)>;
  using Clock = std::function<std::uint32_t()>;
  using TwoPlayer = std::function<bool()>;

  GameInput(Perform perform, Clock clock, TwoPlayer twoPlayer);
  ~GameInput() override;

  const KeyBindings& Bindings() const { return bindings_; }
  void SetBindings(const KeyBindings& bindings);
  KeyRepeater& Repeater() { return repeater_; }
  PadRouter& Pads() { return pads_; }
  // Matching by key position: on under X11 and Wayland.
  void SetUseKeyPositions(bool on) { positions_ = on; }

  // A key went down or up in the main window. True when it is one of the game's
  // keys (the window system's own repeats of them included, which are dropped).
  bool KeyPress(int qtKey, std::uint32_t scanCode, bool autoRepeat);
  bool KeyRelease(int qtKey, std::uint32_t scanCode, bool autoRepeat);
  // The window lost the keyboard: no key release will come for the held keys.
  void ReleaseKeyboard();

  // Opens SDL's game controllers and starts watching for pads. With no pad the
  // game does not wake for them: a new input device wakes it. With a pad it reads
  // them at each of the game's waits, and every 20 ms when no game runs.
  void StartPads();
  // Reads the pads now; for tools that attach pads of their own.
  void PollPads();
  // The start of one of the game's waits: reads the pads if there are any.
  void PollPadsInWait();
  std::size_t OpenPads() const { return sdl_ ? sdl_->Open() : 0; }

  // Runs the repeats that are due (the repeat timer does this by itself).
  void RunDueRepeats();

 private:
  void PadAttached(std::int32_t pad) override;
  void PadDetached(std::int32_t pad) override;
  void PadControlChanged(std::int32_t pad, PadControl control, bool down) override;
  void PadStickX(std::int32_t pad, int value) override;
  void PadStickY(std::int32_t pad, int value) override;

  void Fire(std::optional<GameKey> key);
  void Rearm();
  void SchedulePadPolls();
  void WatchInputDevices();

  Perform perform_;
  Clock clock_;
  TwoPlayer twoPlayer_;
  KeyBindings bindings_ = KeyBindings::Defaults();
  KeyRepeater repeater_;
  PadRouter pads_{repeater_};
  bool positions_ = false;
  QTimer repeatTimer_;
  QTimer padTimer_;
  int settlePolls_ = 0;  // polls left after a device appeared
  std::unique_ptr<SdlPads> sdl_;
  int inotify_ = -1;
  std::unique_ptr<QSocketNotifier> deviceWatch_;
};

}  // namespace glintrow
