#include "board.h"

#include <algorithm>

namespace glintrow {

namespace {

bool InWell(int col, int row) { return col >= 0 && col < BoardCols && row >= 0 && row < BoardRows; }

// Free for the pair's moves and rotations: inside the well and empty. A cell
// outside the well counts as occupied, so no test can let a gem leave it.
bool FreeCell(const TBoard& board, int col, int row) {
  return InWell(col, row) && !board(col, row).Occupied();
}

bool Solid(const TCell& cell) { return cell.Occupied() && !cell.Falling; }

struct Pos {
  int col;
  int row;
};

// Cells of one well: the finder's lists and the flood-fill queue never hold more.
constexpr int kCellCount = BoardCols * BoardRows;

}  // namespace

// ---- Match resolution -------------------------------------------------------

MatchResult FindMatches(TBoard& board) {
  MatchResult result;

  // One sweep gathers the special gems in sweep order (row by row, left to right);
  // the passes below change colours and flags but never kinds, so the lists stay
  // true. The same sweep clears the Visited flags: a wheel's fill must start from
  // clean flags, or flags left by an earlier call would keep a due clear from
  // happening.
  std::array<Pos, kCellCount> ice, drips, diamonds, wheels;  // filled before use
  int iceCount = 0, dripCount = 0, diamondCount = 0, wheelCount = 0;
  for (int row = 0; row < BoardRows; ++row) {
    for (int col = 0; col < BoardCols; ++col) {
      TCell& cell = board(col, row);
      cell.Visited = false;
      switch (cell.Kind) {
        case gkIceVert:
        case gkIceHorz:
        case gkIceAll: ice[iceCount++] = {col, row}; break;
        case gkDrip: drips[dripCount++] = {col, row}; break;
        case gkDiamond: diamonds[diamondCount++] = {col, row}; break;
        case gkWheel: wheels[wheelCount++] = {col, row}; break;
        default: break;
      }
    }
  }

  // Ice.
  for (int i = 0; i < iceCount; ++i) {
    const auto [col, row] = ice[i];
    const int kind = board(col, row).Kind;
    if (kind == gkIceVert || kind == gkIceAll) {
      for (int r = row; r < BoardRows; ++r)
        if (Solid(board(col, r))) board(col, r).Marked = true;
    }
    if (kind == gkIceHorz || kind == gkIceAll) {
      for (int c = 0; c < BoardCols; ++c)
        if (Solid(board(c, row))) board(c, row).Marked = true;
    }
    result.fired = true;
  }

  // Drips paint with their colour as it stands when their turn comes.
  for (int i = 0; i < dripCount; ++i) {
    const auto [col, row] = drips[i];
    TCell& drip = board(col, row);
    drip.Marked = true;
    if (col > 0 && Solid(board(col - 1, row))) board(col - 1, row).Color = drip.Color;
    if (col < BoardCols - 1 && Solid(board(col + 1, row))) board(col + 1, row).Color = drip.Color;
    if (row < BoardRows - 1 && Solid(board(col, row + 1))) board(col, row + 1).Color = drip.Color;
    result.fired = true;
  }

  // Diamonds.
  if (diamondCount > 0) {
    result.fired = true;
    result.diamondFired = true;
  }
  for (int i = 0; i < diamondCount; ++i) {
    const auto [col, row] = diamonds[i];
    board(col, row).Marked = true;
    if (row >= BoardRows - 1) continue;
    // The colour under the diamond, whatever the cell holds (an empty cell
    // included: only the computer's trials can leave a diamond over a gap).
    const TGemColor target = board(col, row + 1).Color;
    for (auto& column : board.cells)
      for (auto& cell : column)
        if (Solid(cell) && cell.Color == target) cell.Marked = true;
  }

  // Wheels: a breadth-first fill over plain gems and wheels of one colour.
  std::array<Pos, kCellCount + 1> queue;
  for (int i = 0; i < wheelCount; ++i) {
    int head = 0;
    int tail = 0;
    queue[tail++] = wheels[i];
    auto visit = [&](const TCell& from, int col, int row) {
      TCell& to = board(col, row);
      if (to.Visited) return;
      const bool joins = (to.Kind == gkBlock && !to.Falling) || to.Kind == gkWheel;
      if (!joins || to.Color != from.Color) return;
      to.Marked = true;
      to.Visited = true;
      queue[tail++] = {col, row};
      result.fired = true;
    };
    while (head < tail) {
      const auto [col, row] = queue[head];
      const TCell& from = board(col, row);
      if (row > 0) visit(from, col, row - 1);
      if (row < BoardRows - 1) visit(from, col, row + 1);
      if (col > 0) visit(from, col - 1, row);
      if (col < BoardCols - 1) visit(from, col + 1, row);
      ++head;
    }
  }

  return result;
}

void RemoveMarked(TBoard& board) {
  for (auto& column : board.cells)
    for (auto& cell : column)
      if (cell.Marked) cell.Kind = gkEmpty;
}

void CollapseBoard(TBoard& board) {
  for (auto& column : board.cells) {
    // A gem in flight is lifted out first and put back afterwards: the stack
    // below may have grown into its cell.
    int flightRow = -1;
    TCell flight;
    for (int row = 0; row < BoardRows; ++row)
      if (column[row].Occupied() && column[row].Falling) {
        flightRow = row;
        flight = column[row];
        column[row].Kind = gkEmpty;
        column[row].Falling = false;
        break;
      }
    // Gathered from the bottom up and rewritten from the bottom, in place: a gem
    // only ever moves down, onto a row that has already been read.
    int write = BoardRows - 1;
    for (int row = BoardRows - 1; row >= 0; --row) {
      if (!Solid(column[row])) continue;
      if (write != row) {
        column[write].Kind = column[row].Kind;
        column[write].Color = column[row].Color;
      }
      --write;
    }
    for (int row = write; row >= 0; --row) column[row].Kind = gkEmpty;
    if (flightRow >= 0) {
      // write is the lowest free row: the nearest free cell above the stack.
      TCell& back = column[std::min(flightRow, write)];
      back.Kind = flight.Kind;
      back.Color = flight.Color;
      back.Falling = true;
    }
  }
}

void ClearCellFlags(TBoard& board) {
  for (auto& column : board.cells)
    for (auto& cell : column) {
      cell.Visited = false;
      cell.Marked = false;
    }
}

void EmptyWell(TBoard& board) {
  for (auto& column : board.cells)
    for (auto& cell : column) {
      cell.Kind = gkEmpty;
      cell.Falling = false;
      cell.Visited = false;
      cell.Marked = false;
    }
}

int CountMarked(const TBoard& board) {
  int count = 0;
  for (const auto& column : board.cells)
    for (const auto& cell : column)
      if (cell.Marked) ++count;
  return count;
}

// ---- Falling pair control -----------------------------------------------------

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
    const bool supported = below >= BoardRows || Solid(board(gem.Col, below));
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
  if (IsAnimatedKind(kind)) frame = frame == 3 ? 0 : frame + 1;
}

