// A headless simulator: whole "Single Player" games at full speed, with no window
// and no sound. The computer plays the right well as the rules say; a stand-in
// player drives the left well with the same planner through the left player's keys.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "engine/game.h"

namespace glintrow::sim {

struct Options {
  std::uint64_t seed = 1;
  int difficulty = DifficultyHard;
  int startLevel = 0;    // level index 0..9
  int games = 1;
  std::int64_t tickLimit = 0;  // per game; 0 = none
  bool check = false;
  std::string tracePath;
  // A network game: both wells played by the computer's search on two sides of a
  // lockstep session over loopback, one thread each.
  bool net = false;
  // Save, step ahead and restore every tick, up to this many ticks deep (0: off).
  int rollbackDepth = 0;
  // Write the game played as a replay file.
  std::string recordPath;
  // Play this replay file instead of a game, checking every recorded hash.
  std::string replayPath;
};

struct GameSummary {
  std::int64_t ticks = 0;
  int levels[2] = {};
  int scores[2] = {};
  int garbageSent[2] = {};
  int computerResets = 0;
  int highestQueuePos = 0;
  const char* winner = "";
};

struct RunSummary {
  std::int64_t ticks = 0;
  int games = 0;
  int highestLevel = 0;
  double seconds = 0;
  std::string failure;  // empty when every check passed
  std::string error;    // a trace or replay that could not be written or read; empty when all went well
};

// Parses the command line; returns an error text or nullopt.
std::optional<std::string> ParseOptions(int argc, const char* const* argv, Options& options);
std::string Usage();

// Plays the games, printing one line per game and a summary to out.
RunSummary Run(const Options& options, std::ostream& out);

// Checks that the state is sane; returns what is wrong, or an empty string.
std::string CheckState(const Game& game);

}  // namespace glintrow::sim
