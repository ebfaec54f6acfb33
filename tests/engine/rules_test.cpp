// Levels, quotas and scores; garbage gems.
#include <gtest/gtest.h>

#include "support/fake_host.h"

namespace glintrow {
namespace {

using testing::FakeHost;
using testing::PutGarbageInFlight;
using testing::Show;

TEST(Levels, QuotaOfEachLevelAndBeyondTheTable) {
  FakeHost host;
  GameState& s = host.game.State();
  const std::vector<std::pair<int, int>> cases = {{0, 10}, {4, 50}, {9, 100}, {10, 100}, {37, 100}};
  for (auto [level, quota] : cases) {
    host.rules.SetLevel(1, level);
    EXPECT_EQ(s.Level[1], level);
    for (int color = 0; color < ColorCount; ++color) {
      EXPECT_EQ(s.Quota[1][color], quota) << level;
      EXPECT_EQ(host.quotaLabels[1][color], quota) << level;
    }
  }
}

TEST(Levels, TuneOnlyForTheLeftPlayerAndTheFanfareAboveLevelOne) {
  struct Case {
    int p;
    int level;
    bool music;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {0, 0, true, {"level 0 1", "tune 0"}},
      {0, 10, true, {"level 0 11", "tune 10", "sound new level"}},
      {0, 3, false, {"level 0 4", "sound new level"}},
      {1, 3, true, {"level 1 4", "sound new level"}},
      {1, 0, true, {"level 1 1"}},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.music = c.music;
    host.rules.SetLevel(c.p, c.level);
    EXPECT_EQ(host.log, c.calls) << c.p << " " << c.level;
  }
}

TEST(Levels, LevelDoneOnlyWhenAllSixQuotasAreZero) {
  FakeHost host;
  GameState& s = host.game.State();
  s.Level[0] = 1;
  s.Quota[0] = {0, 0, 0, 0, 0, 1};
  host.rules.CheckLevelDone(0);
  EXPECT_EQ(s.Level[0], 1);
  s.Quota[0][5] = 0;
  host.rules.CheckLevelDone(0);
  EXPECT_EQ(s.Level[0], 2);
  EXPECT_EQ(s.Quota[0][0], 30);
}

TEST(Scoring, CreditCountsOnlyMarkedPlainGemsWithQuotaLeft) {
  FakeHost host;
  GameState& s = host.game.State();
  s.Quota[0] = {10, 0, 3, 3, 3, 3};
  // Twelve marked green plain gems, a marked red one (quota already met), a
  // marked green wheel and an unmarked green gem.
  for (int i = 0; i < 12; ++i) s.Board[0](i % 8, 17 - i / 8) = {.Kind = gkBlock, .Color = gcGreen, .Marked = true};
  s.Board[0](5, 10) = {.Kind = gkBlock, .Color = gcRed, .Marked = true};
  s.Board[0](6, 10) = {.Kind = gkWheel, .Color = gcGreen, .Marked = true};
  s.Board[0](7, 10) = {.Kind = gkBlock, .Color = gcGreen};
  host.rules.CreditClearedGems(0);
  EXPECT_EQ(s.ClearedCount[0], 10);
  EXPECT_EQ(s.Quota[0][gcGreen], 0);
  EXPECT_EQ(s.PendingGarbage[1], 10);
  EXPECT_EQ(s.PendingGarbage[0], 0);

  // Nothing with quota left: no labels, no garbage.
  host.ClearLog();
  host.logQuotas = true;
  host.rules.CreditClearedGems(0);
  EXPECT_EQ(s.ClearedCount[0], 0);
  EXPECT_TRUE(host.Calls("quota").empty());
  EXPECT_EQ(s.PendingGarbage[1], 10);
}

TEST(Scoring, EveryMarkedCellScoresByDifficulty) {
  for (auto [difficulty, perCell] : {std::pair{10, 15}, {30, 35}, {50, 55}}) {
    FakeHost host;
    GameState& s = host.game.State();
    s.Difficulty = difficulty;
    s.Score[1] = 100;
    s.Board[1](0, 17) = {.Kind = gkEmpty, .Color = 0, .Marked = true};  // emptied by the animation
    s.Board[1](1, 17) = {.Kind = gkDiamond, .Color = 0, .Marked = true};
    s.Board[1](2, 17) = {.Kind = gkBlock, .Color = 0, .Marked = true};
    host.rules.ScoreClears(1);
    EXPECT_EQ(s.ClearedCount[1], 3);
    EXPECT_EQ(s.Score[1], 100 + 3 * perCell) << difficulty;
    EXPECT_EQ(host.Calls("score"), std::vector<std::string>{"score 1 " + std::to_string(s.Score[1])});
  }
}

// ---- Garbage ----------------------------------------------------------------------

struct GarbageRun {
  FakeHost host;
  GameState& s = host.game.State();
  // Steps well 0's garbage once and returns (falling, row).
  std::pair<bool, int> Step() {
    host.rules.StepGarbage(0);
    return {s.GarbageFalling[0], s.GarbageRow[0]};
  }
};

TEST(Garbage, FallsOneRowPerTickAndLandsTheTickAfter) {
  GarbageRun run;
  GameState& s = run.s;
  // Only column 2 has room, and its stack top is row 15.
  for (int col = 0; col < BoardCols; ++col)
    for (int row = 0; row < BoardRows; ++row)
      if (col != 2 || row >= 15) s.Board[0](col, row) = {.Kind = gkBlock, .Color = gcRed};
  s.PendingGarbage[0] = 2;
  auto [falling, row] = run.Step();
  ASSERT_TRUE(falling);
  EXPECT_EQ(s.GarbageCol[0], 2);
  EXPECT_EQ(row, 0);
  EXPECT_TRUE(s.Board[0](2, 0).Falling);
  for (int expected = 1; expected <= 14; ++expected) {
    auto [stillFalling, nowRow] = run.Step();
    ASSERT_TRUE(stillFalling);
    ASSERT_EQ(nowRow, expected);
    ASSERT_FALSE(s.Board[0](2, expected - 1).Occupied());
  }
  // In its resting row: lands on the next step, keeping its cell's colour.
  auto [landed, landRow] = run.Step();
  EXPECT_FALSE(landed);
  EXPECT_EQ(landRow, 14);
  EXPECT_FALSE(s.Board[0](2, 14).Falling);
  EXPECT_EQ(s.Board[0](2, 14).Color, s.GarbageColor[0]);
  EXPECT_EQ(s.PendingGarbage[0], 1);
  // The next owed gem starts on the step after that.
  EXPECT_TRUE(run.Step().first);
}

TEST(Garbage, EmptyColumnLandsOnRowSeventeen) {
  GarbageRun run;
  GameState& s = run.s;
  s.PendingGarbage[0] = 1;
  run.Step();
  const int col = s.GarbageCol[0];
  for (int i = 0; i < 17; ++i) run.Step();
  ASSERT_EQ(s.GarbageRow[0], 17);
  ASSERT_TRUE(s.GarbageFalling[0]);
  run.Step();
  EXPECT_FALSE(s.GarbageFalling[0]);
  EXPECT_EQ(s.Board[0](col, 17).Kind, gkBlock);
  EXPECT_FALSE(s.Board[0](col, 17).Falling);
  EXPECT_EQ(s.PendingGarbage[0], 0);
}

TEST(Garbage, FullWellWaitsUntilAColumnHasRoom) {
  GarbageRun run;
  GameState& s = run.s;
  for (auto& column : s.Board[0].Cells)
    for (auto& cell : column) cell = {.Kind = gkBlock, .Color = gcBlue};
  s.PendingGarbage[0] = 3;
  EXPECT_FALSE(run.Step().first);
  EXPECT_EQ(s.PendingGarbage[0], 3);
  s.Board[0](6, 0).Kind = gkEmpty;
  EXPECT_TRUE(run.Step().first);
  EXPECT_EQ(s.GarbageCol[0], 6);
}

TEST(Garbage, ChoosesColumnsAndColoursUniformly) {
  GarbageRun run;
  GameState& s = run.s;
  int columns[8] = {};
  int colours[6] = {};
  for (int i = 0; i < 6000; ++i) {
    s.Board[0] = TBoard{};
    s.GarbageFalling[0] = false;
    s.PendingGarbage[0] = 1;
    run.host.clockMs += 37;
    run.Step();
    ++columns[s.GarbageCol[0]];
    ++colours[s.GarbageColor[0]];
  }
  for (int c : columns) EXPECT_NEAR(c, 750, 150);
  for (int c : colours) EXPECT_NEAR(c, 1000, 170);
}

TEST(Garbage, ACollapseUnderAGemInFlightLeavesItFallingFromItsRow) {
  FakeHost host;
  GameState& s = host.game.State();
  // A gem in flight in row 12 of column 3, above a vertical ice that clears the stack.
  s.Board[0] = ParseWell({
      ".. .. .. f4 .. .. .. ..",
      ".. .. .. .. .. .. .. ..",
      ".. .. .. .. .. .. .. ..",
      ".. .. .. v1 .. .. .. ..",
      ".. .. .. b2 .. .. .. ..",
      ".. .. .. b2 .. .. .. ..",
  });
  PutGarbageInFlight(s, 0, 3, 12, 4);
  host.rules.ResolveMatches(0);
  // The collapse rewrote the gem's cell; it keeps its Falling flag.
  EXPECT_EQ(s.Board[0](3, 12).Kind, gkEmpty) << Show(s.Board[0]);
  EXPECT_TRUE(s.Board[0](3, 12).Falling);
  host.rules.StepGarbage(0);
  EXPECT_EQ(s.GarbageRow[0], 13);
  EXPECT_EQ(CellText(s.Board[0](3, 13)), "f4") << Show(s.Board[0]);
  EXPECT_FALSE(s.Board[0](3, 12).Occupied());
}

TEST(Garbage, AGemInFlightWhoseCellACollapseEmptiedLandsAllTheSame) {
  // The gem in flight rests on the stack, about to land; a drip elsewhere clears
  // itself, and the collapse rewrites every column, the gem's cell included.
  FakeHost host;
  GameState& s = host.game.State();
  s.Board[0] = ParseWell({
      ".. .. .. f4 .. .. .. ..",
      ".. .. .. b2 .. .. .. ..",
      ".. .. .. b0 .. .. .. ..",
      ".. .. .. b2 .. .. .. ..",
      ".. .. .. b0 .. .. .. ..",
      "p5 .. .. b2 .. .. .. ..",
  });
  PutGarbageInFlight(s, 0, 3, 12, 4);
  s.PendingGarbage[0] = 1;
  host.rules.ResolveMatches(0);
  EXPECT_FALSE(s.Board[0](3, 12).Occupied()) << Show(s.Board[0]);
  host.rules.StepGarbage(0);
  EXPECT_FALSE(s.GarbageFalling[0]);
  EXPECT_EQ(s.PendingGarbage[0], 0);
  EXPECT_EQ(CellText(s.Board[0](3, 12)), "b4") << "landed, not lost" << Show(s.Board[0]);
  EXPECT_EQ(CellText(s.Board[0](3, 11)), "..") << Show(s.Board[0]);
}

TEST(Garbage, APairGemOverAGemInFlightOnTheFloorWaitsForItToLand) {
  // A level pair comes down beside and onto a gem in flight in row 17: the plain
  // gem locks at once, the wheel waits for the gem in flight to land and then
  // locks on it, in its own row.
  FakeHost host;
  GameState& s = host.game.State();
  s.Board[0] = ParseWell({".. .. .. .. f2 .. .. .."});
  PutGarbageInFlight(s, 0, 4, 17, 2);
  s.CurrentPair[0].Pivot = {.Col = 3, .Y = 16 * CellSize + 3, .Kind = gkBlock, .Color = gcGreen};
  s.CurrentPair[0].Partner = {.Col = 4, .Y = 16 * CellSize + 3, .Kind = gkWheel, .Color = gcRed, .Frame = 1};
  host.rules.Fall(0, 1);
  EXPECT_TRUE(s.CurrentPair[0].Pivot.Landed);
  EXPECT_FALSE(s.CurrentPair[0].Partner.Landed);
  host.rules.StepGarbage(0);
  EXPECT_FALSE(s.GarbageFalling[0]);
  host.rules.Fall(0, 1);
  EXPECT_TRUE(s.CurrentPair[0].Partner.Landed);
  EXPECT_EQ(WellRows(s.Board[0])[16], ".. .. .. .. w1 .. .. ..") << Show(s.Board[0]);
  EXPECT_EQ(WellRows(s.Board[0])[17], ".. .. .. b0 b2 .. .. ..") << Show(s.Board[0]);
}

TEST(Garbage, AWheelTakesAGarbageGemOnlyOnceItHasLanded) {
  FakeHost host;
  GameState& s = host.game.State();
  s.Board[0] = ParseWell({".. .. .. f5 .. .. .. ..", ".. .. .. .. w5 .. .. ..", ".. .. .. b0 b0 .. .. .."});
  PutGarbageInFlight(s, 0, 3, 15, 5);
  EXPECT_FALSE(host.rules.MatchesFire(0));
  host.rules.StepGarbage(0);  // drops into row 16 beside the wheel
  EXPECT_FALSE(host.rules.MatchesFire(0)) << "still in flight";
  host.rules.StepGarbage(0);  // lands
  EXPECT_TRUE(host.rules.MatchesFire(0));
  EXPECT_TRUE(s.Board[0](3, 16).Marked);
}

TEST(Garbage, EveryCreditedGemArrivesOneAtATime) {
  // Ten gems counted against player 0's quotas reach player 1's well one by one.
  FakeHost host;
  GameState& s = host.game.State();
  s.Quota[0].fill(10);
  for (int col = 0; col < 8; ++col) s.Board[0](col, 17) = {.Kind = gkBlock, .Color = gcYellow};
  s.Board[0](0, 16) = {.Kind = gkBlock, .Color = gcYellow};
  s.Board[0](1, 16) = {.Kind = gkBlock, .Color = gcYellow};
  s.Board[0](2, 16) = {.Kind = gkWheel, .Color = gcYellow};
  host.rules.ResolveMatches(0);
  EXPECT_EQ(s.PendingGarbage[1], 10);
  int landings = 0;
  int inFlightAtOnce = 0;
  for (int tick = 0; tick < 400 && s.PendingGarbage[1] > 0; ++tick) {
    const int before = s.PendingGarbage[1];
    host.rules.StepGarbage(1);
    if (s.PendingGarbage[1] < before) ++landings;
    int falling = 0;
    for (auto& column : s.Board[1].Cells)
      for (auto& cell : column) falling += cell.Falling ? 1 : 0;
    inFlightAtOnce = std::max(inFlightAtOnce, falling);
  }
  EXPECT_EQ(landings, 10);
  EXPECT_EQ(inFlightAtOnce, 1);
  int gems = 0;
  for (auto& column : s.Board[1].Cells)
    for (auto& cell : column) gems += cell.Occupied() ? 1 : 0;
  EXPECT_EQ(gems, 10);
}

}  // namespace
}  // namespace glintrow
