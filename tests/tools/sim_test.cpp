// The headless simulator and its trace.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/text.h"
#include "replay/replay_file.h"
#include "replay/replay_folder.h"
#include "sim.h"
#include "support/json.h"
#include "trace.h"

namespace glintrow {
namespace {

using testing::Json;
using testing::JsonParser;

// The speed figure changes from run to run; everything else is the same.
std::string WithoutSpeed(std::string text) {
  // The tag is cut along with its digits, and the search resumes at the same index, where the text
  // after the cut now begins. "run ticks/s=123 end" comes out as "run end".
  const std::string tag = " ticks/s=";
  for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at)) {
    size_t end = at + tag.size();
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    text.erase(at, end - at);
  }
  return text;
}

TEST(Sim, CheckedGamesAtEachDifficultyAndStartLevelStaySane) {
  // The check includes conservation: every tick, each well's gems add up.
  for (const char* difficulty : {"easy", "normal", "hard"}) {
    for (const char* level : {"1", "5", "10"}) {
      sim::Options options;
      const char* argv[] = {"glintrow-sim", "--seed", "7", "--difficulty", difficulty, "--level", level,
                            "--games", "3", "--ticks", "6000", "--check"};
      // ParseOptions returns a value only when it rejects the arguments. The count is kept by hand
      // and must match argv: the name, five options with values and one flag make 1 + 10 + 1 = 12.
      ASSERT_FALSE(sim::ParseOptions(12, argv, options).has_value());
      std::ostringstream out;
      const sim::RunSummary run = sim::Run(options, out);
      EXPECT_EQ(run.failure, "") << difficulty << " level " << level << "\n" << out.str();
      EXPECT_EQ(run.games, 3);
      // An empty failure would also fit games that end at once, so the ticks must show that the
      // three games were really played.
      EXPECT_GT(run.ticks, 1500) << out.str();
    }
  }
}

TEST(Sim, EveryRunningWellGetsItsNextPairOrEndsItsGame) {
  // Games in which the computer's pair once came to rest at the top of a full
  // entry column while a clear was due: its well must not stop for good. The check
  // fails a well that goes without a new pair or a lock for too long, and counts
  // every step aside from the plain rules that was not needed.
  for (const char* seed : {"74", "152"}) {
    sim::Options options;
    const char* argv[] = {"glintrow-sim", "--seed", seed, "--difficulty", "easy", "--level", "10",
                          "--ticks", "9000", "--check"};
    ASSERT_FALSE(sim::ParseOptions(10, argv, options).has_value());
    std::ostringstream out;
    const sim::RunSummary run = sim::Run(options, out);
    EXPECT_EQ(run.failure, "") << seed << "\n" << out.str();
    EXPECT_EQ(run.ticks, 9000) << out.str();
    const std::string text = out.str();
    const size_t mends = text.find("mends:");
    ASSERT_NE(mends, std::string::npos) << text;
    std::istringstream counts(text.substr(mends + 6, text.find('\n', mends) - mends - 6));
    // Each entry holds a slash and a number, and that number must be 0: "5/0" passes, "5/1" fails.
    // An entry with no slash makes substr throw, which fails the test too.
    for (std::string count; counts >> count;) EXPECT_EQ(count.substr(count.find('/')), "/0") << count;
  }
}

TEST(Sim, ASavedGameRestoredStepsTheSameAtEveryDifficulty) {
  // Saved before every tick, stepped up to 4 ticks ahead, restored and stepped again;
  // every 500 ticks the recorded actions are replayed from 500 ticks back.
  for (const char* difficulty : {"easy", "normal", "hard"}) {
    sim::Options options;
    const char* argv[] = {"glintrow-sim", "--seed", "12", "--difficulty", difficulty,
                          "--ticks", "1200", "--rollback-test", "4"};
    ASSERT_FALSE(sim::ParseOptions(9, argv, options).has_value());
    std::ostringstream out;
    const sim::RunSummary run = sim::Run(options, out);
    EXPECT_EQ(run.failure, "") << difficulty << "\n" << out.str();
    EXPECT_NE(out.str().find(" ok"), std::string::npos) << out.str();
    // The replay from 500 ticks back needs 500 ticks to go back over, so a shorter run would leave
    // it untested.
    EXPECT_GT(run.ticks, 500) << out.str();
  }
}

