/*
 * Plays whole games with no window and checks the rules as they run. Run picks the course from the
 * options: a network pair over loopback, the save-and-restore test, the playback of a replay file,
 * or plain games. In a plain game the engine reports each event to Watcher, which has StandIn plan
 * every new left pair, and the engine's waits reach SimHost, which presses that plan's keys one
 * step a tick. Watcher also keeps tallies between events, compares them with the state at each
 * tick's end, and ends the game on a failure. In the summary, failure means that a check did not
 * hold, and error that a file could not be read or written.
 */
#include "sim.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>

#include "engine/state_fields.h"
#include "engine/state_hash.h"
#include "engine/text.h"
#include "netplay/loopback.h"
#include "replay/player.h"
#include "replay/recorder.h"
#include "replay/replay_file.h"
#include "replay/replay_folder.h"
#include "trace.h"

namespace glintrow::sim {

namespace {

// The left well's stand-in player: plans each new pair with the computer's search
// and carries the plan out through the left player's actions, one step every tick.
struct StandIn {
  // The plan lives here by value and StandIn keeps no reference to a game, so copying a StandIn
  // saves the plan and assigning it back restores it. The rollback test relies on that.
  TPlanFollower follower;

  // Turns the follower's key presses into actions of player 0. It is made afresh for each step, so
  // its reference to the game never outlives the call.
  struct Keys : TPairControls {
    Game& game;
    explicit Keys(Game& g) : game(g) {}
    void Press(PairAction action) override { game.Act(0, action); }
  };

  // Called from the observer's OnSpawn for player 0, when CurrentPair[0] is the pair to place. The
  // trace may be null.
  void Plan(Game& game, TraceWriter* trace) {
    const GameState& s = game.State();
    const OpponentPlan plan = follower.Plan(s.Board[0], s.CurrentPair[0]);
    if (trace) trace->OnStandInPlan(s.Board[0], s.CurrentPair[0], plan);
  }

  void Step(Game& game) {
    Keys keys(game);
    follower.Step(keys);
  }
};

// Waits only move a virtual clock; the stand-in player presses its keys in the
// first wait of every tick, as a quick player would between two redraws.
class SimHost : public NullHost {
 public:
  // Must come before the first wait: WaitMs uses the game without testing the pointer. The host
  // exists before the game that is built on it, so the constructor cannot take them.
  void Attach(Game* game, StandIn* standIn) {
    game_ = game;
    standIn_ = standIn;
  }
  // The engine may wait several times in a tick; only the first wait with a new TickCounter
  // presses keys. lastActed_ starts at -1, so tick 0 has its turn as well. Once the left well is
  // over, nothing is pressed.
  void WaitMs(int ms) override {
    NullHost::WaitMs(ms);
    const GameState& s = game_->State();
    if (s.TickCounter == lastActed_ || s.GameOver[0]) return;
    // Noted before any key is pressed, so that a further wait in this tick finds the turn already
    // taken.
    lastActed_ = s.TickCounter;
    if (!replay_) {
      standIn_->Step(*game_);
      return;
    }
    // A replay presses what was recorded at this point, not what the stand-in thinks.
    if (auto it = replay_->find(s.TickCounter); it != replay_->end())
      for (PairAction action : it->second) game_->Act(0, action);
  }
  // Presses recorded actions instead of the stand-in's, while set.
  void Replay(const std::map<int, std::vector<PairAction>>* actions) { replay_ = actions; }
  int LowestTopScore() override { return INT_MAX; }  // never asks for a name

  // What the stand-in player did and when, beside the game's own state: saved and
  // restored with it by the rollback test.
  struct Saved {
    // lastActed is needed as much as the clock. With a depth of 1, the step before a restore and
    // the one after it see the same tick number; a lastActed_ left over from the first would make
    // the second press nothing, and the states would differ.
    std::uint32_t clockMs;
    int lastActed;
  };
  Saved Save() const { return {ClockMs, lastActed_}; }
  void Restore(const Saved& saved) {
    ClockMs = saved.clockMs;
    lastActed_ = saved.lastActed;
  }

 private:
  Game* game_ = nullptr;
  StandIn* standIn_ = nullptr;
  int lastActed_ = -1;
  const std::map<int, std::vector<PairAction>>* replay_ = nullptr;
};

// Counts settled gems. A garbage gem in flight is left out here, and GemCount adds it from the
// state's own flag.
int SolidCount(const TBoard& board, bool skipMarked) {
  int count = 0;
  for (const auto& column : board.Cells)
    for (const auto& cell : column)
      if (cell.Occupied() && !cell.Falling && !(skipMarked && cell.Marked)) ++count;
  return count;
}

// The fall of one tick exactly as the plain rules write it: each supported gem
// locks into the cell above its support, whatever that cell holds. Returns whether
// that would write over a gem or outside the well, or leave the pair's two gems in
// one place: what the engine's own fall steps aside from.
bool PlainFallHarms(TPair pair, TBoard board, int speed) {
  // The pair and the board are copies, so the trial below changes nothing in the game. The pace is
  // capped at DropSpeed.
  speed = std::min(speed, DropSpeed);
  bool harm = false;
  auto advance = [&](TFallingGem& gem) {
    // The support is two rows below Row(), because a gem locks one row below Row(). With Row() ==
    // BoardRows - 2, below is BoardRows, the floor, and the gem locks into the last row, BoardRows
    // - 1.
    const int below = gem.Row() + 2;
    const bool supported = below == BoardRows || (below < BoardRows && board(gem.Col, below).Solid());
    if (below > BoardRows) {
      harm = true;  // no floor cell to test: the gem is already below the well
      return;
    }
    if (!supported) {
      gem.Y += speed;
      return;
    }
    if (gem.Landed) return;
    gem.Landed = true;
    // The cell is written even when that does harm: the gem advanced second must find the first
    // one there. In an upright pair the upper gem then has support and locks on top of the lower
    // one in the same tick.
    TCell& cell = board(gem.Col, below - 1);
    if (cell.Occupied() || cell.Falling) harm = true;
    cell.Kind = gem.Kind;
    cell.Color = gem.Color;
    cell.Falling = false;
  };
  // The lower gem, the one with the greater Y, goes first, so that the upper one is tested against
  // where the lower one came to rest. At equal heights the partner goes first.
  if (pair.Pivot.Y > pair.Partner.Y) {
    advance(pair.Pivot);
    advance(pair.Partner);
  } else {
    advance(pair.Partner);
    advance(pair.Pivot);
  }
  const TFallingGem& a = pair.Pivot;
  const TFallingGem& b = pair.Partner;
  // Two gems still in flight in one column need at least CellSize between their Y values, or they
  // overlap.
  if (!a.Landed && !b.Landed && a.Col == b.Col && std::abs(a.Y - b.Y) < CellSize) harm = true;
  return harm;
}

// Gems of a well, a garbage gem in flight counted once whether or not its cell
// shows it (a collapse may have emptied the cell; the garbage step puts it back).
int GemCount(const GameState& s, int p) {
  // SolidCount skips a cell marked Falling, so adding one for the flag never counts the same gem
  // twice.
  return SolidCount(s.Board[p], false) + (s.GarbageFalling[p] ? 1 : 0);
}

// The game's single observer in a plain run. It passes events on to the trace and the recorder,
// either of which may be null, keeps the tallies and runs the checks when options.check is set.
// StartGame has to be called before each game; failure and mends are left alone there and carry
// over from game to game.
class Watcher : public GameObserver {
 public:
  Watcher(Game& game, StandIn& standIn, const Options& options, TraceWriter* trace, GameObserver* recorder)
      : game_(game), standIn_(standIn), options_(options), trace_(trace), recorder_(recorder) {}

