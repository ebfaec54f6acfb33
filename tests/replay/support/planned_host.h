// A host whose players play well: each well's pair is planned with the computer's
// search and carried out one action a tick, pressed in the tick's first wait as a
// quick player would. Its clock moves only in the waits; a game is cut off once the
// clock passes a limit, from inside a wait as the Stop command would. The garbage
// seeds are times of day in nanoseconds, as the window's are, or a network game's
// shared sequence.
#pragma once

#include <cstdint>

#include "engine/game.h"
#include "engine/host.h"

namespace glintrow::testing {

class PlannedHost : public NullHost {
 public:
  enum class Seeds { TimeOfDay, Shared };
  PlannedHost(std::uint64_t seed, Seeds seeds) : rng_(seed), seeds_(seeds), base_(Mix64(seed)) {}
  void Attach(Game& game) { game_ = &game; }

  std::uint64_t GarbageSeed() override {
    if (seeds_ == Seeds::Shared) return SharedGarbageSeed(base_, ++draws_);
    // The window's clock in nanoseconds: the waits, give or take the timers' lateness.
    nanos_ += rng_.Below(1000000);
    return 1700000000000000000ULL + static_cast<std::uint64_t>(ClockMs) * 1000000ULL + nanos_;
  }
  void WaitMs(int ms) override {
    NullHost::WaitMs(ms);
    const GameState& s = game_->State();
    if (limitMs > 0 && ClockMs >= limitMs && !game_->AnyGameOver()) game_->EndNow();
    if (s.TickCounter == lastActed_) return;
    lastActed_ = s.TickCounter;
    for (int p = 0; p < PlayerCount; ++p) {
      if (p == 1 && s.GameMode == gmSinglePlayer) continue;
      // Every new pair moves the queue on: plan it.
      if (s.QueuePos[p] != planned_[p]) {
        planned_[p] = s.QueuePos[p];
        follower_[p].Plan(s.Board[p], s.CurrentPair[p]);
      }
      Keys keys(*game_, p);
      follower_[p].Step(keys);
    }
  }
  int LowestTopScore() override { return 1 << 30; }

  std::uint32_t limitMs = 0;

 private:
  struct Keys : TPairControls {
    Game& game;
    int p;
    Keys(Game& g, int player) : game(g), p(player) {}
    void Press(PairAction action) override { game.Act(p, action); }
  };
  Game* game_ = nullptr;
  Random rng_;
  Seeds seeds_;
  std::uint64_t base_;
  std::uint64_t draws_ = 0;
  std::uint64_t nanos_ = 0;
  int lastActed_ = -1;
  TPlanFollower follower_[PlayerCount];
  std::int32_t planned_[PlayerCount] = {-1, -1};
};

}  // namespace glintrow::testing
