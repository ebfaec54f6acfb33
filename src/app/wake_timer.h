// Wakes the event queue at a moment given to the microsecond, so a wait can sleep
// on the queue right up to its deadline: a Linux timerfd that the event loop
// watches like any other source. The event loop's own timers round to whole
// milliseconds and wake up to one late, which would stretch every 16 ms wait.
#pragma once

#include <QObject>
#include <cstdint>
#include <memory>

class QSocketNotifier;

namespace glintrow {

class WakeTimer {
 public:
  WakeTimer();
  ~WakeTimer();
  WakeTimer(const WakeTimer&) = delete;
  WakeTimer& operator=(const WakeTimer&) = delete;

  // False where no timerfd could be made; the caller then uses a coarser timer.
  bool Available() const { return fd_ >= 0; }
  // Wakes the event queue once, us microseconds from now (replaces any earlier time).
  void Arm(std::uint32_t us);
  // Cancels the wake-up, and one that has fired but not been handled yet.
  void Disarm();

 private:
  void Drain();

  int fd_ = -1;
  bool armed_ = false;  // set until the wake-up has been handled or cancelled
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace glintrow