  // The recorder hears what it needs through the watcher, the game's one observer.
  void OnBeginGame(int startLevel) override {
    if (recorder_) recorder_->OnBeginGame(startLevel);
  }
  void OnEndGame() override {
    if (recorder_) recorder_->OnEndGame();
  }

  void StartGame() {
    summary = {};
    // The queues are compared again at the first spawn of the new game.
    queueChecked_ = false;
    // A game starts on two empty wells.
    for (Tally& tally : tallies_) tally = {};
    progress_ = {};
  }

  void OnSpawn(int p) override {
    if (trace_) trace_->OnSpawn(p);
    const GameState& s = game_.State();
    if (options_.check) {
      // Both players must be dealt the same pairs. The whole queues are compared once a game, and
      // after that only the entry at this player's position, on every spawn.
      if (!queueChecked_ && s.PieceQueue[0] != s.PieceQueue[1]) Fail("the two piece queues differ");
      queueChecked_ = true;
      const int k = s.QueuePos[p];
      const TPair entry = QueueEntry(game_.State(), p, k);
      if (entry != QueueEntry(game_.State(), 1 - p, k)) Fail("queue entry " + std::to_string(k) + " differs");
      // Only kinds and colours are compared with the entry; the place and frame of the shown pair
      // are not part of the deal.
      const TPair& next = s.NextPair[p];
      if (next.Pivot.Kind != entry.Pivot.Kind || next.Pivot.Color != entry.Pivot.Color ||
          next.Partner.Kind != entry.Partner.Kind || next.Partner.Color != entry.Partner.Color)
        Fail("player " + std::to_string(p) + " was dealt another pair than entry " + std::to_string(k));
    }
    summary.highestQueuePos = std::max(summary.highestQueuePos, s.QueuePos[p]);
    // A new pair counts as progress, so the wait that CheckProgress measures starts again.
    progress_[p].quietTicks = 0;
    // Only the left pair is planned here. The plans reported to OnPlan are the game's own.
    if (p == 0) standIn_.Plan(game_, trace_);
  }
  void OnPlan(const OpponentPlan& plan) override {
    if (trace_) trace_->OnPlan(plan);
    // A trial's resolve that stopped on a firing that marked nothing would have gone
    // round for ever.
    mends[static_cast<int>(Mend::EmptyFiring)].fired += plan.EmptyFirings;
  }
  void OnAction(int p, PairAction action) override {
    if (trace_) trace_->OnAction(p, action);
    if (recorder_) recorder_->OnAction(p, action);
  }
  // Keeps the well as it is just before the pair moves. OnMend needs this copy to try the plain
  // fall, since the board may have changed by the time a mend is reported.
  void OnBeforeAdvance(int p) override {
    if (!options_.check) return;
    const GameState& s = game_.State();
    Progress& pr = progress_[p];
    pr.pairBefore = s.CurrentPair[p];
    pr.boardBefore = s.Board[p];
    pr.speedBefore = s.FallSpeed[p];
    const TPair& pair = s.CurrentPair[p];
    // Only a pair with both gems in flight and in one column is held to landing together;
    // CheckProgress looks at the flag at the end of the tick.
    pr.upright = !pair.Pivot.Landed && !pair.Partner.Landed && pair.Pivot.Col == pair.Partner.Col;
    pr.plainHarmKnown = false;
  }
  void OnLock(int p, int col, int row, int fromRow, int kind, int color) override {
    if (trace_) trace_->OnLock(p, col, row, fromRow, kind, color);
    // Each gem that locks adds one to the well, so a pair adds two, perhaps in different ticks.
    ++tallies_[p].added;
    progress_[p].quietTicks = 0;
    // Rows count downward from 0 at the top, so a smaller row than the one the gem came from means
    // it rose.
    if (options_.check && row < fromRow)
      Fail("a gem of well " + std::to_string(p) + " moved up from row " + std::to_string(fromRow) +
           " to lock at row " + std::to_string(row));
  }
  // A pivot shown in a cell that already held a gem replaces it, and the well's count stays the
  // same; in an empty cell it adds one.
  void OnNextShown(int p, bool replaced) override { tallies_[p].added += replaced ? 0 : 1; }
  void OnMend(int p, Mend mend) override {
    if (trace_) trace_->OnMend(p, mend);
    // Every mend is counted as fired. Only under --check, and only for the three lock mends, is it
    // also tried whether it was needed; the others keep 0 as their unneeded count.
    MendCount& count = mends[static_cast<int>(mend)];
    ++count.fired;
    if (!options_.check) return;
    if (mend == Mend::LockWaited || mend == Mend::LockOwnRow || mend == Mend::LockRested) {
      // Tried on a copy: would the plain fall have done harm at this moment?
      Progress& pr = progress_[p];
      // The trial is run once per advance and its answer kept, as one fall may report more than
      // one mend. Each of them still counts as unneeded on its own.
      if (!pr.plainHarmKnown) {
        pr.plainHarm = PlainFallHarms(pr.pairBefore, pr.boardBefore, pr.speedBefore);
        pr.plainHarmKnown = true;
      }
      if (!pr.plainHarm) ++count.unneeded;
    }
  }
  void OnResolvePass(int p, const TBoard& before, bool diamondFired, int credited, int scored,
                     const TBoard& after) override {
    if (trace_) trace_->OnResolvePass(p, before, diamondFired, credited, scored, after);
    summary.garbageSent[p] += credited;
    // Gems are counted as cleared from the board before the collapse, where they are still marked.
    // Each pass of a chain adds its own.
    for (const auto& column : before.Cells)
      for (const auto& cell : column)
        if (cell.Marked && cell.Solid()) ++tallies_[p].cleared;
    if (options_.check && !SettledAsBefore(before, after))
      Fail("a collapse lost, made or lifted a gem in well " + std::to_string(p) + ":\n" +
           WellText(before) + "became\n" + WellText(after));
  }
  void OnGarbage(int p, GarbageAction action, int col, int row, int color) override {
    if (trace_) trace_->OnGarbage(p, action, col, row, color);
    // A garbage gem joins the tally when it starts. GemCount includes it from then on, in flight
    // or settled, so its landing must not add another.
    if (action == GarbageAction::Start) ++tallies_[p].added;
  }
  void OnLevel(int p, int level) override {
    if (trace_) trace_->OnLevel(p, level);
  }
  // The trace and the recorder hear of the tick before the checks, so a tick that fails is in them
  // too. The checks run in turn, and if several fail the first one's text is kept.
  void OnTickEnd() override {
    if (trace_) trace_->OnTickEnd();
    if (recorder_) recorder_->OnTickEnd();
    ++summary.ticks;
    if (options_.check) {
      const std::string problem = CheckState(game_);
      if (!problem.empty()) Fail(problem);
      CheckConservation();
      CheckProgress();
    }
    // The limit counts this game's ticks, since StartGame clears the summary; 0 means no limit.
    if (options_.tickLimit > 0 && summary.ticks >= options_.tickLimit)
      game_.EndNow();
  }
  void OnGameOver(int p, Outcome outcome) override {
    if (trace_) trace_->OnGameOver(p, outcome);
    if (recorder_) recorder_->OnGameOver(p, outcome);
    if (outcome == Outcome::ComputerReset) {
      ++summary.computerResets;
      // A reset takes an unknown number of gems out of the well, so the count of this one tick is
      // not compared.
      tallies_[p].reset = true;
    }
  }

