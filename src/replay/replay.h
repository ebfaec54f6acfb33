// A recorded game: its setup, everything the rules took from outside (the players'
// actions at the point of the loop where each was applied, the garbage seeds, the
// pause, the Top 10's lowest score), hashes of the state to check a replay against,
// and how the game ended. Plain values; no files (see replay_file.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/types.h"

namespace glintrow::replay {

// A hash of the state is kept after every this many ticks.
inline constexpr int HashEvery = 60;

// The point of the loop where something from outside reached the game: the tick
// (counted from 0, the game's first) and the host pump call within it. Pump 1 is the
// tick's first pump (its BeginTick), 2 the next, and so on; an event of pump c is
// applied as that pump call begins. Pump 0 is before the pass that runs the tick.
struct Point {
  std::int64_t tick = 0;
  std::int64_t pump = 0;
  friend bool operator==(const Point&, const Point&) = default;
  friend auto operator<=>(const Point&, const Point&) = default;
};

enum class EventKind : std::uint8_t {
  Action,    // a player's action on its pair
  PauseOn,   // the Pause check mark set
  PauseOff,  // ... and cleared
  End,       // the game was ended from outside (Stop, a new game, the window closed, the other side left)
};

struct Event {
  Point at;
  EventKind kind = EventKind::Action;
  std::uint8_t player = 0;          // Action only
  PairAction action = PairAction::Rotate;  // Action only
  friend bool operator==(const Event&, const Event&) = default;
};

enum class Ending : std::uint8_t {
  Played,   // the rules ended it: a well filled up
  Stopped,  // ended from outside before that
};

// A single-player result that went into the Top 10, as the table got it.
struct TopTenEntry {
  std::string name;
  std::int32_t level = 0;  // counted from 1, as the table keeps it
  std::int32_t score = 0;
  friend bool operator==(const TopTenEntry&, const TopTenEntry&) = default;
};

struct Replay {
  // ---- What the game was ----
  std::string programVersion;
  std::int64_t startedUnixSeconds = 0;  // when the game began
  TGameSetup setup;
  bool network = false;
  std::uint8_t localSide = 0;            // network: the well this copy's player played
  std::array<std::string, 2> names;      // network: the players over the left and right well
  // Every number of the state just before the game was set up, in the order of the
  // state's field list, the piece queues left out (the game deals them anew).
  std::vector<std::int64_t> initialState;

  // ---- What the rules took from outside ----
  std::vector<Event> events;             // in the order they were applied
  std::vector<std::uint64_t> garbageSeeds;
  std::optional<std::int32_t> lowestTopScore;  // asked once a single-player game ends
  std::optional<TopTenEntry> topTen;

  // ---- Checks ----
  std::optional<std::uint64_t> firstTickHash;  // the whole state after the first tick
  std::vector<std::uint32_t> tickHashes;       // after tick HashEvery, 2 x HashEvery, ...
  std::optional<std::uint64_t> decidedHash;    // the whole state as the rules filled a well
  std::optional<std::uint64_t> finalHash;      // the whole state as the loop ended, when
                                               // the replay can come to the same end

  // ---- How it ended ----
  Ending ending = Ending::Stopped;
  std::int64_t ticks = 0;             // ticks played
  std::uint32_t durationMs = 0;       // wall time from start to end
  std::array<bool, 2> lost{};         // the wells that filled up
  std::array<std::int32_t, 2> scores{};
  std::array<std::int32_t, 2> levels{};  // level indexes, 0 for level 1

  friend bool operator==(const Replay&, const Replay&) = default;
};

// The numbers of a state in the order the replay keeps them, and back. Restore
// returns false when the count does not fit this build's state (another version).
std::vector<std::int64_t> StateNumbers(const GameState& s);
bool RestoreStateNumbers(const std::vector<std::int64_t>& numbers, GameState& s);

}  // namespace glintrow::replay
