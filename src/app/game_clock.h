// The game's clock and its waits. A wait handles events as they come and sleeps on
// the event queue in between, woken at its deadline; it never spins.
#pragma once

#include <QTimer>
#include <cstdint>
#include <functional>

#include "app/wake_timer.h"

namespace glintrow {

class GameClock {
 public:
  // `quitting` true makes every wait return at once; `beforeWait` runs as each wait
  // of some length begins (the pads are read with the game's tick, not on their own).
  GameClock(std::function<bool()> quitting, std::function<void()> beforeWait);
  virtual ~GameClock() = default;
  GameClock(const GameClock&) = delete;
  GameClock& operator=(const GameClock&) = delete;

  // Milliseconds on a monotonic clock that wraps at 32 bits.
  static std::uint32_t TickCountMs();
  // A seed from the time of day.
  static std::uint64_t TimeSeed();

  // Handles events until ms milliseconds have passed (just the pending ones for 0).
  void WaitMs(int ms);
  // Blocks until at least one event has arrived and been handled.
  void WaitForEvent();

 protected:
  // Microseconds on a monotonic clock that wraps at 32 bits; the waits measure on it.
  virtual std::uint32_t WaitClockUs() const;

 private:
  // Sleeps on the event queue until an event has been handled or remainingUs
  // microseconds have passed, whichever comes first.
  void SleepOnEvents(std::uint32_t remainingUs);

  std::function<bool()> quitting_;
  std::function<void()> beforeWait_;
  WakeTimer wake_;
  QTimer waitTimer_;  // where no WakeTimer is to be had
};

}  // namespace glintrow
