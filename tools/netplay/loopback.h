// Both sides of a network game in one process, each on its own thread with its
// own Game and Session, linked over loopback ENet: for the simulator, tests and
// benchmarks. The computer's search plays both wells through the keys.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/game.h"
#include "net/session.h"
#include "replay/replay.h"

namespace glintrow::net {

struct PairOptions {
  std::uint64_t seed = 1;
  int difficulty = DifficultyHard;
  int startLevel = 0;
  std::int64_t tickLimit = 0;  // both games end after this many ticks; 0 = play out
  int fixedInputDelay = -1;    // -1: chosen from the measured round trip
  // Every tick each side also rolls back up to this many ticks and runs them again
  // (SessionConfig::forcedRollbackDepth).
  int forcedRollbackDepth = 0;
  // The port the joiner connects to, given the host's: a relay may stand between.
  std::function<std::uint16_t(std::uint16_t hostPort)> route;
  // Keys pressed on a side (0 host, 1 joiner) before a tick's keys are sent, in
  // addition to those of the computer's search (when standIns is set).
  std::function<void(int side, std::uint32_t tick, Session& session)> script;
  bool standIns = true;
  // Called after every tick on each side; a text ends that side's game as a failure.
  std::function<std::string(int side, Game& game)> check;
  bool recordHashes = true;
  // Set, both sides play with the music on and report each level tune started.
  std::function<void(int side, int level)> levelTune;
  // The waits take real time, as in a window: for measuring load and traffic.
  bool paced = false;
  // As SessionConfig::writeDump, for both sides.
  std::function<std::string(const std::string& name, const std::string& text)> writeDump;
  // Each side records its confirmed ticks as a window does (SideResult::replay).
  bool recordReplays = false;
  int setupTimeoutMs = 20000;
  int quietLimitMs = QuietLimitMs;
};

struct SideResult {
  // The hash of the state at the start of every confirmed tick (both players' keys
  // before it known), from tick 1 on: what both sides must agree on.
  std::vector<std::uint64_t> tickHashes;
  std::int64_t ticks = 0;
  std::string endText;   // the session's, if it ended otherwise than by the rules
  std::string failure;   // from the check
  std::string setupError;
  int inputDelay = 0;
  int roundTripMs = -1;  // -1: not measured
  Traffic traffic;
  double seconds = 0;    // wall time of the game
  double cpuSeconds = 0; // the thread's CPU time for the game
  std::array<std::uint64_t, 2 * MaxPrediction + 2> rollbackDepths{};  // by depth in ticks
  std::uint64_t forcedDifferences = 0;
  std::int64_t stalls = 0;  // waits for the other side longer than a tick
  std::optional<replay::Replay> replay;
  int levels[2] = {};
  int scores[2] = {};
  bool gameOver[2] = {};
};

struct PairResult {
  SideResult side[2];
};

PairResult PlayPair(const PairOptions& options);

}  // namespace glintrow::net
