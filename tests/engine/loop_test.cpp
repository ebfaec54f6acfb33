// The game loop: start, ticks, game over, Stop, Pause and a nested Start, driven
// through the fake host's virtual clock and script.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <functional>

#include "support/fake_host.h"

namespace glintrow {
namespace {

using testing::FakeHost;
using testing::PutGarbageInFlight;
using testing::Show;

// Fills well p up to the entry cell with plain gems that nothing clears.
void FillToEntry(TBoard& board) {
  for (int row = 1; row < BoardRows; ++row) board(SpawnCol, row) = {.Kind = gkBlock, .Color = row % 2};
}

TEST(Start, DealsEntryTwoFirstAndSetsUpBothPlayers) {
  FakeHost host;
  host.music = true;
  GameState& s = host.game.State();
  s.TickCounter = 77;
  // Stop before the first tick's redraw ends: the pairs have not moved yet.
  host.At(0, [&] { host.game.EndNow(); });
  host.ConfirmStart(gmTwoPlayer, 30, 2);
  host.game.StartClick();

  EXPECT_EQ(s.Difficulty, 30);
  EXPECT_EQ(s.TickCounter, 78) << "the counter is not reset by a new game";
  for (int p = 0; p < 2; ++p) {
    EXPECT_EQ(s.QueuePos[p], 3);
    EXPECT_EQ(s.CurrentPair[p].Pivot.Color, s.PieceQueue[p][2].Pivot.Color);
    EXPECT_EQ(s.CurrentPair[p].Partner.Kind, s.PieceQueue[p][2].Partner.Kind);
    EXPECT_EQ(s.NextPair[p].Partner.Kind, s.PieceQueue[p][3].Partner.Kind);
    EXPECT_EQ(s.Level[p], 2);
    EXPECT_EQ(s.FallSpeed[p], 3) << "level index + 1 pixels per tick";
    EXPECT_EQ(s.Quota[p][gcBrown], 30);
  }
  const std::vector<std::string> expected = {
      "startDialog", "score 0 0", "score 1 0", "level 0 3", "tune 2", "sound new level",
      "level 1 3",   "sound new level"};
  EXPECT_EQ(std::vector<std::string>(host.log.begin(), host.log.begin() + 8), expected);
}

TEST(Start, CancelledDialogStartsNothing) {
  FakeHost host;
  host.CancelStart();
  host.game.StartClick();
  EXPECT_EQ(host.log, std::vector<std::string>{"startDialog"});
}

TEST(Tick, RunsItsStepsInOrder) {
  FakeHost host;
  Game& game = host.game;
  Rules& rules = host.rules;
  GameState& s = game.State();
  rules.GenerateQueue();
  for (int p = 0; p < 2; ++p) {
    rules.DealNext(p);
    rules.PromoteNext(p);
    s.Quota[p].fill(5);
  }
  s.GameMode = gmSinglePlayer;
  s.Difficulty = 50;
  s.JustLanded = {true, true};
  s.OpponentMove = {0, 5};
  s.OpponentSteps = {0, SpawnCol, false, true, true};
  // A garbage gem in flight in each well: both move during player 0's step.
  for (int p = 0; p < 2; ++p) {
    s.GarbageFalling[p] = true;
    s.PendingGarbage[p] = 1;
    s.GarbageCol[p] = 0;
    s.GarbageRow[p] = 3;
    s.Board[p](0, 3) = {.Kind = gkBlock, .Color = gcBlue, .Falling = true};
  }
  host.ClearLog();
  game.Step();
  // The computer's steps run first: rotation phase over and the first move right.
  EXPECT_EQ(s.CurrentPair[1].Pivot.Col, SpawnCol + 1);
  EXPECT_EQ(host.log, (std::vector<std::string>{"sound drop", "sound drop", "redraw 0",
                                                 "wait 16", "redraw 1", "wait 16"}));
  EXPECT_EQ(s.JustLanded, (PerPlayer<bool>{false, false}));
  EXPECT_EQ(s.GarbageRow[0], 4);
  EXPECT_EQ(s.GarbageRow[1], 4);
  EXPECT_EQ(s.CurrentPair[0].Pivot.Y, CellSize + 1);
}

TEST(Tick, ComputerActsOnlyOnItsCadence) {
  for (auto [difficulty, divisor] : {std::pair{10, 5}, {30, 3}, {50, 1}}) {
    FakeHost host;
    GameState& s = host.game.State();
    s.GameMode = gmSinglePlayer;
    s.Difficulty = difficulty;
    s.CurrentPair[1].Pivot = {.Col = SpawnCol, .Y = CellSize, .Kind = gkBlock, .Color = 0};
    s.CurrentPair[1].Partner = {.Col = SpawnCol, .Y = 0, .Kind = gkBlock, .Color = 1};
    s.CurrentPair[0] = s.CurrentPair[1];
    s.OpponentMove = {0, 0};
    s.OpponentSteps = {0, SpawnCol, false, true, true};
    std::vector<int> moves;
    for (int t = 0; t < 12; ++t) {
      const int before = s.CurrentPair[1].Pivot.Col;
      host.game.Step();
      if (s.CurrentPair[1].Pivot.Col != before) moves.push_back(t);
    }
    ASSERT_FALSE(moves.empty());
    for (int t : moves) EXPECT_EQ(t % divisor, 0) << difficulty;
  }
}

TEST(GameOver, EntryCellTestAndItsPostponements) {
  FakeHost host;
  Game& game = host.game;
  Rules& rules = host.rules;
  GameState& s = game.State();
  s.GameMode = gmTwoPlayer;
  // The pair falls in an empty column, so a landing is still to come.
  s.CurrentPair[0].Pivot = {.Col = 7, .Y = 5 * CellSize, .Kind = gkBlock};
  s.CurrentPair[0].Partner = {.Col = 7, .Y = 4 * CellSize, .Kind = gkBlock};
  // A full column elsewhere does not end the game.
  for (int row = 0; row < BoardRows; ++row) s.Board[0](0, row) = {.Kind = gkBlock, .Color = 1};
  rules.CheckGameOver(0);
  EXPECT_FALSE(s.GameOver[0]);
  // A clear still due postpones the loss; its marks stay in the well.
  FillToEntry(s.Board[0]);
  s.Board[0](SpawnCol + 1, 17) = {.Kind = gkDiamond, .Color = 0};
  rules.CheckGameOver(0);
  EXPECT_FALSE(s.GameOver[0]);
  EXPECT_TRUE(s.Board[0](SpawnCol + 1, 17).Marked);
  s.Board[0](SpawnCol + 1, 17).Kind = gkEmpty;
  // So does a garbage gem in flight.
  s.GarbageFalling[0] = true;
  rules.CheckGameOver(0);
  EXPECT_FALSE(s.GameOver[0]);
  s.GarbageFalling[0] = false;
  // The next pivot shows at the top, over whatever lies there.
  s.Board[0](SpawnCol, 0) = {.Kind = gkBlock, .Color = gcPink};
  s.NextPair[0].Pivot.Kind = gkBlock;
  s.NextPair[0].Pivot.Color = gcYellow;
  rules.CheckGameOver(0);
  EXPECT_TRUE(s.GameOver[0]);
  EXPECT_EQ(CellText(s.Board[0](SpawnCol, 0)), "b4") << Show(s.Board[0]);
}

// The computer's pivot locked at the top of its entry column and its partner has
// no cell left; then a garbage gem landed beside a wheel. No landing can come to
// carry that clear out, and no next pair: the well is full.
TEST(GameOver, AWellWhosePairCanNeverLandIsFullEvenWithAClearDue) {
  for (int mode : {gmTwoPlayer, gmSinglePlayer}) {
    FakeHost host;
    Game& game = host.game;
    Rules& rules = host.rules;
    GameState& s = game.State();
    s.GameMode = mode;
    const int p = 1;
    for (int row = 0; row < BoardRows; ++row) s.Board[p](SpawnCol, row) = {.Kind = gkBlock, .Color = row % 2};
    s.Board[p](1, 17) = {.Kind = gkWheel, .Color = gcBlue};
    s.Board[p](0, 17) = {.Kind = gkBlock, .Color = gcBlue};  // the garbage gem that landed
    s.CurrentPair[p].Pivot = {.Col = SpawnCol, .Y = CellSize, .Kind = gkBlock, .Landed = true};
    s.CurrentPair[p].Partner = {.Col = SpawnCol, .Y = 0, .Kind = gkBlock, .Color = gcRed};
    s.FallSpeed[p] = DropSpeed;
    ASSERT_TRUE(rules.PairStuck(p));
    rules.CheckGameOver(p);
    if (mode == gmTwoPlayer) {
      EXPECT_TRUE(s.GameOver[p]);
      EXPECT_EQ(host.resultText[1], "You Lose!");
    } else {
      // The computer's full well is emptied and both go up a level; its pair falls on.
      EXPECT_FALSE(s.GameOver[p]);
      EXPECT_EQ(s.Level[p], 1);
      EXPECT_FALSE(s.Board[p](SpawnCol, 1).Occupied());
      EXPECT_FALSE(s.Board[p](1, 17).Marked) << "no mark outlives the emptied well";
      EXPECT_FALSE(rules.PairStuck(p));
    }
  }
}

// A two-player game in progress, both pairs just dealt.
void MidGame(FakeHost& host) {
  GameState& s = host.game.State();
  Rules& rules = host.rules;
  s.GameMode = gmTwoPlayer;
  rules.GenerateQueue();
  for (int p = 0; p < 2; ++p) {
    rules.DealNext(p);
    rules.PromoteNext(p);
    rules.DealNext(p);
    s.Quota[p].fill(10);
    s.FallSpeed[p] = 1;
  }
}

TEST(GameOver, ANewPairOverAColumnToppedAtRowTwoLocksIntoTheEntryCellAndEndsTheGame) {
  FakeHost host;
  Game& game = host.game;
  Rules& rules = host.rules;
  GameState& s = game.State();
  MidGame(host);
  for (int row = 2; row < BoardRows; ++row) s.Board[0](SpawnCol, row) = {.Kind = gkBlock, .Color = row % 2};
  rules.SpawnPair(0);
  game.Act(0, PairAction::Rotate);  // the partner turned aside, level with the pivot
  ASSERT_EQ(s.CurrentPair[0].Partner.Col, SpawnCol - 1);
  game.Step();
  EXPECT_EQ(CellText(s.Board[0](SpawnCol, 2)), "b0") << "the top gem stays" << Show(s.Board[0]);
  EXPECT_TRUE(s.Board[0](SpawnCol, 1).Occupied()) << "the pivot rests in the entry cell";
  EXPECT_TRUE(s.GameOver[0]);
}

TEST(GameOver, WhileAGarbageGemFallsANewPairOverTheFullWellRestsUntilItsTest) {
  FakeHost host;
  GameState& s = host.game.State();
  host.ConfirmStart(gmTwoPlayer, 50, 0);
  int queuePos = -1;
  TBoard full;
  host.AtTick(0, [&] {
    FillToEntry(s.Board[0]);
    full = s.Board[0];
    // A gem in flight at the top of an empty column, and the pair just landed.
    PutGarbageInFlight(s, 0, 0, 0, gcPink);
    s.CurrentPair[0].Pivot.Landed = s.CurrentPair[0].Partner.Landed = true;
    queuePos = s.QueuePos[0];
  });
  host.game.StartClick();
  EXPECT_TRUE(s.GameOver[0]);
  EXPECT_EQ(s.QueuePos[0], queuePos + 1) << "the next pair came at once";
  EXPECT_FALSE(s.CurrentPair[0].Pivot.Landed) << "and had nowhere to lock";
  EXPECT_FALSE(s.GarbageFalling[0]);
  for (int row = 1; row < BoardRows; ++row)
    EXPECT_EQ(CellText(s.Board[0](SpawnCol, row)), CellText(full(SpawnCol, row))) << row << Show(s.Board[0]);
  EXPECT_EQ(CellText(s.Board[0](0, 17)), "b3") << Show(s.Board[0]);
  EXPECT_EQ(host.resultText[0], "You Lose!");
}

TEST(Spawn, AGarbageGemPassingTheEntryCellDoesNotHoldUpTheNextPair) {
  // A falling pair's gems are not cells until they lock: the pair enters over the
  // gem in flight, which falls on ahead of it.
  FakeHost host;
  GameState& s = host.game.State();
  host.ConfirmStart(gmTwoPlayer, 50, 0);
  int queuePos = -1;
  host.AtTick(0, [&] {
    PutGarbageInFlight(s, 0, SpawnCol, 1, gcPink);
    s.CurrentPair[0].Pivot.Landed = s.CurrentPair[0].Partner.Landed = true;
    queuePos = s.QueuePos[0];
  });
  host.AtTick(1, [&] {
    EXPECT_EQ(s.QueuePos[0], queuePos + 1) << "dealt before the next tick";
    host.game.EndNow();
  });
  host.game.StartClick();
  EXPECT_EQ(s.GarbageRow[0], 2) << Show(s.Board[0]);
}

TEST(GameOver, TwoPlayerResultLabels) {
  struct Case {
    bool leftFull, rightFull;
    std::string left, right;
  };
  const std::vector<Case> cases = {
      {false, true, "You Win!", "You Lose!"},
      {true, false, "You Lose!", "You Win!"},
      // Both in one tick: player 0 is tested first; player 1 then leaves the texts.
      {true, true, "You Lose!", "You Win!"},
  };
  for (const Case& c : cases) {
    FakeHost host;
    GameState& s = host.game.State();
    s.GameMode = gmTwoPlayer;
    host.resultText[0] = host.resultText[1] = "design";
    if (c.leftFull) FillToEntry(s.Board[0]);
    if (c.rightFull) FillToEntry(s.Board[1]);
    host.rules.CheckGameOver(0);
    host.rules.CheckGameOver(1);
    EXPECT_EQ(host.resultText[0], c.left);
    EXPECT_EQ(host.resultText[1], c.right);
    EXPECT_FALSE(host.Calls("showResults").empty());
  }
}

TEST(GameOver, ComputersFullWellRaisesBothLevelsAndEmptiesItsWell) {
  FakeHost host;
  GameState& s = host.game.State();
  s.GameMode = gmSinglePlayer;
  s.Level = {3, 1};
  s.Score = {500, 700};
  s.PendingGarbage = {2, 4};
  FillToEntry(s.Board[1]);
  s.Board[0](0, 17) = {.Kind = gkBlock, .Color = 2};
  host.rules.CheckGameOver(1);
  EXPECT_EQ(s.GameOver, (PerPlayer<bool>{false, false}));
  EXPECT_EQ(s.Level, (PerPlayer<std::int32_t>{4, 4}));
  EXPECT_EQ(s.Quota[1][gcGreen], 50);
  EXPECT_EQ(s.Score, (PerPlayer<std::int32_t>{500, 700}));
  EXPECT_EQ(s.PendingGarbage, (PerPlayer<std::int32_t>{2, 4}));
  EXPECT_EQ(WellText(s.Board[1]), WellText(TBoard{}));
  EXPECT_EQ(s.Board[0](0, 17).Kind, gkBlock) << "the human's well stays";
}

TEST(GameOver, SinglePlayerEndEntersTheTopTenOnlyAboveRowTen) {
  struct Case {
    int score;
    int lowest;
    std::vector<std::string> calls;
    bool newGameOffered;  // the loop then shows the Start Game dialog
  };
  const std::vector<Case> cases = {
      {500, 499,
       {"stopMusic", "sound clap", "congratulations", "addScore Ann 3 500", "top10"}, false},
      {500, 500, {"stopMusic", "gameOverDialog"}, true},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.music = true;
    GameState& s = host.game.State();
    s.GameMode = gmSinglePlayer;
    s.Level = {2, 2};
    s.Score = {c.score, 0};
    host.lowestTopScore = c.lowest;
    FillToEntry(s.Board[0]);
    host.ClearLog();
    EXPECT_EQ(host.rules.CheckGameOver(0), c.newGameOffered) << c.score;
    std::vector<std::string> calls;
    for (const auto& entry : host.log)
      if (entry != "redraw 0" && entry != "wait 16") calls.push_back(entry);
    EXPECT_EQ(calls, c.calls) << c.score;
  }
}

TEST(GameOver, ASinglePlayerGameBelowTheTopTenOffersTheStartDialogAgain) {
  FakeHost host;
  host.lowestTopScore = 1'000'000;
  host.ConfirmStart(gmSinglePlayer, 50, 9);
  host.CancelStart();
  host.game.StartClick();
  const auto over = std::find(host.log.begin(), host.log.end(), "gameOverDialog");
  ASSERT_NE(over, host.log.end());
  EXPECT_EQ(std::find(over, host.log.end(), "startDialog") - over, 1) << "right after the box";
  EXPECT_EQ(host.Calls("startDialog").size(), 2u);
}

TEST(GameOver, WholeTwoPlayerGameWithoutKeysEndsWithALoser) {
  FakeHost host;
  GameState& s = host.game.State();
  host.ConfirmStart(gmTwoPlayer, 50, 9);
  host.game.StartClick();
  ASSERT_TRUE(s.GameOver[0] || s.GameOver[1]);
  for (int p = 0; p < 2; ++p) {
    if (!s.GameOver[p]) continue;
    EXPECT_TRUE(s.Board[p](SpawnCol, 1).Occupied()) << Show(s.Board[p]);
    if (!s.GameOver[1 - p]) {
      EXPECT_EQ(host.resultText[p], "You Lose!");
      EXPECT_EQ(host.resultText[1 - p], "You Win!");
    }
  }
  EXPECT_EQ(host.Calls("showResults").size(), s.GameOver[0] && s.GameOver[1] ? 2u : 1u);
}

TEST(Commands, StopEndsTheGameAndEmptiesBothWells) {
  FakeHost host;
  host.music = true;
  GameState& s = host.game.State();
  host.ConfirmStart(gmSinglePlayer, 10, 0);
  host.At(20'000, [&] { host.game.Stop1Click(); });
  host.game.StartClick();
  EXPECT_TRUE(s.GameOver[0] && s.GameOver[1]);
  EXPECT_FALSE(host.Calls("stopMusic").empty());
  EXPECT_LE(host.clockMs, 20'000u + 200u) << "the loop ends at its next check";
  for (int p = 0; p < 2; ++p)
    for (int row = 0; row < BoardRows - 1; ++row)
      for (int col = 0; col < BoardCols; ++col)
        EXPECT_FALSE(s.Board[p](col, row).Occupied()) << Show(s.Board[p]);
}

TEST(Commands, PauseHoldsTheGameAndStopWhilePausedEndsItAtOnce) {
  FakeHost host;
  host.music = true;
  GameState& s = host.game.State();
  host.ConfirmStart(gmTwoPlayer, 50, 0);
  int pausedAt = -1;
  host.At(1000, [&] {
    host.game.Pause1Click();
    pausedAt = s.TickCounter;
  });
  host.At(60'000, [&] {
    EXPECT_EQ(s.TickCounter, pausedAt + 1) << "nothing moves while paused";
    host.game.Stop1Click();
  });
  host.game.StartClick();
  EXPECT_TRUE(host.pause) << "stopping leaves the check mark as it was";
  EXPECT_EQ(s.TickCounter, pausedAt + 1) << "no tick ran after the stop";
  // Pause stopped the music; nothing played it again while the pause held.
  EXPECT_EQ(host.Calls("playMusic").size(), 0u);
}

TEST(Commands, PauseOffPlaysTheTuneOnAndEscapeDoesNotTouchIt) {
  FakeHost host;
  host.music = true;
  host.game.Pause1Click();
  host.game.Pause1Click();
  EXPECT_EQ(host.Calls("stopMusic").size(), 2u);
  EXPECT_EQ(host.Calls("playMusic").size(), 1u);
  host.music = false;
  host.game.Pause1Click();
  EXPECT_EQ(host.Calls("stopMusic").size(), 2u);
}

TEST(Commands, AStartInsideAGameEndsItAndRunsTheNewGameInItsPlace) {
  FakeHost host;
  GameState& s = host.game.State();
  host.ConfirmStart(gmTwoPlayer, 50, 0);
  int tickAtStart = -1;
  size_t logAtStart = 0;
  host.At(5'000, [&] {  // in the wait after the left well's redraw
    host.ConfirmStart(gmSinglePlayer, 10, 4);
    host.game.StartClick();  // returns at once; the old game's loop ends first
    tickAtStart = s.TickCounter;
    logAtStart = host.log.size();
    EXPECT_TRUE(s.GameOver[0] && s.GameOver[1]);
  });
  host.At(9'000, [&] { host.game.Stop1Click(); });
  host.game.StartClick();
  EXPECT_EQ(host.Calls("startDialog").size(), 2u);
  // The interrupted tick ran to its end (the right well's redraw) before the new
  // game set up its labels.
  const std::vector<std::string> after(host.log.begin() + logAtStart, host.log.end());
  const auto redraw = std::find(after.begin(), after.end(), "redraw 1");
  const auto setUp = std::find(after.begin(), after.end(), "score 0 0");
  EXPECT_LT(redraw - after.begin(), setUp - after.begin());
  EXPECT_NE(setUp, after.end());
  EXPECT_EQ(s.GameMode, gmSinglePlayer);
  EXPECT_EQ(s.Level[0], 4);
  EXPECT_GT(s.TickCounter - tickAtStart, 50) << "the new game ran until the Stop";
}

TEST(Commands, StopRightAfterAConfirmedStartEndsBoth) {
  FakeHost host;
  GameState& s = host.game.State();
  host.ConfirmStart(gmTwoPlayer, 50, 0);
  int tickAtStop = -1;
  host.At(5'000, [&] {
    host.ConfirmStart(gmTwoPlayer, 50, 0);
    host.game.StartClick();
    host.game.Stop1Click();
    tickAtStop = s.TickCounter;
  });
  host.game.StartClick();
  EXPECT_EQ(s.TickCounter, tickAtStop + 1) << "no new game began";
}

TEST(Commands, ThousandsOfRestartsTakeNoMoreStackThanOne) {
  // The whole run goes on a thread with a small stack: restarts that nested one
  // game inside another would overflow it long before the end.
  constexpr int kRestarts = 20'000;
  int starts = 0;
  int ticks = 0;
  auto run = [&] {
    FakeHost host;
    std::function<void()> restart = [&] {
      if (++starts == kRestarts) {
        host.game.Stop1Click();
        return;
      }
      host.At(host.clockMs + 40, restart);
      host.ConfirmStart(starts % 2 ? gmSinglePlayer : gmTwoPlayer, 30, starts % 10);
      host.game.StartClick();
    };
    host.ConfirmStart(gmTwoPlayer, 30, 0);
    host.At(40, restart);
    host.game.StartClick();
    ticks = host.game.State().TickCounter;
  };
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 1024 * 1024);
  pthread_t thread;
  auto body = [](void* arg) -> void* {
    (*static_cast<std::function<void()>*>(arg))();
    return nullptr;
  };
  std::function<void()> task = run;
  ASSERT_EQ(pthread_create(&thread, &attr, body, &task), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(starts, kRestarts);
  EXPECT_GT(ticks, kRestarts);
}

TEST(Commands, ACancelledNestedStartLeavesTheGameRunning) {
  FakeHost host;
  GameState& s = host.game.State();
  host.ConfirmStart(gmTwoPlayer, 50, 0);
  int tickAtCancel = 0;
  host.At(5'000, [&] {
    host.CancelStart();
    host.game.StartClick();
    tickAtCancel = s.TickCounter;
  });
  host.At(9'000, [&] { host.game.Stop1Click(); });
  host.game.StartClick();
  EXPECT_GT(s.TickCounter - tickAtCancel, 50);
}

}  // namespace
}  // namespace glintrow
