#include "app/game_clock.h"

#include <QCoreApplication>
#include <chrono>
#include <thread>
#include <utility>

namespace glintrow {

// Without a WakeTimer the waits aim the event queue's timer this far ahead of the
// deadline, because it wakes up to a millisecond late; what is left is slept off.
constexpr std::uint32_t kTimerLeadUs = 1000;

GameClock::GameClock(std::function<bool()> quitting, std::function<void()> beforeWait)
    : quitting_(std::move(quitting)), beforeWait_(std::move(beforeWait)) {
  waitTimer_.setSingleShot(true);
  waitTimer_.setTimerType(Qt::PreciseTimer);
}

std::uint32_t GameClock::TickCountMs() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::uint32_t GameClock::WaitClockUs() const {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

std::uint64_t GameClock::TimeSeed() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

void GameClock::WaitMs(int ms) {
  if (ms <= 0) {
    QCoreApplication::processEvents();
    return;
  }
  if (beforeWait_) beforeWait_();
  const std::uint32_t start = WaitClockUs();
  const auto total = static_cast<std::uint32_t>(ms) * 1000u;
  while (!quitting_()) {
    // Unsigned difference: right across the clock's wrap.
    const std::uint32_t elapsed = WaitClockUs() - start;
    if (elapsed >= total) break;
    SleepOnEvents(total - elapsed);
  }
  wake_.Disarm();
  waitTimer_.stop();
}

void GameClock::SleepOnEvents(std::uint32_t remainingUs) {
  if (wake_.Available()) {
    // Handles events as they come; the wake-up ends the sleep at the deadline.
    wake_.Arm(remainingUs);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  } else if (remainingUs > 2 * kTimerLeadUs) {
    // Handles events as they come; the timer ends the sleep just before the deadline.
    waitTimer_.start(static_cast<int>((remainingUs - kTimerLeadUs) / 1000u));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  } else {
    // The last stretch is shorter than the timers' own lateness: handle what is
    // pending, then sleep it off.
    QCoreApplication::processEvents();
    if (!quitting_()) std::this_thread::sleep_for(std::chrono::microseconds(remainingUs));
  }
}

void GameClock::WaitForEvent() {
  if (!quitting_()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace glintrow
