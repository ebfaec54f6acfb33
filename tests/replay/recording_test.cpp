// A game played by a restless host is recorded, and the recording replayed with no
// window comes out the same tick for tick.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine/state_hash.h"
#include "engine/text.h"
#include "replay/player.h"
#include "replay/recorder.h"
#include "replay/replay_file.h"
#include "support/monkey_host.h"

namespace glintrow::replay {
namespace {

using testing::MonkeyHost;

struct Played {
  Replay replay;
  std::vector<std::uint64_t> hashes;  // after every pass
  GameState final;
  int pokesInClears = 0;
  int pauses = 0;
};

struct Case {
  const char* name;
  int mode;
  int difficulty;
  int level;
  std::uint64_t seed;
  int lowestTopScore = 0;
};

// Plays one game pass by pass on a recorder; stops it from outside after maxTicks.
Played Play(const Case& c, std::int64_t maxTicks = 20000) {
  MonkeyHost host(c.seed);
  host.lowestTopScore = c.lowestTopScore;
  GameRecorder recorder(host);
  recorder.SetWallClock([] { return std::int64_t{1700000000}; });
  auto game = std::make_unique<Game>(recorder, c.seed * 7 + 1);
  recorder.Attach(*game);
  host.Attach(*game);
  Played played;
  recorder.OnFinished([&](const Replay& r) { played.replay = r; });
  GameState& s = game->State();
  s.GameMode = c.mode;
  s.Difficulty = c.difficulty;
  s.StartLevel = c.level;
  s.TickCounter = static_cast<std::int32_t>(c.seed % 97);  // a game never starts at tick 0 but the first
  game->BeginGame(c.level);
  while (game->Step()) {
    played.hashes.push_back(HashPlay(s));
    if (static_cast<std::int64_t>(played.hashes.size()) >= maxTicks) game->EndNow();
  }
  played.final = s;
  played.pokesInClears = host.pokesInClears;
  played.pauses = host.pauses;
  return played;
}

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class RecordingTest : public ::testing::TestWithParam<Case> {};

TEST_P(RecordingTest, ReplaysHashForHashToTheSameEnd) {
  const Played played = Play(GetParam());
  const Replay& r = played.replay;
  ASSERT_GT(r.ticks, 0);
  EXPECT_GT(played.pokesInClears, 0) << "no key reached the game during a clear";
  EXPECT_FALSE(r.garbageSeeds.empty());
  EXPECT_EQ(r.tickHashes.size(), static_cast<std::size_t>(r.ticks / HashEvery));

  // Through the file and back.
  const Replay loaded = DecodeReplay(EncodeReplay(r));
  ASSERT_EQ(loaded, r);

  ReplayPlayer player(loaded);
  std::size_t pass = 0;
  while (player.Step()) {
    ASSERT_LT(pass, played.hashes.size());
    ASSERT_EQ(HashPlay(player.State()), played.hashes[pass])
        << "pass " << pass << "\n" << WellText(player.State().Board[0]) << "recorded:\n" << WellText(played.final.Board[0]);
    ++pass;
  }
  EXPECT_EQ(pass, played.hashes.size());
  EXPECT_FALSE(player.FirstMismatch()) << player.FirstMismatch()->what << " at tick " << player.FirstMismatch()->tick;
  EXPECT_TRUE(player.Verified());
  EXPECT_TRUE(player.State() == played.final);
  EXPECT_EQ(player.Tick(), r.ticks);
}

INSTANTIATE_TEST_SUITE_P(
    Games, RecordingTest,
    ::testing::Values(Case{"SingleEasy", gmSinglePlayer, DifficultyEasy, 0, 1},
                      Case{"SingleHardLevel5", gmSinglePlayer, DifficultyHard, 4, 2},
                      Case{"SingleTopTen", gmSinglePlayer, DifficultyNormal, 0, 3, -1},
                      Case{"TwoPlayerNormal", gmTwoPlayer, DifficultyNormal, 0, 4},
                      Case{"TwoPlayerLevel10", gmTwoPlayer, DifficultyHard, 9, 5},
                      Case{"SingleManySeeds", gmSinglePlayer, DifficultyNormal, 2, 6}),
    [](const auto& info) { return info.param.name; });

TEST(Recording, OutcomeAndTopTenAreKept) {
  const Played played = Play({"top", gmSinglePlayer, DifficultyNormal, 0, 3, -1});
  const Replay& r = played.replay;
  EXPECT_EQ(r.ending, Ending::Played);
  EXPECT_TRUE(r.lost[0]);
  EXPECT_FALSE(r.lost[1]);
  EXPECT_EQ(r.scores, played.final.Score);
  EXPECT_EQ(r.levels, played.final.Level);
  ASSERT_TRUE(r.lowestTopScore);
  EXPECT_EQ(*r.lowestTopScore, -1);
  ASSERT_TRUE(r.topTen);  // NullHost's congratulations give an empty name
  EXPECT_EQ(r.topTen->score, played.final.Score[0]);
  EXPECT_EQ(r.topTen->level, played.final.Level[0] + 1);
  EXPECT_EQ(r.startedUnixSeconds, 1700000000);
}

TEST(Recording, PausesAreRecordedAndReplayed) {
  // Over the cases above, some game is paused; here one surely is.
  Played played;
  for (std::uint64_t seed = 10; seed < 40 && played.pauses == 0; ++seed)
    played = Play({"pause", gmTwoPlayer, DifficultyNormal, 0, seed});
  ASSERT_GT(played.pauses, 0);
  int pauseEvents = 0;
  for (const Event& e : played.replay.events) pauseEvents += e.kind == EventKind::PauseOn;
  EXPECT_GT(pauseEvents, 0);
  ReplayPlayer player(played.replay);
  player.RunToEnd();
  EXPECT_TRUE(player.Verified());
  EXPECT_TRUE(player.State() == played.final);
}

TEST(Recording, AGameEndedBetweenPassesEndsThereOnReplay) {
  const Played played = Play({"cut", gmSinglePlayer, DifficultyEasy, 0, 8}, 150);
  const Replay& r = played.replay;
  EXPECT_EQ(r.ending, Ending::Stopped);
  EXPECT_EQ(r.ticks, 150);
  ASSERT_FALSE(r.events.empty());
  EXPECT_EQ(r.events.back().kind, EventKind::End);
  EXPECT_TRUE(r.finalHash);
  ReplayPlayer player(r);
  player.RunToEnd();
  EXPECT_TRUE(player.Verified());
  EXPECT_TRUE(player.State() == played.final);
}

// A host whose key press in one wait stops the game as the menu's Stop does: the
// wells are emptied from outside, which a replay cannot repeat; it checks up to
// the last whole tick.
class StoppingHost : public MonkeyHost {
 public:
  using MonkeyHost::MonkeyHost;
  Game* game = nullptr;
  int stopAtWait = 0;
  void WaitMs(int ms) override {
    MonkeyHost::WaitMs(ms);
    if (--stopAtWait == 0) game->Stop1Click();
  }
};

TEST(Recording, AStopFromInsideAWaitIsAnEndEvent) {
  StoppingHost host(21);
  host.stopAtWait = 900;
  GameRecorder recorder(host);
  Game game(recorder, 5);
  recorder.Attach(game);
  host.Attach(game);
  host.game = &game;
  Replay replay;
  recorder.OnFinished([&](const Replay& r) { replay = r; });
  game.State().GameMode = gmTwoPlayer;
  game.BeginGame(0);
  std::int64_t passes = 0;
  while (game.Step()) ++passes;
  EXPECT_EQ(replay.ending, Ending::Stopped);
  ASSERT_FALSE(replay.events.empty());
  EXPECT_EQ(replay.events.back().kind, EventKind::End);
  EXPECT_FALSE(replay.finalHash);
  EXPECT_EQ(replay.ticks, passes - 1);  // the tick it was stopped in is not counted
  ReplayPlayer player(replay);
  player.RunToEnd();
  EXPECT_FALSE(player.FirstMismatch()) << player.FirstMismatch()->what;
}

// After a lost game below the Top 10 the rules offer the Start dialog; a new game
// chosen there changes the state before the old game's loop has ended.
class RestartingHost : public MonkeyHost {
 public:
  using MonkeyHost::MonkeyHost;
  int starts = 1;
  std::optional<TGameSetup> ShowStartDialog() override {
    if (starts-- <= 0) return std::nullopt;
    return TGameSetup{gmTwoPlayer, DifficultyEasy, 3};
  }
};

TEST(Recording, ANewGameChosenAsOneIsLostEndsItsRecording) {
  RestartingHost host(31);
  host.lowestTopScore = 1 << 30;
  GameRecorder recorder(host);
  Game game(recorder, 9);
  recorder.Attach(game);
  host.Attach(game);
  std::vector<Replay> replays;
  recorder.OnFinished([&](const Replay& r) { replays.push_back(r); });
  game.State().GameMode = gmSinglePlayer;
  game.RunGame(0);
  ASSERT_EQ(replays.size(), 2u);
  EXPECT_EQ(replays[0].ending, Ending::Played);
  EXPECT_TRUE(replays[0].decidedHash);
  EXPECT_FALSE(replays[0].finalHash);  // the new setup reached the state first
  EXPECT_EQ(replays[0].lost, (std::array<bool, 2>{true, false}));
  EXPECT_EQ(replays[1].setup, (TGameSetup{gmTwoPlayer, DifficultyEasy, 3}));
  for (const Replay& r : replays) {
    ReplayPlayer player(r);
    player.RunToEnd();
    EXPECT_FALSE(player.FirstMismatch()) << player.FirstMismatch()->what << " at tick " << player.FirstMismatch()->tick;
    EXPECT_EQ(player.Tick(), r.ticks);
  }
}

TEST(Recording, AChangedInputIsFoundAtItsTick) {
  const Played played = Play({"changed", gmTwoPlayer, DifficultyNormal, 0, 4});
  Replay r = played.replay;
  ASSERT_GT(r.garbageSeeds.size(), 3u);
  r.garbageSeeds[2] ^= 0x5555;
  ReplayPlayer player(r);
  player.RunToEnd();
  ASSERT_TRUE(player.FirstMismatch());
  EXPECT_FALSE(player.Verified());
  // Found at the first hash after the change, never before it.
  EXPECT_GT(player.FirstMismatch()->tick, 0);
}

}  // namespace
}  // namespace glintrow::replay