// Builds a state by hand, without running the game, and asks CheckState about it after each
// change. An empty answer means sane; anything else describes the problem.
TEST(Sim, TheChecksCatchAGemOnAGemInFlight) {
  NullHost host;
  Game game(host);
  GameState& s = game.State();
  for (int p = 0; p < 2; ++p)
    for (TPair* pair : {&s.CurrentPair[p], &s.NextPair[p]}) pair->Pivot.Kind = pair->Partner.Kind = gkBlock;
  // The flight is recorded twice, in the cell's Falling flag and in the GarbageFalling, GarbageCol
  // and GarbageRow fields, so both must name column 3, row 10.
  s.Board[0](3, 10) = {.Kind = gkBlock, .Color = gcBlue, .Falling = true};
  s.GarbageFalling[0] = true;
  s.GarbageCol[0] = 3;
  s.GarbageRow[0] = 10;
  EXPECT_EQ(sim::CheckState(game), "");
  s.Board[0](3, 10).Kind = gkEmpty;  // a collapse rewrote its cell: still sane
  EXPECT_EQ(sim::CheckState(game), "");
  // A settled gem in the neighbouring row of the same column. The flying gem's own cell is still
  // gkEmpty here, so the check cannot rely on that cell's kind to find the flight.
  s.Board[0](3, 9) = {.Kind = gkBlock, .Color = gcRed};
  EXPECT_NE(sim::CheckState(game).find("rests on the garbage gem in flight"), std::string::npos);
}

TEST(Sim, TheSameSeedPlaysTheSameGames) {
  sim::Options options;
  options.seed = 3;
  options.games = 3;
  options.difficulty = 30;
  options.startLevel = 4;
  std::ostringstream first, second;
  sim::Run(options, first);
  sim::Run(options, second);
  EXPECT_EQ(WithoutSpeed(first.str()), WithoutSpeed(second.str()));
  options.seed = 4;
  std::ostringstream other;
  sim::Run(options, other);
  EXPECT_NE(WithoutSpeed(first.str()), WithoutSpeed(other.str()));
}

// Every tick both sides roll back 1 to 8 ticks and run them again; the game must
// come out as the same game played with no forced rollbacks, confirmed tick by tick.
TEST(Sim, ForcedRollbacksInNetworkGamesChangeNothingAtEachDifficulty) {
  for (const char* difficulty : {"easy", "normal", "hard"}) {
    sim::Options options;
    const char* argv[] = {"glintrow-sim", "--net", "--rollback-test", "8", "--difficulty", difficulty,
                          "--level", "3", "--ticks", "700", "--check"};
    ASSERT_FALSE(sim::ParseOptions(11, argv, options).has_value());
    std::ostringstream out;
    const sim::RunSummary run = sim::Run(options, out);
    EXPECT_EQ(run.failure, "") << difficulty << "\n" << out.str();
    EXPECT_NE(out.str().find("differences=0"), std::string::npos) << out.str();
  }
}

// Played to their ends: a correction that ends a game sooner than the guess ran
// takes the present back, and the stand-ins' keys must still land on their ticks.
TEST(Sim, ForcedRollbacksChangeNothingInGamesPlayedToTheirEnd) {
  sim::Options options;
  const char* argv[] = {"glintrow-sim", "--net", "--rollback-test", "8", "--difficulty", "hard",
                        "--seed", "11", "--games", "3", "--check"};
  ASSERT_FALSE(sim::ParseOptions(11, argv, options).has_value());
  std::ostringstream out;
  const sim::RunSummary run = sim::Run(options, out);
  EXPECT_EQ(run.failure, "") << out.str();
  EXPECT_EQ(run.games, 3) << out.str();
}

