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

TTurn RotatePair(TPair& pair, const TBoard& board) {
  if (pair.BothLanded()) return TTurn::Refused;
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
  // A partner turned below a pivot that rests on the floor would reach under it.
  auto insideWell = [](int y) { return y / CellSize + 1 < BoardRows; };
  bool atFloor = false;
  auto tryMove = [&](bool applies, int testCol, int testRow, int newCol, int newY) {
    if (!applies || !FreeCell(board, testCol, testRow) || !allowed(newCol, newY)) return false;
    if (!insideWell(newY)) {
      atFloor = true;
      return false;
    }
    partner.Col = newCol;
    partner.Y = newY;
    return true;
  };

  if (tryMove(pc > bc, pc, pr + 1, bc + 1, pivot.Y + CellSize) ||
      tryMove(pc < bc, pc, pr - 1, bc - 1, pivot.Y - CellSize) ||
      tryMove(pr > br && bc > 0, bc - 1, pr, bc - 1, pivot.Y) ||
      tryMove(pr < br && bc < BoardCols - 1, bc + 1, pr, bc + 1, pivot.Y))
    return TTurn::Turned;
  return atFloor ? TTurn::RefusedAtFloor : TTurn::Refused;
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

namespace {

enum class Landing { Falls, Locks, Waits, Rests, Done };

struct LandingPlace {
  Landing landing = Landing::Falls;
  int row = 0;
  bool ownRow = false;  // locks into its own row, not the cell below it
};

// Where a gem of a falling pair goes this tick, read off the well as it stands.
LandingPlace PlaceOf(const TFallingGem& gem, const TBoard& board) {
  const int below = gem.Row() + 2;
  const bool supported = below >= BoardRows || board(gem.Col, below).Solid();
  if (!supported) return {Landing::Falls};
  if (gem.Landed) return {Landing::Done};
  const int lockRow = std::min(below - 1, BoardRows - 1);
  const TCell& lockCell = board(gem.Col, lockRow);
  // A garbage gem in flight (or the cell it is to come back to after a collapse)
  // lands within a tick: writing over it would lose it.
  if (lockCell.Falling) return {Landing::Waits};
  if (!lockCell.Occupied()) return {Landing::Locks, lockRow};
  // A settled gem came under the falling one (a garbage gem landed there): the
  // falling gem stays in its own row, never above it.
  const int ownRow = lockRow - 1;
  if (ownRow < 0) return {Landing::Rests};
  const TCell& own = board(gem.Col, ownRow);
  if (own.Falling) return {Landing::Waits};
  if (own.Occupied()) return {Landing::Rests};
  return {Landing::Locks, ownRow, true};
}

// One tick's fall. With together set, an upright pair whose gems would not all lock
// waits as a whole.
TLockedGems Advance(TPair& pair, TBoard& board, int speed, bool together) {
  TLockedGems result;
  // The lower gem first (of a level pair, the partner): its lock can support the other.
  const bool pivotFirst = pair.Pivot.Y > pair.Partner.Y;
  TFallingGem& first = pivotFirst ? pair.Pivot : pair.Partner;
  TFallingGem& second = pivotFirst ? pair.Partner : pair.Pivot;
  // Two unlanded gems in one column stand one on the other: what holds the lower
  // one back holds the upper one too, so the pair lands as one.
  const bool upright = together && !first.Landed && !second.Landed && first.Col == second.Col;

  auto advance = [&](TFallingGem& gem) -> Landing {
    const LandingPlace place = PlaceOf(gem, board);
    switch (place.landing) {
      case Landing::Falls:
        gem.Y += speed;
        break;
      case Landing::Locks: {
        if (place.ownRow) ++result.OwnRow;
        result.Cells[result.Count++] = {gem.Col, place.row, gem.Row()};
        gem.Landed = true;
        TCell& cell = board(gem.Col, place.row);
        cell.Kind = gem.Kind;
        cell.Color = gem.Color;
        cell.Frame = gem.Frame;
        cell.Falling = false;
        break;
      }
      case Landing::Waits:
        ++result.Waited;
        break;
      case Landing::Rests:
        ++result.Rested;
        break;
      case Landing::Done:
        break;
    }
    return place.landing;
  };
  if (upright && PlaceOf(first, board).landing == Landing::Locks) {
    // Tried on a copy first: should the upper gem then have to wait or rest, the
    // lower one does not lock either.
    TBoard trialBoard = board;
    TPair trialPair = pair;
    const TLockedGems trial = Advance(trialPair, trialBoard, speed, false);
    if (trial.Count == 1 && (trial.Waited + trial.Rested) > 0) {
      result.Waited = trial.Waited;
      result.Rested = trial.Rested;
      return result;
    }
  }
  const Landing lower = advance(first);
  if (upright && (lower == Landing::Waits || lower == Landing::Rests)) return result;
  advance(second);
  return result;
}

}  // namespace

TLockedGems AdvancePair(TPair& pair, TBoard& board, int speed) {
  // The landing test looks one row ahead, so no gem may fall further than a row.
  return Advance(pair, board, std::min(speed, DropSpeed), true);
}

bool PairRests(const TPair& pair, const TBoard& board) {
  const bool pivotFirst = pair.Pivot.Y > pair.Partner.Y;
  const TFallingGem& first = pivotFirst ? pair.Pivot : pair.Partner;
  const TFallingGem& second = pivotFirst ? pair.Partner : pair.Pivot;
  if (first.Landed && second.Landed) return false;
  const bool upright = !first.Landed && !second.Landed && first.Col == second.Col;
  // A resting lower gem holds the upper one of an upright pair where it is.
  if (upright) return PlaceOf(first, board).landing == Landing::Rests;
  for (const TFallingGem* gem : {&first, &second}) {
    const Landing landing = PlaceOf(*gem, board).landing;
    if (gem->Landed ? landing == Landing::Falls : landing != Landing::Rests) return false;
  }
  return true;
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
