// A host that plays like a restless monkey: at random pump calls (clear animations
// included) it presses random actions for either well and now and then the pause key,
// and it gives random garbage seeds. Everything it does comes from its own seed.
#pragma once

#include <cstdint>

#include "engine/game.h"
#include "engine/host.h"
#include "replay/recorder.h"

namespace glintrow::testing {

class MonkeyHost : public NullHost {
 public:
  explicit MonkeyHost(std::uint64_t seed) : rng_(seed) {}
  void Attach(Game& game) { game_ = &game; }

  std::uint64_t GarbageSeed() override { return rng_.Next64(); }
  void ProcessMessages() override {
    if (Poke()) ++pokesInClears;
  }
  void WaitMs(int ms) override {
    NullHost::WaitMs(ms);
    Poke();
  }
  void WaitForEvent() override {
    Poke();
    if (rng_.Below(3) == 0) Pause = false;
  }
  void BeginTick() override { Poke(); }
  int LowestTopScore() override { return lowestTopScore; }

  int lowestTopScore = 0;
  int pauseEvery = 400;  // one pump in this many presses the pause key; 0: never
  int pokesInClears = 0;
  int pauses = 0;

 private:
  // Presses what a pump brings; true when it pressed anything.
  bool Poke() {
    if (!game_) return false;
    bool pressed = false;
    while (rng_.Below(3) == 0) {
      game_->Act(rng_.Below(2), static_cast<PairAction>(rng_.Below(PairActionCount)));
      pressed = true;
    }
    if (pauseEvery > 0 && rng_.Below(pauseEvery) == 0) {
      game_->PauseKey();
      ++pauses;
      pressed = true;
    }
    return pressed;
  }

  Random rng_;
  Game* game_ = nullptr;
};

// Plays one game at Normal from startLevel on the host and returns its recording.
inline replay::Replay RecordGame(MonkeyHost& host, std::uint64_t seed, int mode, int startLevel) {
  replay::GameRecorder recorder(host);
  replay::Replay out;
  recorder.OnFinished([&](const replay::Replay& r) { out = r; });
  Game game(recorder, seed);
  recorder.Attach(game);
  host.Attach(game);
  game.State().GameMode = mode;
  game.State().Difficulty = DifficultyNormal;
  game.RunGame(startLevel);
  return out;
}

}  // namespace glintrow::testing
