// The computer opponent: its search, its evaluation and its stepping.
#include <gtest/gtest.h>

#include "support/fake_host.h"

namespace glintrow {
namespace {

using testing::FakeHost;
using testing::Show;

TPair Pair(int pivotColor, int partnerKind, int partnerColor) {
  TPair pair;
  pair.Pivot = {.Col = SpawnCol, .Y = CellSize, .Kind = gkBlock, .Color = pivotColor};
  pair.Partner = {.Col = SpawnCol, .Y = 0, .Kind = static_cast<std::uint8_t>(partnerKind), .Color = partnerColor};
  return pair;
}

TEST(Plan, EmptyWellPrefersTheLastLowestCandidate) {
  const OpponentPlan plan = PlanOpponentMove(TBoard{}, Pair(gcRed, gkBlock, gcBlue));
  for (int i = 0; i < CandidateCount; ++i) {
    const int rotation = Candidates()[i].Rotation;
    EXPECT_EQ(plan.Scores[i], rotation % 2 == 0 ? 420 : 400) << i;
  }
  EXPECT_EQ(plan.Move, (TOpponentMove{3, 6}));
}

TEST(Plan, CandidatesInTheirOrder) {
  const auto& c = Candidates();
  EXPECT_EQ(c[0].Rotation, 0);
  EXPECT_EQ(c[7].Column, 7);
  EXPECT_EQ(c[8].Rotation, 1);
  EXPECT_EQ(c[14].Column, 6);
  EXPECT_EQ(c[15].Rotation, 2);
  EXPECT_EQ(c[23].Rotation, 3);
  EXPECT_EQ(c[29].Column, 6);
}

TEST(Plan, PlacementsOfEachRotation) {
  const TBoard well = ParseWell({".. .. .. .. .. .. .. b3", ".. .. .. .. .. .. b3 b3"});
  const TPair pair = Pair(gcGreen, gkDrip, gcRed);
  struct Case {
    int rotation, column;
    std::vector<std::string> bottom;
  };
  const std::vector<Case> cases = {
      // Stacked rotations are tried one row above the floor.
      {0, 0, {"p1 .. .. .. .. .. .. ..", "b0 .. .. .. .. .. .. b3", ".. .. .. .. .. .. b3 b3"}},
      {2, 7, {"b0 .. .. .. .. .. .. b3", "p1 .. .. .. .. .. .. b3", ".. .. .. .. .. .. b3 b3"}},
      // Side by side, each gem drops into its own column.
      {1, 6, {".. .. .. .. .. .. .. b0", ".. .. .. .. .. .. p1 b3", ".. .. .. .. .. .. b3 b3"}},
      {3, 6, {".. .. .. .. .. .. .. p1", ".. .. .. .. .. .. b0 b3", ".. .. .. .. .. .. b3 b3"}},
  };
  for (const Case& c : cases) {
    TBoard board = well;
    PlaceTrial(board, pair, c.rotation, c.column);
    auto rows = WellRows(board);
    if (c.rotation == 2) {
      EXPECT_EQ(rows[14], ".. .. .. .. .. .. .. b0") << Show(board);
      EXPECT_EQ(rows[15], ".. .. .. .. .. .. .. p1") << Show(board);
      continue;
    }
    EXPECT_EQ(std::vector<std::string>(rows.end() - 3, rows.end()), c.bottom) << Show(board);
  }
}

TEST(Plan, StackedTrialWithOnlyTheTopRowFreePlacesOnlyTheGemThatFits) {
  TBoard well;
  for (int row = 1; row < BoardRows; ++row) well(2, row) = {.Kind = gkBlock, .Color = gcBlue};
  TBoard board = well;
  PlaceTrial(board, Pair(gcGreen, gkBlock, gcRed), 0, 2);
  EXPECT_EQ(CellText(board(2, 0)), "b0");
  board = well;
  PlaceTrial(board, Pair(gcGreen, gkBlock, gcRed), 2, 2);
  EXPECT_EQ(CellText(board(2, 0)), "b1");
  // A full column takes nothing.
  well(2, 0) = {.Kind = gkBlock, .Color = gcBlue};
  board = well;
  PlaceTrial(board, Pair(gcGreen, gkBlock, gcRed), 0, 2);
  EXPECT_EQ(board, well);
}

TEST(Plan, AStackedTrialUnderAGemInFlightIsPutOverItAndTheSearchEnds) {
  // A gem in flight hangs over a one-cell gap: the lower gem fills the gap and the
  // upper one goes into the cell above it, over the gem in flight (a trial works on
  // a copy). A horizontal ice there is still "falling": it fires, marks nothing, and
  // would fire for ever.
  const TBoard well = ParseWell({
      ".. .. f3 .. .. .. .. ..",
      ".. .. .. .. .. .. .. ..",
      ".. .. b2 .. .. .. .. ..",
      ".. .. b0 .. .. .. .. ..",
  });
  TBoard board = well;
  PlaceTrial(board, Pair(gcGreen, gkIceHorz, gcBlue), 0, 2);
  const auto rows = WellRows(board);
  EXPECT_EQ(rows[14], ".. .. h2 .. .. .. .. ..") << Show(board);
  EXPECT_EQ(rows[15], ".. .. b0 .. .. .. .. ..") << Show(board);
  EXPECT_FALSE(ResolveTrial(board)) << "stopped on a firing that marked nothing";
  EXPECT_EQ(PlanOpponentMove(well, Pair(gcGreen, gkIceHorz, gcBlue)).EmptyFirings, 1);
}

TEST(Plan, ATrialThatSetsOffAChainIsScoredAfterTheWholeChain) {
  // The red wheel clears the two red gems; the blue gem then falls beside the blue
  // wheel, which clears both on the next pass of the trial.
  const TBoard well = ParseWell({
      ".. b2 .. .. .. .. .. ..",
      ".. b1 .. .. .. .. .. ..",
      ".. b1 w2 .. .. .. .. ..",
  });
  TBoard board = well;
  PlaceTrial(board, Pair(gcRed, gkWheel, gcRed), 1, 0);  // pivot in column 1, wheel in 0
  ResolveTrial(board);
  EXPECT_EQ(WellText(board), WellText(ParseWell({".. b1 .. .. .. .. .. .."}))) << Show(board);
  EXPECT_EQ(EvaluateBoard(board), 200);
}

TEST(Plan, EvaluationCountsHeightAndSameColouredNeighboursOnce) {
  TBoard board = ParseWell({"b2 b2 .. .. .. .. .. b4", "b2 b1 .. .. .. .. .. f4"});
  // Heights: rows 16 and 17 are worth 200 each, the falling gem nothing.
  // Five gems touch a gem of their own colour (the falling one included), and each
  // of them is counted once however many such neighbours it has.
  const int score = EvaluateBoard(board);
  EXPECT_EQ(score, 5 * 200 - 10 * 5) << Show(board);
}

// The search as the game first did it: trials on the live well itself, restored
// from a saved copy after each candidate. The copy-based search must agree.
TOpponentMove InPlaceSearch(TBoard& live, const TPair& pair) {
  const TBoard saved = live;
  std::array<int, CandidateCount> scores{};
  for (int i = 0; i < CandidateCount; ++i) {
    PlaceTrial(live, pair, Candidates()[i].Rotation, Candidates()[i].Column);
    ResolveTrial(live);
    scores[i] = EvaluateBoard(live);
    for (int col = 0; col < BoardCols; ++col)
      for (int row = 0; row < BoardRows; ++row) {
        TCell& cell = live(col, row);
        const TCell& old = saved(col, row);
        cell.Kind = old.Kind;
        cell.Color = old.Color;
        cell.Visited = old.Visited;
        cell.Marked = old.Marked;
        cell.Falling = old.Falling;
      }
  }
  int best = 0;
  for (int i = 1; i < CandidateCount; ++i)
    if (scores[i] <= scores[best]) best = i;
  return {Candidates()[best].Rotation, Candidates()[best].Column};
}

TEST(Plan, CopySearchAgreesWithTheInPlaceSearchOnRandomWells) {
  Random rng(99);
  for (int trial = 0; trial < 3000; ++trial) {
    TBoard well;
    // Random settled columns of random gems, with stale colours in empty cells.
    for (int col = 0; col < BoardCols; ++col) {
      const int height = rng.Below(BoardRows);
      for (int row = 0; row < BoardRows; ++row) {
        TCell& cell = well(col, row);
        cell.Color = rng.Below(ColorCount);
        if (row >= BoardRows - height) {
          const int r = rng.Below(100);
          cell.Kind = r < 75 ? static_cast<std::uint8_t>(gkBlock) : PartnerKindFor(r, DifficultyHard);
          if (cell.Kind == gkDiamond || cell.Kind == gkDrip || cell.Kind >= gkIceVert)
            cell.Kind = gkBlock;  // a quiet well, as the game leaves it after a resolve
        }
      }
    }
    TPair pair = DrawQueueEntry(rng, 10);
    TBoard live = well;
    const TOpponentMove reference = InPlaceSearch(live, pair);
    EXPECT_EQ(PlanOpponentMove(well, pair).Move, reference) << Show(well);
    // The in-place search leaves the well as it found it but for empty cells' frames.
    for (int col = 0; col < BoardCols; ++col)
      for (int row = 0; row < BoardRows; ++row) {
        TCell a = live(col, row), b = well(col, row);
        if (!a.Occupied()) a.Frame = b.Frame = 0;
        ASSERT_EQ(a, b);
      }
  }
}

TEST(Plan, EmptyCellUnderATrialDiamondGivesItsStaleColour) {
  // A trial diamond over an empty cell clears the colour that cell still holds.
  TBoard board;
  for (int row = 2; row < BoardRows; ++row) board(0, row) = {.Kind = gkBlock, .Color = gcGreen};
  board(0, 1).Color = gcGreen;  // empty, stale colour
  board(5, 17) = {.Kind = gkBlock, .Color = gcGreen};
  board(6, 17) = {.Kind = gkBlock, .Color = gcBlue};
  // Rotation 2 in column 0: partner (the diamond) into row 1, pivot into row 0.
  PlaceTrial(board, Pair(gcRed, gkDiamond, gcYellow), 2, 0);
  ASSERT_EQ(board(0, 1).Kind, gkDiamond);
  board(0, 2).Kind = gkEmpty;  // leave a gap under the diamond with a stale colour
  board(0, 2).Color = gcBlue;
  ResolveTrial(board);
  EXPECT_FALSE(board(6, 17).Occupied()) << "blue, the gap's colour, was cleared" << Show(board);
  EXPECT_TRUE(board(5, 17).Occupied()) << Show(board);
}

// The right well's controls as the game's own computer presses them.
class ComputerKeys : public TPairControls {
 public:
  explicit ComputerKeys(Game& game) : game_(game) {}
  void Press(PairAction action) override { game_.Act(1, action, TActionSource::Computer); }

