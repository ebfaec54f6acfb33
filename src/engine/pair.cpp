#include "pair.h"

#include <algorithm>

namespace glintrow {

namespace {

bool InWell(int col, int row) { return col >= 0 && col < BoardCols && row >= 0 && row < BoardRows; }

// Free for the pair's moves and rotations: inside the well and empty. A cell
// outside the well counts as occupied, so no test can let a gem leave it.
bool FreeCell(const TBoard& board, int col, int row) {
  return InWell(col, row) && !board(col, row).Occupied();
}

}  // namespace

void RotatePair(TPair& pair, const TBoard& board) {
  if (pair.BothLanded()) return;
  const TFallingGem& pivot = pair.Pivot;
  TFallingGem& partner = pair.Partner;
  const int pc = pivot.Col;
  const int bc = partner.Col;
  const int pr = pivot.Row();
  const int br = partner.Row();

  // Once the pivot is locked, a partner turned into the pivot's column at or
  // below the pivot's height would lock into the pivot's own cell and delete it.
  auto allowed = [&](int col, int y) {
    return !(pivot.Landed && col == pc && y > pivot.Y - CellSize);
  };
  // A gem locks into the row below its recorded one, so a partner turned below a
  // pivot that already rests on the floor would end up under the floor.
  auto insideWell = [](int y) { return y / CellSize + 1 < BoardRows; };
  // While the partner is between two rows it locks into the lower one, which must
  // be free as well, as it must for a sideways move.
  auto lockCellFree = [&](int col, int y) {
    return y % CellSize == 0 || FreeCell(board, col, y / CellSize + 1);
  };
  auto tryMove = [&](bool applies, int testCol, int testRow, int newCol, int newY) {
    if (!applies || !FreeCell(board, testCol, testRow) || !allowed(newCol, newY) ||
        !insideWell(newY) || !lockCellFree(newCol, newY))
      return false;
    partner.Col = newCol;
    partner.Y = newY;
    return true;
  };

  if (tryMove(pc > bc, pc, pr + 1, bc + 1, pivot.Y + CellSize)) return;
  if (tryMove(pc < bc, pc, pr - 1, bc - 1, pivot.Y - CellSize)) return;
  if (tryMove(pr > br && bc > 0, bc - 1, pr, bc - 1, pivot.Y)) return;
  tryMove(pr < br && bc < BoardCols - 1, bc + 1, pr, bc + 1, pivot.Y);
}

namespace {

void MovePair(TPair& pair, const TBoard& board, int delta) {
  TFallingGem& pivot = pair.Pivot;
  TFallingGem& partner = pair.Partner;
  if (pivot.Landed || partner.Landed) return;
  const int edge = delta < 0 ? 0 : BoardCols - 1;
  if (pivot.Col == edge || partner.Col == edge) return;
  if (!FreeCell(board, pivot.Col + delta, pivot.Row() + 1)) return;
  if (!FreeCell(board, partner.Col + delta, partner.Row() + 1)) return;
  pivot.Col += delta;
  partner.Col += delta;
}

}  // namespace

void MovePairLeft(TPair& pair, const TBoard& board) { MovePair(pair, board, -1); }
void MovePairRight(TPair& pair, const TBoard& board) { MovePair(pair, board, +1); }

TLockedGems AdvancePair(TPair& pair, TBoard& board, int speed) {
  // The landing test looks one row ahead, so no gem may fall further than a row.
  speed = std::min(speed, DropSpeed);
  TLockedGems locked;
  auto advance = [&](TFallingGem& gem) {
    const int below = gem.Row() + 2;
    const bool supported = below >= BoardRows || board(gem.Col, below).Solid();
    if (!supported) {
      gem.Y += speed;
      return;
    }
    if (gem.Landed) return;
    // The cell above the support, or the nearest free one above it when a gem in
    // flight or a gem the pair was turned beside already holds it.
    int row = std::min(below - 1, BoardRows - 1);
    while (row >= 0 && board(gem.Col, row).Occupied()) --row;
    // A column full to the top (a garbage gem in flight took the last cell): the
    // gem stays in the pair, resting, until a clear or the full well's test decides.
    if (row < 0) return;
    gem.Landed = true;
    TCell& cell = board(gem.Col, row);
    cell.Kind = gem.Kind;
    cell.Color = gem.Color;
    cell.Frame = gem.Frame;
    cell.Falling = false;
    locked.Cells[locked.Count++] = {gem.Col, row};
  };
  if (pair.Pivot.Y > pair.Partner.Y) {
    advance(pair.Pivot);
    advance(pair.Partner);
  } else {
    advance(pair.Partner);
    advance(pair.Pivot);
  }
  return locked;
}

bool IsAnimatedKind(int kind) {
  return kind == gkWheel || kind == gkDiamond || kind == gkIceVert || kind == gkIceHorz ||
         kind == gkIceAll;
}

void StepFrame(std::int32_t& frame, int kind) {
  if (IsAnimatedKind(kind)) frame = frame == AnimationFrames - 1 ? 0 : frame + 1;
}

void AnimateBoard(TBoard& board) {
  for (int row = 0; row < BoardRows; ++row)
    for (int col = 0; col < BoardCols; ++col) StepFrame(board(col, row).Frame, board(col, row).Kind);
}

void AnimatePair(TPair& pair) {
  StepFrame(pair.Pivot.Frame, pair.Pivot.Kind);
  StepFrame(pair.Partner.Frame, pair.Partner.Kind);
}

}  // namespace glintrow