  // How long a running well may go without a new pair or a lock. A pair at the
  // slowest pace falls from the entry to the floor in 16 x 24 ticks, and each of
  // its gems may wait a tick or two for a garbage gem in flight.
  static constexpr int QuietBound = 16 * CellSize + 4 * BoardRows;

  GameSummary summary;
  std::string failure;
  // fired counts the times the rules stepped aside, unneeded those where the plain fall would have
  // done no harm.
  struct MendCount {
    std::int64_t fired = 0;
    std::int64_t unneeded = 0;
  };
  // Indexed by the number of the Mend value: a value of 9 or more would fall outside the array,
  // and Run prints the entries in the same order.
  std::array<MendCount, 9> mends{};

 private:
  // The first problem is kept, as later ones may only follow from it. The game is told to end each
  // time.
  void Fail(const std::string& what) {
    if (failure.empty())
      failure = "tick " + std::to_string(game_.State().TickCounter) + ": " + what;
    game_.EndNow();
  }

  // No gem appears or vanishes but by a lock, a garbage gem's start, a clear, the
  // next pivot shown at a game's end, or the reset of the computer's full well: the
  // occupied cells at the end of each tick must add up.
  void CheckConservation() {
    const GameState& s = game_.State();
    for (int p = 0; p < PlayerCount; ++p) {
      Tally& tally = tallies_[p];
      const int now = GemCount(s, p);
      // A well with 20 gems at the tick's start, 2 locked and 4 cleared must now hold 18.
      const int expected = tally.atStart + tally.added - tally.cleared;
      if (!tally.reset && now != expected)
        Fail("well " + std::to_string(p) + " holds " + std::to_string(now) + " gems, expected " +
             std::to_string(expected) + " (" + std::to_string(tally.atStart) + " at the tick's start, " +
             std::to_string(tally.added) + " added, " + std::to_string(tally.cleared) + " cleared):\n" +
             WellText(s.Board[p]));
      // The next tick starts from the count found, not from the one expected. This also takes up
      // whatever a reset left and drops its flag.
      tally = {now, 0, 0, false};
    }
  }

  // A running well gets its next pair or a lock within QuietBound ticks; an upright
  // pair lands both gems in one tick; a garbage gem only falls.
  void CheckProgress() {
    const GameState& s = game_.State();
    for (int p = 0; p < PlayerCount; ++p) {
      Progress& pr = progress_[p];
      const std::string who = "well " + std::to_string(p) + ": ";
      const TPair& pair = s.CurrentPair[p];
      // One gem landed and the other not, after a start with both in flight in one column, breaks
      // the rule that an upright pair lands as one.
      if (pr.upright && pair.Pivot.Landed != pair.Partner.Landed)
        Fail(who + "an upright pair landed one gem at a time");
      // Cleared after use: in a tick in which the pair does not advance, OnBeforeAdvance does not
      // set it again, and an old value would be judged.
      pr.upright = false;
      if (s.GarbageFalling[p]) {
        // Rows are compared only with a flight seen at the last tick's end in the same column; a
        // gem in another column is a different flight.
        if (pr.flying && s.GarbageCol[p] == pr.flightCol && s.GarbageRow[p] < pr.flightRow)
          Fail(who + "the garbage gem in flight moved up from row " + std::to_string(pr.flightRow) +
               " to row " + std::to_string(s.GarbageRow[p]));
        pr.flightCol = s.GarbageCol[p];
        pr.flightRow = s.GarbageRow[p];
      }
      pr.flying = s.GarbageFalling[p];
      // A finished well gets no more pairs, so its wait is not counted.
      if (s.GameOver[p]) {
        pr.quietTicks = 0;
        continue;
      }
      // Counted before the comparison: exactly QuietBound quiet ticks still pass, and the next one
      // fails.
      if (++pr.quietTicks > QuietBound)
        Fail(who + "no new pair and no lock for " + std::to_string(pr.quietTicks) +
             " ticks (the bound is " + std::to_string(QuietBound) + ")");
    }
  }