 private:
  Game& game_;
};

TEST(Steppers, RotationOneColumnTwoTakesTwoOpponentTicks) {
  FakeHost host;
  Game& game = host.game;
  GameState& s = game.State();
  s.CurrentPair[1] = Pair(gcRed, gkBlock, gcBlue);
  s.OpponentMove = {1, 2};
  s.OpponentSteps = {0, SpawnCol, false, true, true};
  s.FallSpeed[1] = 1;

  ComputerKeys keys(game);
  auto step = [&] { FollowPlan(s.OpponentSteps, s.OpponentMove, keys); };
  step();
  EXPECT_EQ(s.CurrentPair[1].Pivot.Col, 3) << "rotated and moved once";
  EXPECT_EQ(s.CurrentPair[1].Partner.Col, 2);
  EXPECT_EQ(s.FallSpeed[1], 1);
  step();
  EXPECT_EQ(s.CurrentPair[1].Pivot.Col, 2);
  EXPECT_EQ(s.CurrentPair[1].Partner.Col, 1);
  EXPECT_EQ(s.FallSpeed[1], DropSpeed) << "the last move and the drop share a tick";
  EXPECT_TRUE(s.OpponentSteps.DropDone);
  s.FallSpeed[1] = 7;
  step();
  EXPECT_EQ(s.FallSpeed[1], 7) << "idle until the next pair";
}

TEST(Steppers, NoRotationAtTheSpawnColumnDropsOnTheFirstTick) {
  FakeHost host;
  GameState& s = host.game.State();
  s.CurrentPair[1] = Pair(gcRed, gkBlock, gcBlue);
  s.OpponentMove = {0, SpawnCol};
  s.OpponentSteps = {0, SpawnCol, false, true, true};
  ComputerKeys keys(host.game);
  FollowPlan(s.OpponentSteps, s.OpponentMove, keys);
  EXPECT_EQ(s.FallSpeed[1], DropSpeed);
}

TEST(Steppers, CountsMovesEvenWhenTheRulesRefuseThem) {
  FakeHost host;
  GameState& s = host.game.State();
  s.CurrentPair[1] = Pair(gcRed, gkBlock, gcBlue);
  s.Board[1](SpawnCol - 1, 2) = {.Kind = gkBlock, .Color = gcGreen};  // blocks the move
  s.OpponentMove = {0, 3};
  s.OpponentSteps = {0, SpawnCol, false, true, true};
  ComputerKeys keys(host.game);
  OpponentRotateStep(s.OpponentSteps, s.OpponentMove, keys);
  OpponentMoveStep(s.OpponentSteps, s.OpponentMove, keys);
  EXPECT_EQ(s.CurrentPair[1].Pivot.Col, SpawnCol);
  EXPECT_EQ(s.OpponentSteps.CurrentColumn, 3);
  EXPECT_TRUE(s.OpponentSteps.MoveDone);
}

TEST(Steppers, SinglePlayerGamePlansEachComputerPair) {
  FakeHost host;
  GameState& s = host.game.State();
  host.ConfirmStart(gmSinglePlayer, 50, 0);
  int plans = 0;
  struct Counter : GameObserver {
    int* plans;
    void OnPlan(const OpponentPlan&) override { ++*plans; }
  } counter;
  counter.plans = &plans;
  host.game.SetObserver(&counter);
  host.At(200'000, [&] { host.game.Stop1Click(); });
  host.game.StartClick();
  EXPECT_EQ(plans, s.QueuePos[1] - 2) << "one plan per pair the computer received";
  EXPECT_GT(plans, 5);
}

}  // namespace
}  // namespace glintrow
