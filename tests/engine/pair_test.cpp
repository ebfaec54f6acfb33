// Moving, turning, dropping and landing the falling pair.
#include <gtest/gtest.h>

#include "engine/pair.h"
#include "engine/text.h"
#include "support/fake_host.h"

namespace glintrow {
namespace {

using testing::Show;

// Builds an upright pair with the partner one cell above the pivot. The defaults put the pivot at
// the start of row 1 and the partner at Y 0. Landed is left unset in both gems, so tests that need
// a locked gem set it themselves. Green and red differ so that "b0" and "b1" tell the two gems
// apart once they are in the well.
TPair NewPair(int col = SpawnCol, int pivotY = CellSize, int partnerKind = gkBlock) {
  TPair pair;
  pair.Pivot = {.Col = col, .Y = pivotY, .Kind = gkBlock, .Color = gcGreen};
  pair.Partner = {.Col = col, .Y = pivotY - CellSize, .Kind = static_cast<std::uint8_t>(partnerKind), .Color = gcRed};
  return pair;
}

// Partner position relative to the pivot: column offset and Y offset.
std::pair<int, int> Offset(const TPair& pair) {
  // Y grows downwards and is not counted in rows, so a partner directly above gives {0, -CellSize}
  // and one directly below gives {0, CellSize}.
  return {pair.Partner.Col - pair.Pivot.Col, pair.Partner.Y - pair.Pivot.Y};
}

TEST(Rotate, TurnsAnticlockwiseThroughAllFourPlaces) {
  TBoard board;
  TPair pair = NewPair();
  // The start, partner above, is left out of the list: the turns go left, below, right and back to
  // above, so the fourth one closes the circle.
  const std::vector<std::pair<int, int>> expected = {
      {-1, 0}, {0, CellSize}, {1, 0}, {0, -CellSize}};
  for (const auto& place : expected) {
    RotatePair(pair, board);
    EXPECT_EQ(Offset(pair), place);
    EXPECT_EQ(pair.Pivot.Col, SpawnCol) << "the pivot never moves";
  }
}

// These are the two upright positions whose next place lies outside the well: above turns to the
// left, which is column -1 from column 0, and below turns to the right, which is column 8 from
// column 7. The pair is not shifted sideways to make room, so its offset has to stay as it was.
TEST(Rotate, RefusedAtTheWallsWithoutKick) {
  TBoard board;
  TPair above = NewPair(0);
  RotatePair(above, board);
  EXPECT_EQ(Offset(above), std::make_pair(0, -CellSize)) << "partner above in column 0";

  TPair below = NewPair(7);
  below.Partner.Y = below.Pivot.Y + CellSize;
  RotatePair(below, board);
  EXPECT_EQ(Offset(below), std::make_pair(0, CellSize)) << "partner below in column 7";
}

TEST(Rotate, TestsOnlyTheOneCellOfTheNewPlace) {
  TBoard board = ParseWell({".. .. .. .. .. .. .. .."});
  // With the pivot at the start of row 5 the partner sits in row 4, so the turn to the left ends
  // in row 5 of the next column. That is the cell blocked first; the cell in row 4, which the
  // partner would sweep past, is blocked afterwards and must not matter.
  TPair pair = NewPair(SpawnCol, 5 * CellSize);
  board(SpawnCol - 1, 5).Kind = gkBlock;  // the cell left of the pivot
  RotatePair(pair, board);
  EXPECT_EQ(Offset(pair), std::make_pair(0, -CellSize)) << "blocked: nothing changes";
  board(SpawnCol - 1, 5).Kind = gkEmpty;
  board(SpawnCol - 1, 4).Kind = gkBlock;  // beside the partner: not looked at
  RotatePair(pair, board);
  EXPECT_EQ(Offset(pair), std::make_pair(-1, 0));
}

// Turning is laxer than moving sideways: one landed gem does not stop a turn, whereas the "one gem
// landed" case of the Move test shows that it stops a move.
TEST(Rotate, RefusedWhenBothLandedButNotWhenOneHas) {
  TBoard board;
  TPair pair = NewPair();
  pair.Pivot.Landed = pair.Partner.Landed = true;
  RotatePair(pair, board);
  EXPECT_EQ(Offset(pair), std::make_pair(0, -CellSize));
  pair.Pivot.Landed = false;
  RotatePair(pair, board);
  EXPECT_EQ(Offset(pair), std::make_pair(-1, 0));
}

TEST(Rotate, NeverTurnsThePartnerIntoTheLockedPivotsCell) {
  // Pivot locked in row 17 (recorded row 16); the partner, left of it and lower,
  // would otherwise move into the pivot's column at the pivot's height.
  TBoard board;
  TPair pair;
  // Landed is set and the same gem is written to row 17 below, which is the state a lock leaves
  // behind: the recorded Y still says row 16 while the gem occupies the row under it.
  pair.Pivot = {.Col = 3, .Y = 16 * CellSize + 4, .Kind = gkBlock, .Color = gcBlue, .Landed = true};
  board(3, 17) = {.Kind = gkBlock, .Color = gcBlue};
  pair.Partner = {.Col = 2, .Y = 16 * CellSize + 10, .Kind = gkBlock, .Color = gcRed};
  RotatePair(pair, board);
  EXPECT_EQ(pair.Partner.Col, 2);
  EXPECT_EQ(pair.Partner.Y, 16 * CellSize + 10);
}

// A turn tests only the partner's new cell. Between two rows, the partner may then
// reach into a gem below it (settled, or a garbage gem passing): the turn is made,
// and the partner locks into its own row rather than over that gem.
TEST(Rotate, ATurnIntoAGemsLowerRowIsMadeAndLosesNothing) {
  struct Case {
    const char* name;
    std::vector<std::string> well;  // the bottom rows
    TPair pair;
  };
  // Five units into row 9, so each gem straddles two rows. In the first case the stack's top is in
  // row 10: the partner turns into column 3 at row 9, which is free, although its lower edge
  // already reaches into row 10.
  const int y = 9 * CellSize + 5;
  const std::vector<Case> cases = {
      {"partner turned beside a taller stack (above to left)",
       {".. .. .. b5 .. .. .. ..", ".. .. .. b1 .. .. .. ..", ".. .. .. b2 .. .. .. ..",
        ".. .. .. b1 .. .. .. ..", ".. .. .. b2 .. .. .. ..", ".. .. .. b1 .. .. .. ..",
        ".. .. .. b2 .. .. .. ..", ".. .. .. b1 .. .. .. .."},
       {{.Col = 4, .Y = y, .Kind = gkBlock, .Color = gcGreen}, {.Col = 4, .Y = y - CellSize, .Kind = gkBlock, .Color = gcRed}}},
      {"partner turned under a pivot about to lock (left to below)",
       {".. .. .. .. b5 .. .. ..", ".. .. .. .. b1 .. .. ..", ".. .. .. .. b2 .. .. ..",
        ".. .. .. .. b1 .. .. ..", ".. .. .. .. b2 .. .. ..", ".. .. .. .. b1 .. .. ..",
        ".. .. .. .. b2 .. .. .."},
       {{.Col = 4, .Y = y, .Kind = gkBlock, .Color = gcGreen}, {.Col = 3, .Y = y, .Kind = gkBlock, .Color = gcRed}}},
      {"partner turned beside a garbage gem passing its lower row",
       {".. .. .. f5 .. .. .. ..", ".. .. .. .. .. .. .. ..", ".. .. .. b1 .. .. .. .."},
       {{.Col = 4, .Y = 14 * CellSize + 5, .Kind = gkBlock, .Color = gcGreen},
        {.Col = 4, .Y = 13 * CellSize + 5, .Kind = gkBlock, .Color = gcRed}}},
  };
  for (const Case& c : cases) {
    // The strings fill the well from the floor up, so the last one is row 17. Eight strings
    // therefore put the top of the stack in row 10, and seven put it in row 11.
    TBoard board = ParseWell(c.well);
    const TBoard start = board;
    TPair pair = c.pair;
    EXPECT_EQ(RotatePair(pair, board), TTurn::Turned) << c.name;
    // Compares the whole pair, so a turn that reports success without moving the partner fails
    // here.
    EXPECT_NE(pair, c.pair) << c.name;
    // At one unit a tick the 18 rows of 24 take at most 432 ticks, so 1000 is ample. The bound
    // keeps a pair that never lands from hanging the test; its missing gems then fail the count
    // below.
    for (int i = 0; i < 1000 && !pair.BothLanded(); ++i) AdvancePair(pair, board, 1);
    // Every gem of the stack is still there, and the pair's two gems on top.
    int gems = 0;
    int startGems = 0;
    for (int col = 0; col < BoardCols; ++col)
      for (int row = 0; row < BoardRows; ++row) {
        if (start(col, row).Occupied()) {
          EXPECT_EQ(CellText(board(col, row)), CellText(start(col, row))) << c.name << Show(board);
          ++startGems;
        }
        gems += board(col, row).Occupied() ? 1 : 0;
      }
    // A gem locked over another one would leave the total short by one, including when the two
    // gems of the pair land in the same cell, which the comparison with the start board can't
    // show.
    EXPECT_EQ(gems, startGems + 2) << c.name << Show(board);
  }
}

TEST(Move, RefusedAtTheWallsOnceLandedAndBesideAGemInTheRowBelow) {
  TBoard board = ParseWell({".. .. .. b0 .. .. .. .."});
  struct Case {
    const char* name;
    TPair pair;
    int delta;
    int expectedPivotCol;
  };
  // Level pairs put one gem at each side, so the walls are tested with the pivot leading to the
  // left and the partner leading to the right.
  TPair level = NewPair();
  level.Partner = {.Col = SpawnCol + 1, .Y = CellSize, .Kind = gkBlock, .Color = 0};
  TPair levelAtLeft = level;
  levelAtLeft.Pivot.Col = 0;
  levelAtLeft.Partner.Col = 1;
  TPair levelAtRight = level;
  levelAtRight.Pivot.Col = 6;
  levelAtRight.Partner.Col = 7;
  // A gem exactly level with row 16 may not move beside the stack top in row 17.
  TPair exact = NewPair(SpawnCol, 16 * CellSize);
  // Y 361 is one unit into row 15, so the gem covers rows 15 and 16, both free in column 3. At Y
  // 384 it counts as row 16 and the row below it, 17, is looked at as well; that is where the b0
  // stands.
  TPair straddling = NewPair(SpawnCol, 15 * CellSize + 1);
  TPair landed = NewPair();
  landed.Partner.Landed = true;
  const std::vector<Case> cases = {
      {"free move left", NewPair(), -1, SpawnCol - 1},
      {"free move right", NewPair(), +1, SpawnCol + 1},
      {"level pair at the left wall", levelAtLeft, -1, 0},
      {"level pair at the right wall", levelAtRight, +1, 6},
      {"exactly level with a row", exact, -1, SpawnCol},
      {"straddling the two rows above the stack", straddling, -1, SpawnCol - 1},
      {"one gem landed", landed, -1, SpawnCol},
  };
  for (const Case& c : cases) {
    TPair pair = c.pair;
    if (c.delta < 0) MovePairLeft(pair, board);
    else MovePairRight(pair, board);
    EXPECT_EQ(pair.Pivot.Col, c.expectedPivotCol) << c.name;
    // Both gems move or neither does; a wall or a gem in the way of one of them must not pull the
    // pair apart.
    EXPECT_EQ(pair.Partner.Col - pair.Pivot.Col, c.pair.Partner.Col - c.pair.Pivot.Col) << c.name;
  }
}

// A falling gem's row is Y / CellSize, and it locks one row further down. Y 384 to 407 all give
// row 16 and so lock in row 17, the floor. Y 383 is still row 15, whose locking cell, row 16, has
// nothing under it, so the pair falls by the full speed to 388.
TEST(Advance, RestsOnTheFloorFromY384To407) {
  for (int y : {384, 395, 407}) {
    TBoard board;
    TPair pair = NewPair(2, y);
    pair.Partner.Col = 3;
    pair.Partner.Y = y;  // a level pair
    EXPECT_TRUE(AdvancePair(pair, board, 5));
    EXPECT_EQ(board(2, 17).Kind, gkBlock) << y;
    EXPECT_EQ(board(3, 17).Kind, gkBlock) << y;
    // The board cell and the recorded Y disagree by a row after a lock. Code that reads a landed
    // gem's Y must not take it for the row the gem occupies.
    EXPECT_EQ(pair.Pivot.Y, y) << "a locking gem keeps its recorded Y";
  }
  TBoard board;
  TPair pair = NewPair(2, 383);
  pair.Partner.Col = 3;
  pair.Partner.Y = 383;
  EXPECT_FALSE(AdvancePair(pair, board, 5));
  EXPECT_EQ(pair.Pivot.Y, 388);
}

TEST(Advance, VerticalPairLocksBothGemsInOneTick) {
  TBoard board = ParseWell({".. .. .. .. b5 .. .. .."});
  // Y 362 is row 15, so the pivot locks in row 16 on top of the b5, and the partner, recorded in
  // row 14, locks in row 15 directly above it.
  TPair pair = NewPair(SpawnCol, 15 * CellSize + 2);
  EXPECT_TRUE(AdvancePair(pair, board, 1));
  EXPECT_TRUE(pair.Pivot.Landed);
  EXPECT_TRUE(pair.Partner.Landed);
  EXPECT_EQ(WellRows(board)[15], ".. .. .. .. b1 .. .. ..");
  EXPECT_EQ(WellRows(board)[16], ".. .. .. .. b0 .. .. ..");
}

TEST(Advance, GarbageInFlightDoesNotSupport) {
  TBoard board = ParseWell({".. .. .. .. f2 .. .. ..", ".. .. .. .. .. .. .. .."});
  // The pivot is in row 14, its locking cell is row 15 and the cell that would support it, row 16,
  // holds the gem in flight. A settled gem there would lock the pair; this one lets it fall by 3.
  TPair pair = NewPair(SpawnCol, 14 * CellSize);
  EXPECT_FALSE(AdvancePair(pair, board, 3));
  EXPECT_EQ(pair.Pivot.Y, 14 * CellSize + 3);
}

TEST(Advance, FallNeverPassesThroughGemsWhateverTheSpeed) {
  TBoard board = ParseWell({".. .. .. .. b5 .. .. .."});
  TPair pair = NewPair(SpawnCol, CellSize);
  // A speed of 40 is more than the 24 of a row, so a tick can carry a gem beyond the position
  // where it would normally lock. The pair must still end in rows 16 and 15, directly on the b5 in
  // row 17.
  for (int i = 0; i < 40 && !pair.BothLanded(); ++i) AdvancePair(pair, board, 40);
  EXPECT_EQ(WellRows(board)[16], ".. .. .. .. b0 .. .. ..") << Show(board);
  EXPECT_EQ(WellRows(board)[15], ".. .. .. .. b1 .. .. ..") << Show(board);
}

TEST(Advance, NoGemIsTurnedBelowTheFloor) {
  // A falling pivot in row 16 already rests on the floor: turning its partner
  // below it would put the partner under the floor, so the turn is refused.
  TBoard board;
  TPair pair;
  pair.Pivot = {.Col = 3, .Y = 16 * CellSize + 6, .Kind = gkBlock, .Color = gcBlue};
  // The partner is on the left, so its next place is below the pivot, at Y 414. That is row 17,
  // and the cell it would lock into from there is row 18, which the well doesn't have.
  pair.Partner = {.Col = 2, .Y = 16 * CellSize + 6, .Kind = gkWheel, .Color = gcRed};
  RotatePair(pair, board);
  EXPECT_EQ(pair.Partner.Col, 2);
  AdvancePair(pair, board, 1);
  EXPECT_TRUE(pair.BothLanded());
  EXPECT_EQ(WellRows(board)[17], ".. .. w1 b2 .. .. .. ..") << Show(board);
}

// Where one gem of a falling pair goes in a tick, for a gem over the bottom rows of
// column 4 (the rest of the well empty): 'f' is a garbage gem in flight.
TEST(Advance, WhereAGemLocksWaitsOrRests) {
  struct Case {
    const char* name;
    std::vector<std::string> column;  // column 4 from row 14 down to row 17
    int y;                            // the gem's Y
    int lockedRow;                    // -1: it does not lock
    int waited, ownRow, rested;
  };
  const int y14 = 14 * CellSize;
  // For Y y14 + 30, which is 366, the gem's own row is 15, its locking cell is row 16 and its
  // support is row 17. The cases fill these cells in turn: a settled gem in the locking cell sends
  // the gem to its own row, a gem in flight in the cell it needs makes it wait, and with both
  // cells settled it rests without locking.
  const std::vector<Case> cases = {
      {"free cell above the support", {"..", "..", "..", "b1"}, y14 + 30, 16, 0, 0, 0},
      {"not supported: falls", {"..", "..", "..", "b1"}, y14 + 5, -1, 0, 0, 0},
      {"a gem in flight in the locking cell: waits", {"..", "..", "f2", "b1"}, y14 + 30, -1, 1, 0, 0},
      {"a settled gem came under it: its own row", {"..", "..", "b2", "b1"}, y14 + 30, 15, 0, 1, 0},
      {"settled under it, a gem in flight in its own row: waits", {"..", "f3", "b2", "b1"}, y14 + 30, -1, 1, 0, 0},
      {"settled under it and in its own row: rests", {"..", "b3", "b2", "b1"}, y14 + 30, -1, 0, 0, 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> rows;
    for (const std::string& cell : c.column) rows.push_back(".. .. .. .. " + cell + " .. .. ..");
    TBoard board = ParseWell(rows);
    const TBoard start = board;
    TPair pair;
    pair.Pivot = {.Col = SpawnCol, .Y = c.y, .Kind = gkBlock, .Color = gcGreen};
    // The partner is high up in an empty column and simply falls, so the counts returned for this
    // one tick concern the pivot alone.
    pair.Partner = {.Col = SpawnCol + 1, .Y = 0, .Kind = gkBlock, .Color = gcRed};
    const TLockedGems locked = AdvancePair(pair, board, 1);
    EXPECT_EQ(locked.Waited, c.waited) << c.name;
    EXPECT_EQ(locked.OwnRow, c.ownRow) << c.name;
    EXPECT_EQ(locked.Rested, c.rested) << c.name;
    EXPECT_EQ(pair.Pivot.Landed, c.lockedRow >= 0) << c.name;
    if (c.lockedRow >= 0) {
      EXPECT_EQ(CellText(board(SpawnCol, c.lockedRow)), "b0") << c.name << Show(board);
      EXPECT_GE(c.lockedRow, c.y / CellSize) << "never above its own row";
    } else {
      // Waiting and resting both hold the gem at its Y; when it is merely unsupported it moves by
      // the speed of 1.
      EXPECT_EQ(pair.Pivot.Y, c.y + (c.waited + c.rested == 0 ? 1 : 0)) << c.name;
    }
    for (int row = 0; row < BoardRows; ++row) {
      if (start(SpawnCol, row).Occupied()) {
        EXPECT_EQ(CellText(board(SpawnCol, row)), CellText(start(SpawnCol, row))) << c.name << Show(board);
      }
    }
  }
}

// An upright pair lands as one: when either gem has to wait for a garbage gem in
// flight, neither locks, and once the garbage gem has landed both lock in one tick,
// each no higher than its own row.
TEST(Advance, AnUprightPairWaitsForAGemInFlightAndLandsAsOne) {
  struct Case {
    const char* name;
    std::vector<std::string> column;  // column 4 from row 15 down
    int pivotY;
  };
  // The pivot is in row 15 and the partner in row 14. In the second case the pivot's locking cell,
  // row 16, is free and supported, but the partner's, row 15, holds the garbage gem. The pivot
  // must not lock ahead of it, or the pair would be split.
  const std::vector<Case> cases = {
      {"the gem in flight in the lower gem's locking cell", {"..", "f3", "b5"}, 15 * CellSize + 7},
      {"the gem in flight level with the lower gem", {"f3", "..", "b5"}, 15 * CellSize + 7},
  };
  for (const Case& c : cases) {
    std::vector<std::string> rows;
    for (const std::string& cell : c.column) rows.push_back(".. .. .. .. " + cell + " .. .. ..");
    TBoard board = ParseWell(rows);
    TPair pair = NewPair(SpawnCol, c.pivotY);
    const TPair before = pair;
    TLockedGems locked = AdvancePair(pair, board, 1);
    EXPECT_EQ(locked.Count, 0) << c.name;
    EXPECT_GT(locked.Waited, 0) << c.name;
    EXPECT_EQ(pair, before) << c.name << ": the pair holds still";
    // The garbage gem comes down and lands on the stack, as its own step would.
    for (int row = 15; row < 17; ++row) board(SpawnCol, row) = {};
    // The settled gem now fills the pivot's locking cell, so both gems take their own rows: the
    // pivot row 15 and the partner row 14. Without the wait, the garbage gem would have had no
    // free cell to come down into.
    board(SpawnCol, 16) = {.Kind = gkBlock, .Color = gcPink};
    locked = AdvancePair(pair, board, 1);
    ASSERT_EQ(locked.Count, 2) << c.name << Show(board);
    EXPECT_TRUE(pair.BothLanded());
    for (int i = 0; i < 2; ++i) EXPECT_GE(locked.Cells[i].Row, locked.Cells[i].FromRow) << c.name;
    EXPECT_EQ(WellRows(board)[16], ".. .. .. .. b3 .. .. ..") << c.name << Show(board);
    EXPECT_EQ(WellRows(board)[15], ".. .. .. .. b0 .. .. ..") << c.name << Show(board);
    EXPECT_EQ(WellRows(board)[14], ".. .. .. .. b1 .. .. ..") << c.name << Show(board);
  }
}

TEST(Advance, AnUprightPairOverAFullColumnRestsWhole) {
  TBoard board;
  // Row 0 is green and row 1 red, the reverse of the pair's gems in those rows, so locking the
  // pair into its own rows would change the board and fail the comparison below.
  for (int row = 0; row < BoardRows; ++row) board(SpawnCol, row) = {.Kind = gkBlock, .Color = row % 2};
  const TBoard start = board;
  TPair pair = NewPair();
  const TLockedGems locked = AdvancePair(pair, board, 1);
  EXPECT_EQ(locked.Count, 0);
  // The upright pair counts as one resting unit, hence 1 and not 2.
  EXPECT_EQ(locked.Rested, 1);
  EXPECT_EQ(pair, NewPair());
  EXPECT_EQ(board, start);
}

TEST(Frames, OnlyAnimatedKindsCountZeroToThree) {
  for (int kind = gkEmpty; kind <= gkIceAll; ++kind) {
    // Starting from 3 tests the wrap: animated kinds go back to 0, while the others keep whatever
    // frame they had.
    std::int32_t frame = 3;
    StepFrame(frame, kind);
    const bool animated = kind == gkWheel || kind == gkDiamond || kind >= gkIceVert;
    EXPECT_EQ(frame, animated ? 0 : 3) << kind;
  }
  std::int32_t frame = 1;
  StepFrame(frame, gkWheel);
  EXPECT_EQ(frame, 2);
}

TEST(Actions, ReachTheirPlayersPairAndTheRightWellIsTheComputersInSinglePlayer) {
  testing::FakeHost host;
  GameState& s = host.game.State();
  // Act changes the game's own state through s, so both pairs and both speeds are put back before
  // each case; otherwise a drop or a move would carry over into the next one.
  auto reset = [&] {
    for (int p = 0; p < 2; ++p) {
      s.CurrentPair[p] = NewPair();
      s.FallSpeed[p] = 1;
    }
  };
  using A = PairAction;
  struct Case {
    int mode;
    int player;
    PairAction action;
    TActionSource from;
    int pivotCol0, pivotCol1;
    int speed0, speed1;
    bool rotated0, rotated1;
  };
  const TActionSource player = TActionSource::Player;
  // In single player, the right well ignores a key from Player and obeys the same action from
  // Computer. In two-player mode Player reaches it too. Each row also checks the other well, so an
  // action that leaks across fails. A speed of 24 is the drop.
  const std::vector<Case> cases = {
      {gmSinglePlayer, 0, A::Left, player, 3, 4, 1, 1, false, false},
      {gmSinglePlayer, 0, A::Right, player, 5, 4, 1, 1, false, false},
      {gmSinglePlayer, 0, A::Drop, player, 4, 4, 24, 1, false, false},
      {gmSinglePlayer, 0, A::Rotate, player, 4, 4, 1, 1, true, false},
      {gmSinglePlayer, 1, A::Left, player, 4, 4, 1, 1, false, false},
      {gmSinglePlayer, 1, A::Drop, player, 4, 4, 1, 1, false, false},
      {gmSinglePlayer, 1, A::Left, TActionSource::Computer, 4, 3, 1, 1, false, false},
      {gmSinglePlayer, 1, A::Drop, TActionSource::Computer, 4, 4, 1, 24, false, false},
      {gmTwoPlayer, 1, A::Left, player, 4, 3, 1, 1, false, false},
      {gmTwoPlayer, 1, A::Right, player, 4, 5, 1, 1, false, false},
      {gmTwoPlayer, 1, A::Drop, player, 4, 4, 1, 24, false, false},
      {gmTwoPlayer, 1, A::Rotate, player, 4, 4, 1, 1, false, true},
  };
  for (const Case& c : cases) {
    reset();
    s.GameMode = c.mode;
    host.game.Act(c.player, c.action, c.from);
    const std::string what = std::to_string(c.mode) + "/" + std::to_string(c.player) + "/" +
                             std::to_string(static_cast<int>(c.action));
    EXPECT_EQ(s.CurrentPair[0].Pivot.Col, c.pivotCol0) << what;
    EXPECT_EQ(s.CurrentPair[1].Pivot.Col, c.pivotCol1) << what;
    EXPECT_EQ(s.FallSpeed[0], c.speed0) << what;
    EXPECT_EQ(s.FallSpeed[1], c.speed1) << what;
    // The pairs start upright with both gems in one column, so a single turn, which puts the
    // partner beside the pivot, is visible as two different columns.
    EXPECT_EQ(s.CurrentPair[0].Partner.Col != s.CurrentPair[0].Pivot.Col, c.rotated0) << what;
    EXPECT_EQ(s.CurrentPair[1].Partner.Col != s.CurrentPair[1].Pivot.Col, c.rotated1) << what;
  }
  reset();
  host.game.PauseKey();
  EXPECT_TRUE(host.pause);
  EXPECT_TRUE(host.Calls("stopMusic").empty()) << "the pause key leaves the music alone";
  host.game.PauseKey();
  EXPECT_FALSE(host.pause);
}

TEST(Actions, AFinishedPlayerOnlyKeepsTheDrop) {
  testing::FakeHost host;
  GameState& s = host.game.State();
  s.CurrentPair[0] = NewPair();
  s.GameOver[0] = true;
  host.game.Act(0, PairAction::Left);
  host.game.Act(0, PairAction::Rotate);
  EXPECT_EQ(s.CurrentPair[0], NewPair());
  // Drop sets the fall speed and leaves the pair where it is, and GameOver does not block it as it
  // blocks Left and Rotate.
  host.game.Act(0, PairAction::Drop);
  EXPECT_EQ(s.FallSpeed[0], DropSpeed);
}

}  // namespace
}  // namespace glintrow