  // The solid gems of each column after a collapse are those left unmarked
  // before it, in the same order from the bottom, resting on the floor.
  static bool SettledAsBefore(const TBoard& before, const TBoard& after) {
    for (int col = 0; col < BoardCols; ++col) {
      // The gems that must remain, as kind and colour, from the bottom up. For a column that holds
      // A, a marked B and C from the floor, that is A and C.
      std::array<std::pair<int, int>, BoardRows> kept{};
      int count = 0;
      for (int row = BoardRows - 1; row >= 0; --row) {
        const TCell& cell = before(col, row);
        if (cell.Solid() && !cell.Marked) kept[count++] = {cell.Kind, cell.Color};
      }
      // Gem i must now stand i rows above the last row, and no cell above the kept ones may be
      // solid. A and C must fill the two lowest rows: a gap, a swap or an extra gem returns false.
      // A garbage gem in flight is not solid and is ignored on both boards.
      for (int i = 0, row = BoardRows - 1; row >= 0; --row, ++i) {
        const TCell& cell = after(col, row);
        if (i < count) {
          if (!cell.Solid() || cell.Kind != kept[i].first || cell.Color != kept[i].second) return false;
        } else if (cell.Solid()) {
          return false;
        }
      }
    }
    return true;
  }

  // What one well carries between events. quietTicks and the flight fields last from tick to tick;
  // the Before fields, upright and the plainHarm pair belong to the latest advance.
  struct Progress {
    int quietTicks = 0;
    bool upright = false;
    TPair pairBefore{};
    TBoard boardBefore{};
    int speedBefore = 0;
    bool plainHarmKnown = false;
    bool plainHarm = false;
    bool flying = false;
    int flightCol = 0;
    int flightRow = 0;
  };
  std::array<Progress, PlayerCount> progress_{};

  // The gem account of one well for one tick, closed and opened again by CheckConservation.
  struct Tally {
    int atStart = 0;
    int added = 0;
    int cleared = 0;
    bool reset = false;
  };
  std::array<Tally, PlayerCount> tallies_{};

  Game& game_;
  StandIn& standIn_;
  // Held by reference, so the options must outlive the watcher.
  const Options& options_;
  TraceWriter* trace_;
  GameObserver* recorder_;
  // Set at the first spawn under --check and cleared by StartGame.
  bool queueChecked_ = false;
};

// Takes the whole text or nothing: "12x", an empty text and a number too big for long long are
// refused. On a refusal, value may still have been written and must not be used.
bool ParseInt(const char* text, long long& value) {
  char* end = nullptr;
  // strtoll reports overflow through errno but does not clear it on success, so an old error would
  // otherwise refuse a good number.
  errno = 0;
  value = std::strtoll(text, &end, 10);
  return errno == 0 && end != text && *end == '\0';
}

}  // namespace

std::string Usage() {
  return "usage: glintrow-sim [--seed N] [--difficulty easy|normal|hard] [--level 1-10]\n"
         "                    [--games N] [--ticks N] [--check] [--trace FILE] [--net]\n"
         "                    [--rollback-test K] [--record FILE] [--replay FILE]\n"
         "  --seed N        seed of the game's random generator (default 1)\n"
         "  --difficulty D  easy, normal or hard (default hard)\n"
         "  --level L       start level 1 to 10 (default 1)\n"
         "  --games N       games to play one after another (default 1)\n"
         "  --ticks N       end a game after N ticks (default: play it out)\n"
         "  --check         verify after every tick that the state is sane\n"
         "  --trace FILE    write every step of the rules to FILE as JSON lines\n"
         "  --net           play network games: two copies over loopback, both wells played\n"
         "                  by the computer; --check also compares the two states every tick\n"
         "  --rollback-test K\n"
         "                  every tick, save the game, step 1 to K ticks ahead, restore it and\n"
         "                  step again: the states must agree; every 500 ticks, also restore\n"
         "                  the state of 500 ticks ago and replay the recorded actions to now;\n"
         "                  with --net (K up to 16), both sides also roll back 1 to K ticks\n"
         "                  every tick and run them again, and the game is played once more\n"
         "                  without that: every confirmed tick of the two must agree\n"
         "  --record FILE   write the game played (one game) as a replay file\n"
         "  --replay FILE   play a replay file with no window, check every recorded hash, and\n"
         "                  print the final hash, the outcome and the scores; a game that went\n"
         "                  another way or a file that cannot be read fails the run\n";
}

// Returns nothing when all went well, otherwise a text for the user; options may then be partly
// filled in.
std::optional<std::string> ParseOptions(int argc, const char* const* argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Moves i on to the option's value, so the loop does not read that value as an option. At the
    // end of the line it returns null and leaves i where it is.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    long long n = 0;
    if (arg == "--check") {
      options.check = true;
    } else if (arg == "--net") {
      options.net = true;
    } else if (arg == "--rollback-test") {
      const char* v = value();
      if (!v || !ParseInt(v, n) || n < 1 || n > 64) return "--rollback-test needs a depth from 1 to 64";
      options.rollbackDepth = static_cast<int>(n);
    } else if (arg == "--seed") {
      const char* v = value();
      if (!v || !ParseInt(v, n)) return "--seed needs a number";
      // Negative seeds are taken too and wrap round: -1 becomes the largest 64-bit number.
      options.seed = static_cast<std::uint64_t>(n);
    } else if (arg == "--difficulty") {
      const char* v = value();
      const std::string d = v ? v : "";
      // The numbers 10, 30 and 50 are accepted beside the words.
      if (d == "easy" || d == "10") options.difficulty = DifficultyEasy;
      else if (d == "normal" || d == "30") options.difficulty = DifficultyNormal;
      else if (d == "hard" || d == "50") options.difficulty = DifficultyHard;
      else return "--difficulty is easy, normal or hard";
    } else if (arg == "--level") {
      const char* v = value();
      if (!v || !ParseInt(v, n) || n < 1 || n > 10) return "--level is 1 to 10";
      // The user counts levels from 1 and the engine from 0: --level 10 is stored as 9. The
      // summaries add the 1 back.
      options.startLevel = static_cast<int>(n) - 1;
    } else if (arg == "--games") {
      const char* v = value();
      if (!v || !ParseInt(v, n) || n < 1 || n > 1'000'000) return "--games needs a positive number";
      options.games = static_cast<int>(n);
    } else if (arg == "--ticks") {
      const char* v = value();
      if (!v || !ParseInt(v, n) || n < 1) return "--ticks needs a positive number";
      options.tickLimit = n;
    } else if (arg == "--record" || arg == "--replay") {
      const char* v = value();
      if (!v || !*v) return arg + " needs a file name";
      (arg == "--record" ? options.recordPath : options.replayPath) = v;
    } else if (arg == "--trace") {
      const char* v = value();
      if (!v) return "--trace needs a file name";
      options.tracePath = v;
    } else {
      return "unknown option " + arg;
    }
  }
  // Combinations are judged after the loop, so the order of the options on the command line makes
  // no difference.
  if (options.net && !options.tracePath.empty()) return "--trace does not go with --net";
  if (!options.recordPath.empty() && (options.net || options.rollbackDepth > 0 || options.games != 1))
    return "--record records one game, with neither --net nor --rollback-test";
  if (!options.replayPath.empty() &&
      (options.net || options.rollbackDepth > 0 || !options.recordPath.empty() || !options.tracePath.empty()))
    return "--replay goes with no other option";
  if (options.rollbackDepth > 0 && !options.tracePath.empty()) return "--rollback-test does not go with --trace";
  if (options.rollbackDepth > 0 && options.net && options.rollbackDepth > 2 * 8)
    return "--rollback-test with --net needs a depth from 1 to 16";
  return std::nullopt;
}