TEST(Sim, CheckedNetworkGamesStayEqualAndReplay) {
  // Both sides over loopback; the check compares their states after every tick.
  sim::Options options;
  const char* argv[] = {"glintrow-sim", "--net", "--seed", "9", "--level", "5", "--games", "2",
                        "--ticks", "1500", "--check"};
  ASSERT_FALSE(sim::ParseOptions(11, argv, options).has_value());
  std::ostringstream first, second;
  const sim::RunSummary run = sim::Run(options, first);
  EXPECT_EQ(run.failure, "") << first.str();
  EXPECT_EQ(run.games, 2);
  sim::Run(options, second);
  // The traffic may differ from run to run (acknowledgements share datagrams as
  // timing allows); the games may not.
  auto games = [](const std::string& text) {
    // Keeps the lines that begin with "game ", each cut before " input delay=", since what follows
    // may vary with the traffic. A line without that text is kept whole, as find then gives npos.
    std::string kept;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("game ", 0) == 0) kept += line.substr(0, line.find(" input delay=")) + "\n";
    return kept;
  };
  EXPECT_EQ(games(first.str()), games(second.str()));
  EXPECT_NE(games(first.str()), "");
}

TEST(Sim, RejectsBadOptions) {
  // Covers single bad arguments and options that cannot be combined. Unlike main's argv, these
  // arrays have no null entry at the end, so ParseOptions must go by the count when a value is
  // missing, as after "--games".
  for (std::vector<const char*> args : std::vector<std::vector<const char*>>{
           {"sim", "--level", "11"}, {"sim", "--difficulty", "insane"}, {"sim", "--games"},
           {"sim", "--seed", "x"}, {"sim", "--frobnicate"}, {"sim", "--net", "--trace", "t.jsonl"},
           {"sim", "--rollback-test", "0"}, {"sim", "--rollback-test", "17", "--net"},
           {"sim", "--record"}, {"sim", "--record", "r", "--games", "2"}, {"sim", "--record", "r", "--net"},
           {"sim", "--replay", "r", "--net"}, {"sim", "--replay", "r", "--record", "s"}}) {
    sim::Options options;
    EXPECT_TRUE(sim::ParseOptions(static_cast<int>(args.size()), args.data(), options).has_value())
        << args[1];
  }
}

TEST(Sim, ATraceThatCannotBeWrittenIsReported) {
  // The two paths fail at different moments: /dev/full opens but refuses the data as if the disk
  // were full, while a file in a missing folder cannot be opened at all. Both must end up in
  // run.error, which is separate from run.failure.
  for (const char* path : {"/dev/full", "/nonexistent-folder/trace.jsonl"}) {
    sim::Options options;
    options.tickLimit = 2000;
    options.tracePath = path;
    std::ostringstream out;
    const sim::RunSummary run = sim::Run(options, out);
    EXPECT_NE(run.error.find(std::string("cannot write ") + path + ": "), std::string::npos)
        << path << ": " << run.error;
  }
}

// The value of "key=" on the line that starts with `line`.
std::string Field(const std::string& out, const std::string& line, const std::string& key) {
  const size_t at = out.find(line);
  if (at == std::string::npos) return "(no " + line + " line)";
  const size_t eol = out.find('\n', at);
  const size_t k = out.find(" " + key + "=", at);
  if (k == std::string::npos || k > eol) return "(no " + key + ")";
  // The 2 covers the space and the "=". For " ticks=2500 " and the key "ticks", v is k + 7 and the
  // result is "2500". If the value ends the text, find_first_of gives npos and substr takes the
  // rest.
  const size_t v = k + key.size() + 2;
  return out.substr(v, out.find_first_of(" \n", v) - v);
}

