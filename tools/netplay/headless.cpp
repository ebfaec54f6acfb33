#include "headless.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace glintrow::net {

void HeadlessHost::BeginTick() {
  // The game's own count: a correction that ends the game sooner takes the present
  // back, and the ticks after it run again.
  if (beforeTick) beforeTick(static_cast<std::uint32_t>(game_->State().TickCounter));
  const auto start = std::chrono::steady_clock::now();
  if (!session_.BeginTick(*game_)) {
    game_->EndNow();
    return;
  }
  if (paced) {
    if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(32)) ++stalls;
    // The side that runs ahead slows a little.
    if (const int ms = session_.PacingMs(); ms > 0) WaitMs(ms);
  }
}

void HeadlessHost::WaitMs(int ms) {
  NullHost::WaitMs(ms);
  if (!paced) {
    Poll(0);
    return;
  }
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  // The network's wait is counted in whole milliseconds and runs over; the last
  // of it is slept to the deadline, as a window's precise timer keeps it.
  for (auto now = Clock::now(); now < end; now = Clock::now()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
    if (left < 2) {
      Poll(0);
      std::this_thread::sleep_until(end);
      break;
    }
    Poll(static_cast<int>(left - 1));
  }
}

void HeadlessHost::Poll(int timeoutMs) {
  session_.Service(timeoutMs);
  if (const std::optional<bool> paused = session_.TakePeerPause()) Pause = *paused;
  if (session_.Ended() && game_ && !game_->AnyGameOver()) game_->EndNow();
}

}  // namespace glintrow::net