// Returns the first broken rule found, or an empty text. It only reads the game, so it can be
// called after any tick. Watcher calls it in plain games, and in network games each side's thread
// calls it on its own game.
std::string CheckState(const Game& game) {
  const GameState& s = game.State();
  for (int p = 0; p < PlayerCount; ++p) {
    const std::string who = "well " + std::to_string(p) + ": ";
    int falling = 0;
    for (int col = 0; col < BoardCols; ++col)
      for (int row = 0; row < BoardRows; ++row) {
        const TCell& cell = s.Board[p](col, row);
        // Named only when something is wrong: this runs for every cell of every tick.
        auto at = [&] { return who + "cell " + std::to_string(col) + "," + std::to_string(row) + " "; };
        if (cell.Kind > gkIceAll) return at() + "has kind " + std::to_string(cell.Kind);
        // The colour matters only where there is a gem; an empty cell may hold any.
        if (cell.Occupied() && (cell.Color < 0 || cell.Color >= ColorCount))
          return at() + "has colour " + std::to_string(cell.Color);
        if (cell.Frame < 0 || cell.Frame >= AnimationFrames) return at() + "has frame " + std::to_string(cell.Frame);
        if (cell.Falling) {
          ++falling;
          // A cell marked Falling must be the very one the state names as the garbage gem's place.
          // The reverse is not asked: the gem may be in flight while its cell does not show it.
          if (!s.GarbageFalling[p] || s.GarbageCol[p] != col || s.GarbageRow[p] != row)
            return at() + "is falling but no garbage gem is in flight there";
          // Empty when a collapse rewrote it; the garbage step puts the gem back.
          if (cell.Kind != gkBlock && cell.Kind != gkEmpty) return at() + "is falling but holds no plain gem";
        }
      }
    if (falling > 1) return who + "more than one garbage gem in flight";
    // Row 0 has nothing above it, hence the test before looking one row up.
    if (s.GarbageFalling[p] && s.GarbageRow[p] > 0 && s.Board[p](s.GarbageCol[p], s.GarbageRow[p] - 1).Solid())
      return who + "a settled gem rests on the garbage gem in flight at " + std::to_string(s.GarbageCol[p]) +
             "," + std::to_string(s.GarbageRow[p]);
    // The pair shown as next is held to the same limits as the one in play. The greatest Y allowed
    // is one short of where the last row begins, as a gem that gets further has to lock.
    for (const TPair* pair : {&s.CurrentPair[p], &s.NextPair[p]}) {
      for (const TFallingGem* gem : {&pair->Pivot, &pair->Partner}) {
        if (gem->Col < 0 || gem->Col >= BoardCols || gem->Y < 0 || gem->Y > (BoardRows - 1) * CellSize - 1)
          return who + "a falling gem left the well (col " + std::to_string(gem->Col) + ", y " +
                 std::to_string(gem->Y) + ")";
        if (gem->Kind < gkBlock || gem->Kind > gkIceAll) return who + "a falling gem has no kind";
        if (gem->Color < 0 || gem->Color >= ColorCount) return who + "a falling gem has no colour";
        if (gem->Frame < 0 || gem->Frame >= AnimationFrames) return who + "a falling gem's frame is out of range";
      }
      if (pair->Pivot.Kind != gkBlock) return who + "a pivot is not a plain gem";
    }
    if (s.PendingGarbage[p] < 0) return who + "owes a negative number of garbage gems";
    if (s.Score[p] < 0) return who + "has a negative score";
    // Quotas count within 0 and the full quota of the well's present level, so a level change must
    // leave both in agreement by the tick's end.
    for (int quota : s.Quota[p])
      if (quota < 0 || quota > QuotaForLevel(s.Level[p])) return who + "has a quota out of range";
  }
  return {};
}