// Runs the simulator as its command line would, with one replay file to write and read back.
// TearDown removes the file after each test and does not mind if the test never created it.
class SimReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = std::filesystem::temp_directory_path() / ("glintrow-sim-" + std::to_string(::getpid()) + ".glreplay");
  }
  void TearDown() override { std::filesystem::remove(path_); }
  // Replaces `out` with the printed text and returns the summary. The list is taken by value, so
  // adding the program name leaves the caller's copy alone.
  sim::RunSummary Sim(std::vector<const char*> args, std::string& out) {
    args.insert(args.begin(), "glintrow-sim");
    sim::Options options;
    EXPECT_FALSE(sim::ParseOptions(static_cast<int>(args.size()), args.data(), options).has_value());
    std::ostringstream text;
    const sim::RunSummary run = sim::Run(options, text);
    out = text.str();
    return run;
  }
  std::filesystem::path path_;
};

TEST_F(SimReplayTest, ARecordedGameReplaysToTheSameEnd) {
  const struct {
    const char* name;
    std::vector<const char*> args;
  } cases[] = {{"played out", {"--seed", "4", "--difficulty", "easy", "--level", "3"}},
               {"cut off by a tick limit", {"--seed", "5", "--ticks", "2500", "--check"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<const char*> args = c.args;
    args.push_back("--record");
    args.push_back(path_.c_str());
    std::string recorded, replayed;
    ASSERT_EQ(Sim(args, recorded).error, "");
    const sim::RunSummary run = Sim({"--replay", path_.c_str()}, replayed);
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.failure, "") << replayed;
    EXPECT_EQ(Field(replayed, "replay:", "hash"), Field(recorded, "recorded:", "hash"));
    EXPECT_EQ(Field(replayed, "replay:", "ticks"), Field(recorded, "game 1:", "ticks"));
    EXPECT_EQ(Field(replayed, "replay:", "scores"), Field(recorded, "game 1:", "scores"));
    EXPECT_EQ(Field(replayed, "replay:", "check"), "ok");
  }
}

// The corpus holds games from every mode; the summary says which it was.
TEST_F(SimReplayTest, TheSummaryNamesTheKindOfGame) {
  const struct {
    const char* file;
    const char* kind;
  } cases[] = {{"single-easy-level1.glreplay", "single player"},
               {"two-player-level1.glreplay", "two player"},
               {"network-normal-level2.glreplay", "network"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = (std::filesystem::path(GLINTROW_REPLAY_CORPUS) / c.file).string();
    std::string out;
    const sim::RunSummary run = Sim({"--replay", file.c_str()}, out);
    EXPECT_EQ(run.failure, "") << out;
    EXPECT_EQ(out.rfind(std::string("replay: ") + c.kind + " ticks=", 0), 0u) << out;
  }
}

TEST_F(SimReplayTest, AGameThatGoesAnotherWayOrABadFileFails) {
  std::string out;
  ASSERT_EQ(Sim({"--seed", "6", "--ticks", "1500", "--record", path_.c_str()}, out).error, "");
  // Another garbage seed: the game goes another way from its first garbage gem.
  replay::Replay r = replay::ReadReplayFile(path_);
  ASSERT_FALSE(r.garbageSeeds.empty());
  // One flipped bit leaves a file that still reads well, so the mismatch is expected in
  // run.failure, from playing the game, rather than in run.error, from reading the file.
  r.garbageSeeds[0] ^= 1;
  replay::WriteReplayFile(path_, r);
  sim::RunSummary run = Sim({"--replay", path_.c_str()}, out);
  EXPECT_NE(run.failure, "");
  EXPECT_EQ(Field(out, "replay:", "check"), "FAILED");
  EXPECT_NE(out.find("replay went another way at tick "), std::string::npos) << out;

  std::string bytes = replay::EncodeReplay(r);
  bytes.resize(bytes.size() - 3);
  // The temporary stream closes at the end of this statement, so the shortened bytes are in the
  // file before the next run reads it.
  std::ofstream(path_, std::ios::binary) << bytes;
  run = Sim({"--replay", path_.c_str()}, out);
  EXPECT_EQ(run.error, path_.string() + ": " + replay::ProblemText(replay::ReadProblem::CutShort));
  run = Sim({"--replay", "/nonexistent-folder/x.glreplay"}, out);
  EXPECT_NE(run.error.find("does not exist"), std::string::npos) << run.error;
}

class TraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = std::filesystem::temp_directory_path() /
            ("glintrow-trace-" + std::to_string(::getpid()) + ".jsonl");
  }
  void TearDown() override { std::filesystem::remove(path_); }

  // Runs the simulator with a trace file and returns one Json per line, in order. At the first
  // line that does not parse it records a failure and returns the events read so far, so a caller
  // may get a shorter list.
  std::vector<Json> Trace(std::uint64_t seed, int ticks) {
    sim::Options options;
    options.seed = seed;
    options.tickLimit = ticks;
    options.tracePath = path_.string();
    std::ostringstream out;
    const auto run = sim::Run(options, out);
    EXPECT_EQ(run.failure, "");
    std::ifstream in(path_);
    std::vector<Json> events;
    std::string line;
    while (std::getline(in, line)) {
      try {
        events.push_back(JsonParser::Parse(line));
      } catch (const std::exception& e) {
        ADD_FAILURE() << "line " << events.size() + 1 << " is not JSON (" << e.what() << "): " << line;
        break;
      }
    }
    return events;
  }

  std::filesystem::path path_;
};