void AnimateBoard(TBoard& board) {
  for (int row = 0; row < BoardRows; ++row)
    for (int col = 0; col < BoardCols; ++col) StepFrame(board(col, row).Frame, board(col, row).Kind);
}

void AnimatePair(TPair& pair) {
  StepFrame(pair.Pivot.Frame, pair.Pivot.Kind);
  StepFrame(pair.Partner.Frame, pair.Partner.Kind);
}

// ---- Computer opponent ----------------------------------------------------------

const std::array<Candidate, CandidateCount>& Candidates() {
  static const auto list = [] {
    std::array<Candidate, CandidateCount> c{};
    int i = 0;
    for (int rotation = 0; rotation < 4; ++rotation) {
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
    // Stacked pairs are tried one row above the floor, as the rules have it.
    const int row = LowestEmpty(board, column, BoardRows - 2);
    if (row < 0) return;
    const TFallingGem& lower = rotation == 0 ? pair.Pivot : pair.Partner;
    const TFallingGem& upper = rotation == 0 ? pair.Partner : pair.Pivot;
    PutGem(board, column, row, lower);
    // The upper gem goes on the lower one, or, where a gem in flight holds that
    // cell, on the nearest free cell above it, as it would lock in play.
    int upperRow = row - 1;
    while (upperRow >= 0 && board(column, upperRow).Occupied()) --upperRow;
    if (upperRow >= 0) PutGem(board, column, upperRow, upper);  // no room above row 0
    return;
  }
  const int pivotCol = rotation == 1 ? column + 1 : column;
  const int partnerCol = rotation == 1 ? column : column + 1;
  const int pivotRow = LowestEmpty(board, pivotCol, BoardRows - 1);
  if (pivotRow >= 0) PutGem(board, pivotCol, pivotRow, pair.Pivot);
  const int partnerRow = LowestEmpty(board, partnerCol, BoardRows - 1);
  if (partnerRow >= 0) PutGem(board, partnerCol, partnerRow, pair.Partner);
}

void ResolveTrial(TBoard& board) {
  while (FindMatches(board).fired) {
    // As in play: should a firing mark nothing, there is nothing to clear.
    if (CountMarked(board) == 0) break;
    RemoveMarked(board);
    CollapseBoard(board);
    ClearCellFlags(board);
  }
}

int EvaluateBoard(TBoard& board) {
  int score = 0;
  for (int row = BoardRows - 1; row >= 0; --row) {
    for (int col = BoardCols - 1; col >= 0; --col) {
      const TCell& cell = board(col, row);
      if (!cell.Occupied()) continue;
      if (!cell.Falling) score += 20 * (18 - row / 2);
      auto neighbour = [&](int c, int r) {
        TCell& n = board(c, r);
        if (n.Occupied() && n.Color == cell.Color && !n.Visited) {
          score -= 10;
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
    PlaceTrial(trial, pair, candidates[i].rotation, candidates[i].column);
    ResolveTrial(trial);
    plan.scores[i] = EvaluateBoard(trial);
    if (i == 0 || plan.scores[i] <= plan.scores[best]) best = i;
  }
  plan.move = {candidates[best].rotation, candidates[best].column};
  return plan;
}

}  // namespace glintrow