namespace {

// What ended one side's run otherwise than the rules do, if anything.
std::string SideFailure(const net::SideResult& side) {
  // The most telling cause first: without a setup there was no game, and a session that ended
  // early explains whatever came after it.
  if (!side.setupError.empty()) return side.setupError;
  if (!side.endText.empty()) return side.endText;
  return side.failure;
}

// Plays each game as a pair of sessions in this process and compares what the two sides report.
// With a rollback depth, each game is played twice, with and without forced rollbacks. The run
// stops at the first game that fails.
RunSummary RunNet(const Options& options, std::ostream& out) {
  RunSummary run;
  const auto start = std::chrono::steady_clock::now();
  for (int g = 1; g <= options.games; ++g) {
    net::PairOptions pair;
    // Every game has its own seed: --seed 5 --games 3 plays seeds 5, 6 and 7, so the third can be
    // played alone with --seed 7.
    pair.seed = options.seed + static_cast<std::uint64_t>(g - 1);
    pair.difficulty = options.difficulty;
    pair.startLevel = options.startLevel;
    pair.tickLimit = options.tickLimit;
    if (options.check) pair.check = [](int, Game& game) { return CheckState(game); };
    // The hashes serve two comparisons: host against joiner under --check, and forced against
    // plain run with a rollback depth.
    pair.recordHashes = options.check || options.rollbackDepth > 0;
    // Keys apply at once, as on any near link: chosen from a round trip timed on a
    // busy machine, the delay could differ from run to run, and so would the game.
    pair.fixedInputDelay = 0;
    pair.forcedRollbackDepth = options.rollbackDepth;
    const net::PairResult r = net::PlayPair(pair);
    // Against the same game with no forced rollbacks, confirmed tick by tick.
    std::string plainFailure;
    std::uint64_t forcedDifferences = r.side[0].forcedDifferences + r.side[1].forcedDifferences;
    std::uint64_t rollbacks = 0;
    if (options.rollbackDepth > 0) {
      for (const net::SideResult& sr : r.side)
        for (std::uint64_t n : sr.rollbackDepths) rollbacks += n;
      // The same seed, limits and delay, with the forced rollbacks off. The state check is left
      // out, as this game is wanted for its hashes.
      net::PairOptions plainOptions = pair;
      plainOptions.forcedRollbackDepth = 0;
      plainOptions.check = {};
      const net::PairResult plain = net::PlayPair(plainOptions);
      const auto& a = r.side[0].tickHashes;
      const auto& b = plain.side[0].tickHashes;
      for (const net::SideResult& sr : plain.side)
        if (plainFailure.empty() && !SideFailure(sr).empty()) plainFailure = "the plain run: " + SideFailure(sr);
      // Compared up to the shorter list. The hashes begin at tick 1, so a difference at index 0 is
      // reported as tick 1.
      for (std::size_t t = 0; plainFailure.empty() && t < std::min(a.size(), b.size()); ++t)
        if (a[t] != b[t]) {
          plainFailure = "tick " + std::to_string(t + 1) + ": the forced rollbacks' game and the plain one differ";
          ++forcedDifferences;
        }
    }
    const net::SideResult& host = r.side[0];
    const net::SideResult& join = r.side[1];
    std::string failure;
    // From here on each test runs only while no failure is known, so the first cause found is the
    // one reported.
    for (int side = 0; side < 2 && failure.empty(); ++side)
      if (const std::string why = SideFailure(r.side[side]); !why.empty())
        failure = (side == 0 ? "host: " : "joiner: ") + why;
    if (failure.empty() && host.ticks != join.ticks)
      failure = "the games ended at ticks " + std::to_string(host.ticks) + " and " + std::to_string(join.ticks);
    if (failure.empty() && forcedDifferences > 0)
      failure = plainFailure.empty() ? std::to_string(forcedDifferences) + " rollbacks came out different"
                                     : plainFailure;
    // Reached when the plain run itself failed: that sets the text without raising the count of
    // differences tested above.
    if (failure.empty() && !plainFailure.empty()) failure = plainFailure;
    if (failure.empty() && options.check) {
      for (std::size_t t = 0; t < host.tickHashes.size() && t < join.tickHashes.size(); ++t)
        if (host.tickHashes[t] != join.tickHashes[t]) {
          failure = "tick " + std::to_string(t) + ": the two sides' states differ";
          break;
        }
    }
    const bool playedOut = options.tickLimit == 0 || host.ticks < options.tickLimit;
    // If just one well is over, the other side won. If both or neither are, the higher score wins,
    // and a tie goes to the left.
    const char* winner = host.gameOver[0] == host.gameOver[1] ? (host.scores[0] >= host.scores[1] ? "left" : "right")
                         : host.gameOver[0]                   ? "right"
                                                              : "left";
    // Keeps the division for ticks/s below from dividing by zero.
    const double seconds = std::max(host.seconds, 1e-9);
    out << "game " << g << ": ticks=" << host.ticks << " levels=" << host.levels[0] << "/" << host.levels[1]
        << " scores=" << host.scores[0] << "/" << host.scores[1] << " winner=" << winner
        << (playedOut ? "" : " (tick limit)") << " input delay=" << host.inputDelay
        << " bytes/tick=" << (host.ticks > 0 ? host.traffic.bytesSent / static_cast<std::uint64_t>(host.ticks) : 0)
        << "/" << (join.ticks > 0 ? join.traffic.bytesSent / static_cast<std::uint64_t>(join.ticks) : 0)
        << " ticks/s=" << static_cast<long long>(host.ticks / seconds);
    if (options.rollbackDepth > 0)
      out << " forced rollbacks depth=" << options.rollbackDepth << " rollbacks=" << rollbacks
          << " differences=" << forcedDifferences;
    out << "\n";
    run.ticks += host.ticks;
    ++run.games;
    run.highestLevel = std::max({run.highestLevel, host.levels[0], host.levels[1]});
    // The failing game is already in the totals, so the summary counts it.
    if (!failure.empty()) {
      run.failure = "game " + std::to_string(g) + ": " + failure;
      break;
    }
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  out << "summary: games=" << run.games << " ticks=" << run.ticks << " highest level=" << run.highestLevel;
  if (run.seconds > 0) out << " ticks/s=" << static_cast<long long>(run.ticks / run.seconds);
  out << (options.check ? (run.failure.empty() ? " check=ok" : " check=FAILED") : "") << "\n";
  if (!run.failure.empty()) out << "check failed at " << run.failure << "\n";
  return run;
}

}  // namespace


// ---- Save, step, restore: the rollback test -------------------------------------

namespace {

// FNV-1a over every number of the state but the piece queues, which never change
// during a game (they are compared whole once per probe).
std::uint64_t TickHash(const GameState& s) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  auto add = [&](const std::string&, const auto& value) {
    const auto v = static_cast<std::uint64_t>(value);
    // Takes as many bytes as the number has, lowest first, from its value and not from memory:
    // padding and the machine's byte order do not matter.
    for (std::size_t i = 0; i < sizeof value; ++i) {
      h ^= (v >> (8 * i)) & 0xff;
      h *= 0x100000001b3ULL;
    }
  };
  VisitFields(s, [&](const char*, const auto& field) {
    // The queues are left out by their type, so any other field of exactly that type would be
    // skipped as well.
    if constexpr (!std::is_same_v<std::remove_cvref_t<decltype(field)>, PerPlayer<std::array<TPair, QueueLength>>>)
      WalkNumbers<false>(std::string(), field, add);
  });
  return h;
}

// The first number that differs between two states, by its place in the state.
std::string FirstDifference(const GameState& a, const GameState& b) {
  std::vector<std::pair<std::string, long long>> numbers;
  // The first walk lists the numbers of a; the second goes through b in the same order and pairs
  // them by position. That works because both states have the same type and so the same count of
  // numbers. a is the expected state, and its value comes first in the text.
  WalkNumbers("", a, [&](const std::string& path, const auto& v) { numbers.emplace_back(path, static_cast<long long>(v)); });
  std::size_t i = 0;
  std::string found;
  WalkNumbers("", b, [&](const std::string& path, const auto& v) {
    if (found.empty() && numbers[i].second != static_cast<long long>(v))
      found = path + " is " + std::to_string(numbers[i].second) + " and then " + std::to_string(static_cast<long long>(v));
    ++i;
  });
  return found.empty() ? "no field (the states are equal)" : found;
}

// The stand-in player plans each new pair; nothing else is watched.
class Planner : public GameObserver {
 public:
  Planner(Game& game, StandIn& standIn) : game_(game), standIn_(standIn) {}
  void OnSpawn(int p) override {
    if (p == 0) standIn_.Plan(game_, nullptr);
  }
  void OnAction(int p, PairAction action) override {
    // Filed under the TickCounter at the moment of the press, the same number SimHost looks up
    // when it replays. Only the real ticks are recorded; the trial steps ahead would otherwise
    // enter the same keys several times.
    if (recording && p == 0) actions[game_.State().TickCounter].push_back(action);
  }
  bool recording = false;
  std::map<int, std::vector<PairAction>> actions;  // the stand-in's, by tick

