/*
 * Picks a placement for a falling pair by trying all the candidates, then carries it out as
 * presses of the player's actions. Each candidate passes through PlaceTrial, ResolveTrial and
 * EvaluateBoard, in that order, on its own copy of the well, so the real one is never written. The
 * step functions share one TOpponentSteps, whose done flags open the phases in turn: rotate, move,
 * drop. They don't look at the well, so a plan is followed as made.
 */
#include "opponent.h"

#include "match.h"

namespace glintrow {

const std::array<TOpponentMove, CandidateCount>& Candidates() {
  static const auto list = [] {
    std::array<TOpponentMove, CandidateCount> c{};
    int i = 0;
    for (int rotation = 0; rotation < 4; ++rotation) {
      // An upright pair takes one column; a level pair takes two and is named by the left one, so
      // it has one place fewer.
      const int columns = rotation % 2 == 0 ? BoardCols : BoardCols - 1;
      for (int column = 0; column < columns; ++column) c[i++] = {rotation, column};
    }
    return c;
  }();
  return list;
}

namespace {

void PutGem(TBoard& board, int col, int row, const TFallingGem& gem) {
  TCell& cell = board(col, row);
  cell.Kind = gem.Kind;
  cell.Color = gem.Color;
  cell.Frame = gem.Frame;
}

// Lowest empty row of a column from lowestRow up, or -1.
int LowestEmpty(const TBoard& board, int col, int lowestRow) {
  for (int row = lowestRow; row >= 0; --row)
    if (!board(col, row).Occupied()) return row;
  return -1;
}

}  // namespace

void PlaceTrial(TBoard& board, const TPair& pair, int rotation, int column) {
  if (rotation == 0 || rotation == 2) {
    // A stacked pair is never tried on the bottom row (in an empty column it sits
    // one row up): the computer's choices, and so its play, are tuned to this.
    const int row = LowestEmpty(board, column, BoardRows - 2);
    // With no room in the column the trial stays as it was and is scored like that.
    if (row < 0) return;
    const TFallingGem& lower = rotation == 0 ? pair.Pivot : pair.Partner;
    const TFallingGem& upper = rotation == 0 ? pair.Partner : pair.Pivot;
    PutGem(board, column, row, lower);
    // A trial works on a copy, so an upper gem put over a gem in flight loses nothing.
    if (row > 0) PutGem(board, column, row - 1, upper);  // no room above row 0
    return;
  }
  // Each gem of a level pair drops on its own, so the two may end at different heights, and a full
  // column leaves out just its own gem.
  const int pivotCol = rotation == 1 ? column + 1 : column;
  const int partnerCol = rotation == 1 ? column : column + 1;
  const int pivotRow = LowestEmpty(board, pivotCol, BoardRows - 1);
  if (pivotRow >= 0) PutGem(board, pivotCol, pivotRow, pair.Pivot);
  const int partnerRow = LowestEmpty(board, partnerCol, BoardRows - 1);
  if (partnerRow >= 0) PutGem(board, partnerCol, partnerRow, pair.Partner);
}

bool ResolveTrial(TBoard& board) {
  while (FindMatches(board).Fired) {
    if (CountMarked(board) == 0) return false;
    RemoveMarked(board);
    CollapseBoard(board);
    // The collapse moves kinds and colours but not flags: a mark left behind would delete whatever
    // gem had dropped into that cell.
    ClearCellFlags(board);
  }
  return true;
}

int EvaluateBoard(TBoard& board) {
  int score = 0;
  for (int row = BoardRows - 1; row >= 0; --row) {
    for (int col = BoardCols - 1; col >= 0; --col) {
      const TCell& cell = board(col, row);
      if (!cell.Occupied()) continue;
      // The division drops the remainder, so rows 4 and 5 cost the same. A gem in flight adds no
      // height but still counts for colour below.
      if (!cell.Falling) score += HeightWeight * (HeightBase - row / 2);
      auto neighbour = [&](int c, int r) {
        TCell& n = board(c, r);
        // Visited lets a cell earn the bonus once: three gems of one colour in a row give three
        // bonuses, not four.
        if (n.Occupied() && n.Color == cell.Color && !n.Visited) {
          score -= NeighbourBonus;
          n.Visited = true;
        }
      };
      if (col > 0) neighbour(col - 1, row);
      if (col < BoardCols - 1) neighbour(col + 1, row);
      if (row > 0) neighbour(col, row - 1);
      if (row < BoardRows - 1) neighbour(col, row + 1);
    }
  }
  return score;
}

OpponentPlan PlanOpponentMove(const TBoard& well, const TPair& pair) {
  OpponentPlan plan;
  const auto& candidates = Candidates();
  int best = 0;
  for (int i = 0; i < CandidateCount; ++i) {
    TBoard trial = well;
    PlaceTrial(trial, pair, candidates[i].Rotation, candidates[i].Column);
    if (!ResolveTrial(trial)) ++plan.EmptyFirings;
    plan.Scores[i] = EvaluateBoard(trial);
    if (i == 0 || plan.Scores[i] <= plan.Scores[best]) best = i;
  }
  plan.Move = candidates[best];
  return plan;
}

void OpponentRotateStep(TOpponentSteps& steps, const TOpponentMove& move, TPairControls& controls) {
  if (steps.RotateDone) return;
  if (steps.RotationsDone < move.Rotation) {
    controls.Press(PairAction::Rotate);
    ++steps.RotationsDone;
  }
  if (steps.RotationsDone == move.Rotation) {
    steps.RotateDone = true;
    steps.MoveDone = false;
    steps.RotationsDone = 0;
  }
}

void OpponentMoveStep(TOpponentSteps& steps, const TOpponentMove& move, TPairControls& controls) {
  if (steps.MoveDone) return;
  if (steps.CurrentColumn < move.Column) {
    controls.Press(PairAction::Right);
    ++steps.CurrentColumn;
  } else if (steps.CurrentColumn > move.Column) {
    controls.Press(PairAction::Left);
    --steps.CurrentColumn;
  }
  if (steps.CurrentColumn == move.Column) {
    steps.MoveDone = true;
    steps.DropDone = false;
  }
}

void OpponentDropStep(TOpponentSteps& steps, TPairControls& controls) {
  if (steps.DropDone) return;
  controls.Press(PairAction::Drop);
  steps.DropDone = true;
}

// A finished phase lets the next begin in the same tick. From column 3 to rotation 2, column 5:
// rotate; rotate and right; right and drop.
void FollowPlan(TOpponentSteps& steps, const TOpponentMove& move, TPairControls& controls) {
  OpponentRotateStep(steps, move, controls);
  OpponentMoveStep(steps, move, controls);
  OpponentDropStep(steps, controls);
}

}  // namespace glintrow
