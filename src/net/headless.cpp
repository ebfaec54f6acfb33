/*
 * Steps a game in time with a network session; once the session refuses a tick or has ended, both
 * wells are marked game over. Refused ticks leave tick_ unchanged.
 */
#include "headless.h"

namespace glintrow::net {

void HeadlessHost::BeginTick() {
  if (beforeTick) beforeTick(tick_);
  if (!session_.BeginTick(*game_)) {
    game_->State().GameOver = {true, true};
    return;
  }
  if (afterInputs) afterInputs(tick_);
  ++tick_;
}

void HeadlessHost::Poll(int timeoutMs) {
  session_.Service(timeoutMs);
  bool paused = false;
  if (session_.TakePeerPause(paused)) pause = paused;
  if (session_.Ended() && game_ && !game_->AnyGameOver()) game_->State().GameOver = {true, true};
}

}  // namespace glintrow::net
