#include "match.h"

#include <algorithm>
#include <array>

namespace glintrow {

namespace {

struct Pos {
  int col;
  int row;
};

// Cells of one well: the finder's lists and the flood-fill queue never hold more.
constexpr int kCellCount = BoardCols * BoardRows;

// The special gems of a well in sweep order (row by row, left to right).
struct SpecialGems {
  std::array<Pos, kCellCount> ice, drips, diamonds, wheels;  // filled before use
  int iceCount = 0, dripCount = 0, diamondCount = 0, wheelCount = 0;
};

// One sweep gathers the special gems; the passes change colours and flags but never
// kinds, so the lists stay true. The same sweep clears the Visited flags: a wheel's
// fill must start from clean flags, or flags left by an earlier call would keep a
// due clear from happening.
void GatherSpecialGems(TBoard& board, SpecialGems& gems) {
  for (int row = 0; row < BoardRows; ++row) {
    for (int col = 0; col < BoardCols; ++col) {
      TCell& cell = board(col, row);
      cell.Visited = false;
      switch (cell.Kind) {
        case gkIceVert:
        case gkIceHorz:
        case gkIceAll: gems.ice[gems.iceCount++] = {col, row}; break;
        case gkDrip: gems.drips[gems.dripCount++] = {col, row}; break;
        case gkDiamond: gems.diamonds[gems.diamondCount++] = {col, row}; break;
        case gkWheel: gems.wheels[gems.wheelCount++] = {col, row}; break;
        default: break;
      }
    }
  }
}

// Vertical ice clears its column from its row down, horizontal ice its row, cross
// ice both.
void MarkIce(TBoard& board, Pos at) {
  const auto [col, row] = at;
  const int kind = board(col, row).Kind;
  if (kind == gkIceVert || kind == gkIceAll) {
    for (int r = row; r < BoardRows; ++r)
      if (board(col, r).Solid()) board(col, r).Marked = true;
  }
  if (kind == gkIceHorz || kind == gkIceAll) {
    for (int c = 0; c < BoardCols; ++c)
      if (board(c, row).Solid()) board(c, row).Marked = true;
  }
}

// A drip clears itself and paints the gems beside and below it with its colour as
// it stands when its turn comes.
void MarkDrip(TBoard& board, Pos at) {
  const auto [col, row] = at;
  TCell& drip = board(col, row);
  drip.Marked = true;
  if (col > 0 && board(col - 1, row).Solid()) board(col - 1, row).Color = drip.Color;
  if (col < BoardCols - 1 && board(col + 1, row).Solid()) board(col + 1, row).Color = drip.Color;
  if (row < BoardRows - 1 && board(col, row + 1).Solid()) board(col, row + 1).Color = drip.Color;
}

// A diamond clears itself and every gem of the colour under it.
void MarkDiamond(TBoard& board, Pos at) {
  const auto [col, row] = at;
  board(col, row).Marked = true;
  if (row >= BoardRows - 1) return;
  // The colour under the diamond, whatever the cell holds (an empty cell included:
  // only the computer's trials can leave a diamond over a gap).
  const TGemColor target = board(col, row + 1).Color;
  for (auto& column : board.Cells)
    for (auto& cell : column)
      if (cell.Solid() && cell.Color == target) cell.Marked = true;
}

// A wheel clears the plain gems and wheels of its colour joined to it: a
// breadth-first fill. Returns whether it took any.
bool MarkWheel(TBoard& board, Pos at) {
  std::array<Pos, kCellCount + 1> queue;
  bool took = false;
  int head = 0;
  int tail = 0;
  queue[tail++] = at;
  auto visit = [&](const TCell& from, int col, int row) {
    TCell& to = board(col, row);
    if (to.Visited) return;
    const bool joins = (to.Kind == gkBlock && !to.Falling) || to.Kind == gkWheel;
    if (!joins || to.Color != from.Color) return;
    to.Marked = true;
    to.Visited = true;
    queue[tail++] = {col, row};
    took = true;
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
  return took;
}

}  // namespace

MatchResult FindMatches(TBoard& board) {
  SpecialGems gems;
  GatherSpecialGems(board, gems);
  MatchResult result;
  for (int i = 0; i < gems.iceCount; ++i) MarkIce(board, gems.ice[i]);
  for (int i = 0; i < gems.dripCount; ++i) MarkDrip(board, gems.drips[i]);
  for (int i = 0; i < gems.diamondCount; ++i) MarkDiamond(board, gems.diamonds[i]);
  result.DiamondFired = gems.diamondCount > 0;
  result.Fired = gems.iceCount > 0 || gems.dripCount > 0 || result.DiamondFired;
  for (int i = 0; i < gems.wheelCount; ++i)
    if (MarkWheel(board, gems.wheels[i])) result.Fired = true;
  return result;
}

void RemoveMarked(TBoard& board) {
  for (auto& column : board.Cells)
    for (auto& cell : column)
      if (cell.Marked) cell.Kind = gkEmpty;
}

void CollapseBoard(TBoard& board) {
  for (auto& column : board.Cells) {
    // Gathered from the bottom up and rewritten from the bottom, in place: a gem
    // only ever moves down, onto a row that has already been read. A garbage gem in
    // flight is not gathered and its cell is rewritten like any other; its Falling
    // flag stays, and the garbage step puts the gem back.
    int write = BoardRows - 1;
    for (int row = BoardRows - 1; row >= 0; --row) {
      if (!column[row].Solid()) continue;
      if (write != row) {
        column[write].Kind = column[row].Kind;
        column[write].Color = column[row].Color;
      }
      --write;
    }
    for (int row = write; row >= 0; --row) column[row].Kind = gkEmpty;
  }
}

void ClearCellFlags(TBoard& board) {
  for (auto& column : board.Cells)
    for (auto& cell : column) {
      cell.Visited = false;
      cell.Marked = false;
    }
}

void EmptyWell(TBoard& board) {
  for (auto& column : board.Cells)
    for (auto& cell : column) {
      cell.Kind = gkEmpty;
      cell.Falling = false;
      cell.Visited = false;
      cell.Marked = false;
    }
}

int CountMarked(const TBoard& board) {
  int count = 0;
  for (const auto& column : board.Cells)
    for (const auto& cell : column)
      if (cell.Marked) ++count;
  return count;
}

}  // namespace glintrow