 private:
  Game& game_;
  StandIn& standIn_;
};

// Everything a step depends on in the simulator: the game, the host's clock and the
// stand-in player's plan.
struct World {
  // All three parts are full copies. If one were left out, a restored step could press other keys
  // or see another time than it did at first.
  GameState state;
  SimHost::Saved host;
  StandIn standIn;
};

}  // namespace

// For every tick, runs up to K steps ahead, goes back and runs them again, then goes back once
// more and takes one real step. Every 500 real ticks it also returns to the state of 500 ticks
// before and replays the recorded keys. Any state that comes out different ends the test.
RunSummary RunRollbackTest(const Options& options, std::ostream& out) {
  RunSummary run;
  const auto start = std::chrono::steady_clock::now();
  SimHost host;
  auto game = std::make_unique<Game>(host, options.seed);
  auto standIn = std::make_unique<StandIn>();
  host.Attach(game.get(), standIn.get());
  Planner planner(*game, *standIn);
  game->SetObserver(&planner);
  auto capture = [&] { return std::make_unique<World>(World{game->State(), host.Save(), *standIn}); };
  auto restore = [&](const World& w) {
    game->State() = w.state;
    host.Restore(w.host);
    *standIn = w.standIn;
  };
  constexpr int ReplayEvery = 500;
  std::int64_t probes = 0;
  int replays = 0;
  for (int g = 1; g <= options.games && run.failure.empty(); ++g) {
    GameState& s = game->State();
    s.GameMode = gmSinglePlayer;
    s.Difficulty = options.difficulty;
    s.StartLevel = options.startLevel;
    // Begun here and stepped by hand, as the test has to save and restore between two ticks.
    game->BeginGame(options.startLevel);
    // The start of the first replay stretch. It and the list of actions always begin at the same
    // tick.
    std::unique_ptr<World> older = capture();
    planner.actions.clear();
    std::int64_t ticks = 0;
    for (;;) {
      if (options.tickLimit > 0 && ticks >= options.tickLimit) break;
      // Step ahead up to K ticks, noting each tick's hash; then again from the save.
      const std::unique_ptr<World> saved = capture();
      std::vector<std::uint64_t> ahead;
      // Near a game's end Step returns false before K steps are done; the list is then shorter,
      // and the second pass goes only as far as the list.
      for (int k = 0; k < options.rollbackDepth && game->Step(); ++k) ahead.push_back(TickHash(game->State()));
      const GameState first = game->State();
      restore(*saved);
      std::size_t k = 0;
      for (; k < ahead.size() && game->Step(); ++k) {
        if (TickHash(game->State()) != ahead[k]) break;
      }
      // The hash checks each step but leaves out the queues; the full comparison at the end covers
      // them.
      if (k != ahead.size() || !(game->State() == first)) {
        run.failure = "tick " + std::to_string(saved->state.TickCounter + static_cast<int>(k)) + ", " +
                      std::to_string(k + 1) + " ticks after a restore: " + FirstDifference(first, game->State());
        break;
      }
      ++probes;
      // Now one real tick, its actions recorded.
      restore(*saved);
      // The flag is up for this one step alone.
      planner.recording = true;
      const bool going = game->Step();
      planner.recording = false;
      if (!going) break;
      ++ticks;
      if (ticks % ReplayEvery == 0) {
        // Back to the state of ReplayEvery ticks ago; the recorded actions pressed at
        // the same point of each tick must bring the game to where it is now.
        std::unique_ptr<World> now = capture();
        restore(*older);
        host.Replay(&planner.actions);
        for (int t = 0; t < ReplayEvery && game->Step(); ++t) {
        }
        // The map is let go before anything else steps the game, or the coming ticks would look
        // for their keys in it.
        host.Replay(nullptr);
        if (!(game->State() == now->state)) {
          run.failure = "tick " + std::to_string(now->state.TickCounter) + ", replayed from " +
                        std::to_string(older->state.TickCounter) + ": " + FirstDifference(now->state, game->State());
          break;
        }
        // Equal game states are not enough to go on from: the follower did not take its steps
        // during the replay, so the clock and the plan are put back as well.
        restore(*now);
        ++replays;
        // The next stretch starts at this tick, and the older actions are never looked up again.
        older = std::move(now);
        planner.actions.clear();
      }
    }
    run.ticks += ticks;
    ++run.games;
    run.highestLevel = std::max({run.highestLevel, s.Level[0] + 1, s.Level[1] + 1});
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  out << "rollback test: games=" << run.games << " ticks checked=" << probes << " depth=" << options.rollbackDepth
      << " replays=" << replays << (run.failure.empty() ? " ok" : " FAILED") << "\n";
  if (!run.failure.empty()) out << "rollback test failed at " << run.failure << "\n";
  return run;
}

namespace {

std::string Hex(std::uint64_t v) {
  // Sixteen digits and the closing zero.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

// Plays the file to its end and reports two kinds of trouble apart: a ReplayError becomes error,
// while a recording that plays but goes another way becomes failure.
RunSummary RunReplay(const Options& options, std::ostream& out) {
  RunSummary run;
  const auto start = std::chrono::steady_clock::now();
  try {
    replay::ReplayPlayer player(replay::ReadReplayFile(options.replayPath));
    player.RunToEnd();
    const replay::Replay& r = player.Recording();
    const GameState& s = player.State();
    run.games = 1;
    run.ticks = player.Tick();
    run.highestLevel = std::max(s.Level[0], s.Level[1]) + 1;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const char* lost = s.GameOver[0] && s.GameOver[1] ? "both" : s.GameOver[0] ? "left" : s.GameOver[1] ? "right" : "none";
    out << "replay: " << (r.network ? "network" : r.setup.GameMode == gmSinglePlayer ? "single player" : "two player")
        << " ticks=" << player.Tick() << " levels=" << s.Level[0] + 1 << "/" << s.Level[1] + 1
        << " scores=" << s.Score[0] << "/" << s.Score[1]
        << " ending=" << (r.ending == replay::Ending::Played ? "played" : "stopped") << " over=" << lost
        << " hash=" << Hex(HashState(s)) << (player.Verified() ? " check=ok" : " check=FAILED") << "\n";
    // The summary line is printed in either case; the first tick that did not match is added after
    // it.
    if (const auto& m = player.FirstMismatch()) {
      run.failure = "tick " + std::to_string(m->tick) + ": " + m->what;
      out << "replay went another way at " << run.failure << "\n";
    }
  } catch (const replay::ReplayError& e) {
    run.error = options.replayPath + ": " + e.what();
  }
  return run;
}

}  // namespace

// The order of these tests matters: --net comes first, because with it a rollback depth is handled
// inside RunNet. What follows them is the plain run, with or without a trace and a recording.
RunSummary Run(const Options& options, std::ostream& out) {
  if (options.net) return RunNet(options, out);
  if (options.rollbackDepth > 0 && !options.net) return RunRollbackTest(options, out);
  if (!options.replayPath.empty()) return RunReplay(options, out);
  SimHost host;
  // With --record the game runs on a recorder in front of the host.
  std::unique_ptr<replay::GameRecorder> recorder;
  // Filled by the recorder's callback when the recording is finished. If that never comes, no file
  // is written below.
  std::optional<replay::Replay> recorded;
  if (!options.recordPath.empty()) {
    recorder = std::make_unique<replay::GameRecorder>(host);
    recorder->SetProgramVersion("glintrow-sim");
    recorder->OnFinished([&](const replay::Replay& r) { recorded = r; });
  }
  // The cast gives both branches the type Host&; the game then speaks to the recorder, or straight
  // to the host. The generator is seeded once, so later games of the run go on from where the one
  // before left it.
  auto game = std::make_unique<Game>(recorder ? static_cast<Host&>(*recorder) : host, options.seed);
  if (recorder) recorder->Attach(*game);
  StandIn standIn;
  // Before any game runs, as the first wait already needs both pointers.
  host.Attach(game.get(), &standIn);

  std::ofstream traceFile;
  std::unique_ptr<TraceWriter> trace;
  if (!options.tracePath.empty()) {
    // Cleared so that the message names the cause of this failure. If the stream fails without
    // setting errno, EIO stands in.
    errno = 0;
    traceFile.open(options.tracePath);
    if (!traceFile) {
      RunSummary failed;
      failed.error = "cannot write " + options.tracePath + ": " + std::strerror(errno ? errno : EIO);
      return failed;
    }
    trace = std::make_unique<TraceWriter>(*game, traceFile);
  }
  Watcher watcher(*game, standIn, options, trace.get(), recorder.get());
  game->SetObserver(&watcher);

  RunSummary run;
  const auto start = std::chrono::steady_clock::now();
  for (int g = 1; g <= options.games; ++g) {
    GameState& s = game->State();
    s.GameMode = gmSinglePlayer;
    s.Difficulty = options.difficulty;
    s.StartLevel = options.startLevel;
    // Before RunGame, since the first spawn already counts into the new summary.
    watcher.StartGame();
    game->RunGame(options.startLevel);

    GameSummary& gs = watcher.summary;
    for (int p = 0; p < 2; ++p) {
      gs.levels[p] = s.Level[p] + 1;
      gs.scores[p] = s.Score[p];
    }
    const bool playedOut = options.tickLimit == 0 || gs.ticks < options.tickLimit;
    // The computer's full well is reset instead of losing, so a game played to its end is one that
    // the left side lost. At the tick limit the scores decide, and a tie goes to the left.
    gs.winner = playedOut ? "right" : (gs.scores[0] >= gs.scores[1] ? "left" : "right");
    // The pairs printed are the highest queue position of either player less 2: position 10 prints
    // as pairs=8.
    out << "game " << g << ": ticks=" << gs.ticks << " levels=" << gs.levels[0] << "/"
        << gs.levels[1] << " scores=" << gs.scores[0] << "/" << gs.scores[1]
        << " garbage=" << gs.garbageSent[0] << "/" << gs.garbageSent[1]
        << " resets=" << gs.computerResets << " pairs=" << gs.highestQueuePos - 2
        << " winner=" << gs.winner << (playedOut ? "" : " (tick limit)") << "\n";
    run.ticks += gs.ticks;
    ++run.games;
    run.highestLevel = std::max({run.highestLevel, gs.levels[0], gs.levels[1]});
    // No further game is played after a failure; this one is already in the totals.
    if (!watcher.failure.empty()) {
      run.failure = watcher.failure;
      break;
    }
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (trace) {
    // A full disk shows only when the buffered lines are written out.
    errno = 0;
    traceFile.flush();
    // The stream is tested after closing, so that an error in the last write is seen as well.
    traceFile.close();
    if (!traceFile)
      run.error = "cannot write " + options.tracePath + ": " + std::strerror(errno ? errno : EIO);
  }
  // Written after the game, so a failure to write does not cost the printed results; it ends up in
  // error.
  if (recorded) {
    try {
      // The careful writer takes only absolute paths.
      replay::WriteReplayFile(std::filesystem::absolute(options.recordPath), *recorded);
      // RunReplay prints its final hash through the same function, so the two lines can be held
      // against each other.
      out << "recorded: " << options.recordPath << " ticks=" << recorded->ticks
          << " hash=" << Hex(HashState(game->State())) << "\n";
    } catch (const std::exception& e) {
      run.error = e.what();
    }
  }
  if (options.check) {
    // How often the rules stepped aside from their plain course, and how often the
    // plain step, tried on a copy, would have done no harm (fired/unneeded).
    out << "mends:";
    for (int i = 0; i < static_cast<int>(watcher.mends.size()); ++i)
      out << " " << TraceWriter::MendName(static_cast<GameObserver::Mend>(i)) << "="
          << watcher.mends[i].fired << "/" << watcher.mends[i].unneeded;
    out << "\n";
  }
  out << "summary: games=" << run.games << " ticks=" << run.ticks
      << " highest level=" << run.highestLevel;
  // Left out for a run of no measurable length, which would divide by zero.
  if (run.seconds > 0)
    out << " ticks/s=" << static_cast<long long>(run.ticks / run.seconds);
  out << (options.check ? (run.failure.empty() ? " check=ok" : " check=FAILED") : "") << "\n";
  if (!run.failure.empty()) out << "check failed at " << run.failure << "\n";
  return run;
}

}  // namespace glintrow::sim
