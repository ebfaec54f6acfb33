// A local "Two Player" game paced as the window paces it (its waits really wait): the
// pace a network game is measured against. The keys go straight to the game, chosen
// per side and tick by the benchmark, and the game ends after `limit` ticks.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "engine/game.h"
#include "engine/host.h"
#include "net/message.h"

namespace glintrow {

class PacedLocalHost : public NullHost {
 public:
  using Keys = std::function<bool(int side, std::uint32_t tick, net::Action& action)>;
  explicit PacedLocalHost(Keys keys) : keys_(std::move(keys)) {}

  Game* game = nullptr;
  std::int64_t ticks = 0;  // passes begun
  std::int64_t limit = 0;
  // Set, the garbage seeds come from here (a network game's shared sequence, say).
  std::function<std::uint64_t()> garbageSeed;

  void WaitMs(int ms) override {
    NullHost::WaitMs(ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  void BeginTick() override {
    for (int side = 0; side < 2; ++side) {
      net::Action a;
      if (keys_(side, static_cast<std::uint32_t>(ticks), a)) game->Act(side, a);
    }
    if (++ticks > limit) game->EndNow();
  }
  int LowestTopScore() override { return 1 << 30; }
  std::uint64_t GarbageSeed() override { return garbageSeed ? garbageSeed() : NullHost::GarbageSeed(); }

 private:
  Keys keys_;
};

}  // namespace glintrow