// Takes the first character of each cell and leaves the rest out, so wells that differ only in
// colour compare equal. Cells start 3 characters apart: a 23-character row gives indexes 0, 3 and
// so on to 21, which is 8 cells.
std::string Kinds(const std::vector<std::string>& rows) {
  std::string kinds;
  for (const auto& row : rows)
    for (size_t i = 0; i < row.size(); i += 3) kinds += row[i];
  return kinds;
}

TEST_F(TraceTest, EveryLineParsesAndTheEventsHangTogether) {
  const auto events = Trace(5, 3000);
  ASSERT_GT(events.size(), 3000u);
  std::map<std::string, int> seen;
  int lastTick = -1;
  for (size_t i = 0; i < events.size(); ++i) {
    const Json& e = events[i];
    const std::string event = e["event"].Str();
    ++seen[event];
    const int tick = e["tick"].Int();
    EXPECT_GE(tick, lastTick) << "ticks never go back";
    lastTick = tick;
    if (event == "tickEnd") {
      ASSERT_EQ(e["wells"].Size(), 2u);
      ASSERT_EQ(e["wells"][0].Strings().size(), 18u);
      EXPECT_EQ(e["wells"][0][0].Str().size(), 23u);
      ASSERT_EQ(e["quotas"][1].Size(), 6u);
    }
    if (event == "plan") {
      ASSERT_EQ(e["scores"].Size(), 30u);
    }
    if (event == "resolvePass") {
      // The well after the collapse is the well the next pass of the same well
      // starts from: the finder repaints colours but never changes a kind.
      for (size_t j = i + 1; j < events.size(); ++j) {
        // Only the nearest later pass of the same well is compared, and the search ends with the
        // tick, because gems may move or land between one tick and the next.
        const Json& next = events[j];
        if (next["event"].Str() == "tickEnd") break;
        if (next["event"].Str() == "resolvePass" && next["p"].Int() == e["p"].Int()) {
          EXPECT_EQ(Kinds(next["before"].Strings()), Kinds(e["after"].Strings()));
          break;
        }
      }
      EXPECT_GE(e["scored"].Int(), e["credited"].Int());
      // There is one marked cell for each scored gem; GemsAddUpFromTheTraceAlone relies on this
      // when it subtracts the size of "marked".
      EXPECT_EQ(e["marked"].Size(), static_cast<size_t>(e["scored"].Int()));
    }
  }
  // The checks above run only when their event turns up, so each kind must have occurred at least
  // once. seen[event] gives 0 for a kind that never came.
  for (const char* event : {"spawn", "plan", "key", "lock", "resolvePass", "garbage", "level", "tickEnd"})
    EXPECT_GT(seen[event], 0) << event;
}

