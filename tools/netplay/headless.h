// A network game with no window, for tools, tests and benchmarks: the host of one
// side's Game, with a virtual clock, that routes every tick through the session.
#pragma once

#include <functional>

#include "engine/game.h"
#include "net/session.h"

namespace glintrow::net {

class HeadlessHost : public NullHost {
 public:
  HeadlessHost(Session& session, Game*& game) : session_(session), game_(game) {}

  // Called before each tick's keys are sent, with the tick's number: where a
  // script or a stand-in player presses the local player's keys.
  std::function<void(std::uint32_t tick)> beforeTick;

  void BeginTick() override;
  std::uint64_t GarbageSeed() override { return session_.NextGarbageSeed(); }
  void ProcessMessages() override { Poll(0); }
  // Paced, the waits take real time, spent waiting on the network as a window's
  // event loop would; otherwise they only move the virtual clock.
  bool paced = false;
  void WaitMs(int ms) override;
  void WaitForEvent() override { Poll(10); }
  int LowestTopScore() override { return 1 << 30; }
  // Set, the music is on and every level tune the game starts is reported here.
  std::function<void(int level)> levelTune;
  bool MusicChecked() override { return static_cast<bool>(levelTune); }
  void StartLevelTune(int level) override {
    if (levelTune) levelTune(level);
  }
  // Ticks that waited for the other side longer than a tick (paced games only).
  std::int64_t stalls = 0;

 private:
  void Poll(int timeoutMs);
  Session& session_;
  Game*& game_;
};

}  // namespace glintrow::net
