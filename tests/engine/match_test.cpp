// The match finder, its sweeps and the resolve loop.
#include <gtest/gtest.h>

#include "engine/match.h"
#include "engine/text.h"
#include "support/fake_host.h"

namespace glintrow {
namespace {

using testing::Show;

std::vector<std::string> MarkedRows(const TBoard& board) {
  std::vector<std::string> rows;
  for (int row = 0; row < BoardRows; ++row) {
    std::string line;
    for (int col = 0; col < BoardCols; ++col) line += board(col, row).Marked ? 'X' : '.';
    rows.push_back(line);
  }
  return rows;
}

// Marks of the bottom rows only, as the fixtures draw them.
std::vector<std::string> BottomMarks(const TBoard& board, int count) {
  auto rows = MarkedRows(board);
  return {rows.end() - count, rows.end()};
}

struct FinderCase {
  const char* name;
  std::vector<std::string> well;
  bool fired;
  bool diamond;
  std::vector<std::string> marks;  // the bottom rows' marks
};

class FinderTable : public ::testing::TestWithParam<FinderCase> {};

TEST_P(FinderTable, MarksWhatTheSpecialGemsClear) {
  const FinderCase& c = GetParam();
  TBoard board = ParseWell(c.well);
  const MatchResult result = FindMatches(board);
  EXPECT_EQ(result.Fired, c.fired) << Show(board);
  EXPECT_EQ(result.DiamondFired, c.diamond);
  EXPECT_EQ(BottomMarks(board, static_cast<int>(c.marks.size())), c.marks) << Show(board);
}

INSTANTIATE_TEST_SUITE_P(
    Finder, FinderTable,
    ::testing::Values(
        FinderCase{"LoneWheelDoesNothing",
                   {".. .. .. .. .. .. .. ..",
                    ".. .. b1 w0 b2 .. .. .."},
                   false, false, {"........", "........"}},
        FinderCase{"WheelTakesItsGroupAndItself",
                   {".. .. .. b0 .. .. .. ..",
                    ".. b1 b0 w0 b2 .. .. ..",
                    ".. .. b0 b0 .. .. .. b0"},
                   true, false, {"...X....", "..XX....", "..XX...."}},
        FinderCase{"FallingGarbageIsNotPartOfTheGroup",
                   {".. .. .. f0 .. .. .. ..",
                    ".. .. .. w0 .. .. .. .."},
                   false, false, {"........", "........"}},
        FinderCase{"SpecialGemsStopTheFill",
                   {".. .. .. .. .. .. .. ..",
                    ".. .. p3 w0 .. .. .. ..",
                    ".. .. .. d0 .. .. .. .."},
                   true, true, {"........", "..X.....", "...X...."}},
        FinderCase{"TwoWheelsSideBySideMarkEachOther",
                   {".. .. w4 w4 .. .. .. .."},
                   true, false, {"..XX...."}},
        FinderCase{"DiamondOnTheFloorRemovesOnlyItself",
                   {".. b2 .. d5 .. .. .. .."},
                   true, true, {"...X...."}},
        FinderCase{"DiamondClearsEveryGemOfTheColourBelow",
                   {"b2 .. .. d0 .. .. .. w2",
                    ".. .. .. b2 .. p2 .. ..",
                    "b1 b2 .. b2 .. b3 .. .."},
                   true, true, {"X..X...X", "...X.X..", ".X.X.X.."}},
        FinderCase{"VerticalIceClearsDownFromItself",
                   {"b1 .. .. .. .. .. .. ..",
                    "v3 .. .. .. .. .. .. ..",
                    "b0 .. .. .. .. .. .. ..",
                    "f2 .. .. .. .. .. .. .."},
                   true, false, {"........", "X.......", "X.......", "........"}},
        FinderCase{"HorizontalIceClearsItsRowAndTheRowFiresToo",
                   {".. .. .. .. .. .. .. ..",
                    "b1 b2 h0 .. w5 .. d4 ..",
                    "b5 .. .. .. b5 .. b0 .."},
                   true, true, {"........", "XXX.X.X.", "....X.X."}}));

TEST(Finder, DripsRepaintBeforeDiamondsAndWheelsLook) {
  // The drip paints its right neighbour (under the diamond) red and the wheel below.
  TBoard board = ParseWell({
      ".. .. d3 .. .. .. .. ..",
      ".. p1 b0 .. .. .. .. ..",
      ".. w4 b1 .. .. .. .. ..",
  });
  FindMatches(board);
  EXPECT_EQ(board(2, 16).Color, 1);  // painted by the drip
  EXPECT_EQ(board(1, 17).Color, 1);  // the wheel under the drip took its colour
  // The diamond cleared red: the painted cell, the wheel and the red gem.
  EXPECT_EQ(BottomMarks(board, 3),
            (std::vector<std::string>{"..X.....", ".XX.....", ".XX....."}))
      << Show(board);
}

TEST(Finder, NeighbouringDripsEndWithTheLeftOnesColour) {
  TBoard board = ParseWell({".. p1 p2 b0 .. .. .. .."});
  FindMatches(board);
  EXPECT_EQ(board(1, 17).Color, 1);
  EXPECT_EQ(board(2, 17).Color, 1);
  EXPECT_EQ(board(3, 17).Color, 1);
  EXPECT_FALSE(board(3, 17).Marked) << "painted cells are not marked";
}

TEST(Finder, StartsFromClearVisitedFlagsButKeepsMarks) {
  // Flags left by an earlier call must not keep a due wheel clear from firing.
  TBoard board = ParseWell({".. .. .. w2 b2 .. .. .."});
  for (auto& column : board.Cells)
    for (auto& cell : column) cell.Visited = true;
  board(0, 0).Marked = true;
  EXPECT_TRUE(FindMatches(board).Fired);
  EXPECT_TRUE(board(3, 17).Marked);
  EXPECT_TRUE(board(4, 17).Marked);
  EXPECT_TRUE(board(0, 0).Marked);
}

TEST(Sweeps, CollapseKeepsOrderAndLeavesFlagsWithTheirCells) {
  TBoard board = ParseWell({
      "b0 .. .. .. .. .. .. ..",
      ".. .. .. .. .. .. .. ..",
      "w1 .. .. .. .. .. .. ..",
      ".. .. f3 .. .. .. .. ..",
      "b2 .. .. .. .. .. .. ..",
  });
  board(0, 13).Marked = true;
  board(0, 13).Frame = 2;
  CollapseBoard(board);
  EXPECT_EQ(WellRows(board)[14], ".. .. .. .. .. .. .. ..");
  EXPECT_EQ(WellRows(board)[15], "b0 .. .. .. .. .. .. ..");
  EXPECT_EQ(WellRows(board)[16], "w1 .. .. .. .. .. .. ..");
  EXPECT_EQ(WellRows(board)[17], "b2 .. .. .. .. .. .. ..");
  EXPECT_TRUE(board(0, 13).Marked);
  EXPECT_EQ(board(0, 13).Frame, 2);
  // The gem in flight takes no part: its cell is rewritten like any other and keeps
  // its Falling flag, for the garbage step to put the gem back.
  EXPECT_EQ(board(2, 16).Kind, gkEmpty);
  EXPECT_TRUE(board(2, 16).Falling);
}

TEST(Sweeps, RemoveAndClearFlags) {
  TBoard board = ParseWell({"b0 b1 .. .. .. .. .. .."});
  board(0, 17).Marked = true;
  board(1, 17).Visited = true;
  RemoveMarked(board);
  EXPECT_EQ(board(0, 17).Kind, gkEmpty);
  EXPECT_TRUE(board(0, 17).Marked);
  ClearCellFlags(board);
  EXPECT_FALSE(board(0, 17).Marked);
  EXPECT_FALSE(board(1, 17).Visited);
  EXPECT_EQ(board(1, 17).Kind, gkBlock);
}

TEST(Resolve, PassRunsItsStepsInOrderAndChainsUntilQuiet) {
  testing::FakeHost host;
  GameState& s = host.game.State();
  s.Difficulty = 10;
  s.Quota[0].fill(10);
  // The ice clears column 0; after the collapse the red gem lands beside the red
  // wheel, which fires on the second pass.
  s.Board[0] = ParseWell({
      "b1 .. .. .. .. .. .. ..",
      "b3 .. .. .. .. .. .. ..",
      "v0 w1 .. .. .. .. .. ..",
      "b0 b2 .. .. .. .. .. ..",
  });
  host.ClearLog();
  host.rules.ResolveMatches(0);
  EXPECT_EQ(WellText(s.Board[0]), WellText(ParseWell({"b3 b2 .. .. .. .. .. .."}))) << Show(s.Board[0]);

  std::vector<std::string> expected = {
      // pass 1: credit (one green plain gem), shrink each marked cell per step
      "shrink 0 0,16 0", "shrink 0 0,17 0", "present 0", "wait 10",
      "shrink 0 0,16 1", "shrink 0 0,17 1", "present 0", "wait 10",
      "shrink 0 0,16 2", "shrink 0 0,17 2", "present 0", "wait 10",
      "redraw 0", "wait 16", "score 0 30", "redraw 0", "wait 16",
      // pass 2: the red gem that fell beside the red wheel, and the wheel
      "shrink 0 0,16 0", "shrink 0 1,16 0", "present 0", "wait 10",
      "shrink 0 0,16 1", "shrink 0 1,16 1", "present 0", "wait 10",
      "shrink 0 0,16 2", "shrink 0 1,16 2", "present 0", "wait 10",
      "redraw 0", "wait 16", "score 0 60", "redraw 0", "wait 16"};
  EXPECT_EQ(host.log, expected);
  EXPECT_EQ(s.Quota[0][gcGreen], 9);
  EXPECT_EQ(s.Quota[0][gcRed], 9);
  EXPECT_EQ(s.PendingGarbage[1], 2);
  EXPECT_EQ(CountMarked(s.Board[0]), 0);
}

TEST(Resolve, DiamondPlaysItsSoundBeforeTheShrink) {
  testing::FakeHost host;
  GameState& s = host.game.State();
  s.Board[0] = ParseWell({".. .. .. d0 .. .. .. ..", ".. .. .. b4 .. .. .. .."});
  host.ClearLog();
  host.rules.ResolveMatches(0);
  ASSERT_FALSE(host.log.empty());
  EXPECT_EQ(host.log.front(), "sound diamond");
  host.sound = false;
  s.Board[0] = ParseWell({".. .. .. d0 .. .. .. ..", ".. .. .. b4 .. .. .. .."});
  host.ClearLog();
  host.rules.ResolveMatches(0);
  EXPECT_TRUE(host.Calls("sound").empty()) << "Sound unchecked keeps the effect silent";
}

}  // namespace
}  // namespace glintrow