int Gems(const std::vector<std::string>& rows) {
  int gems = 0;
  for (const auto& row : rows)
    for (size_t i = 0; i < row.size(); i += 3) gems += row[i] != '.' ? 1 : 0;
  return gems;
}

TEST_F(TraceTest, GemsAddUpFromTheTraceAlone) {
  // Each tick: gems at its end = gems at its start + locks + garbage starts - cells
  // cleared; a tick with a game's end or a reset of the computer's well starts over.
  const auto events = Trace(9, 20000);
  // A small ledger for each well: the gems at the last tickEnd, the change since then, and whether
  // this tick's sum is to be skipped. With 10 gems, two lock events, one garbage start and 4
  // marked cells, the tick must end with 10 + 2 + 1 - 4 = 9.
  int start[2] = {0, 0};
  int delta[2] = {0, 0};
  bool skip[2] = {false, false};
  int ticksChecked = 0;
  for (const Json& e : events) {
    const std::string event = e["event"].Str();
    if (event == "lock") ++delta[e["p"].Int()];
    if (event == "garbage" && e["action"].Str() == "start") ++delta[e["p"].Int()];
    if (event == "resolvePass") delta[e["p"].Int()] -= static_cast<int>(e["marked"].Size());
    if (event == "gameOver") skip[e["p"].Int()] = true;
    if (event != "tickEnd") continue;
    for (int p = 0; p < 2; ++p) {
      const int now = Gems(e["wells"][p].Strings());
      if (!skip[p]) {
        EXPECT_EQ(now, start[p] + delta[p]) << "well " << p << " at tick " << e["tick"].Int();
      }
      // The new count is taken over even when the check was skipped, so a well that started over
      // is checked again from the next tick.
      start[p] = now;
      delta[p] = 0;
      skip[p] = false;
    }
    ++ticksChecked;
  }
  EXPECT_GT(ticksChecked, 1000);
}

TEST_F(TraceTest, TickEndShowsTheEngineState) {
  // Trace a game through the writer directly and compare each tick's line with
  // the state it describes.
  struct Recorder : NullHost {};
  Recorder host;
  Game game(host, 11);
  std::ostringstream out;
  sim::TraceWriter writer(game, out);
  // Passes only OnTickEnd on to the writer, so the other events do not reach `out`. The pointers
  // are not owned and start out unset, which is why they are filled in before SetObserver and
  // RunGame.
  struct Checker : GameObserver {
    sim::TraceWriter* writer;
    std::ostringstream* out;
    Game* game;
    int checked = 0;
    void OnTickEnd() override {
      // Without clearing, the previous line would still be there and JsonParser would throw for
      // trailing characters.
      out->str("");
      writer->OnTickEnd();
      const Json line = JsonParser::Parse(out->str());
      const GameState& s = game->State();
      for (int p = 0; p < 2; ++p) {
        ASSERT_EQ(line["wells"][p].Strings(), WellRows(s.Board[p]));
        ASSERT_EQ(line["pairs"][p]["pivot"]["y"].Int(), s.CurrentPair[p].Pivot.Y);
        ASSERT_EQ(line["scores"][p].Int(), s.Score[p]);
        ASSERT_EQ(line["pendingGarbage"][p].Int(), s.PendingGarbage[p]);
      }
      // TickCounter has already moved on when OnTickEnd runs: with a counter of 1, the line must
      // say tick 0.
      ASSERT_EQ(line["tick"].Int(), s.TickCounter - 1);
      // Marking the wells' games as over lets RunGame return, which keeps the test to about 2000
      // ticks.
      if (++checked == 2000) game->State().GameOver.fill(true);
    }
  } checker;
  checker.writer = &writer;
  checker.out = &out;
  checker.game = &game;
  game.SetObserver(&checker);
  game.State().GameMode = gmTwoPlayer;
  game.RunGame(0);
  EXPECT_GT(checker.checked, 100);
}

}  // namespace
}  // namespace glintrow
