// Control of a falling pair on one well: turns, sideways moves, the fall with its
// locking, and the frame steps of the animated gems.
#pragma once

#include <array>
#include <cstdint>

#include "types.h"

namespace glintrow {

// A turn is refused, like a move, when the partner's new cell or the cell it would
// lock into (the row below, while it is between two rows) is taken.
void RotatePair(TPair& pair, const TBoard& board);
void MovePairLeft(TPair& pair, const TBoard& board);
void MovePairRight(TPair& pair, const TBoard& board);

// Where AdvancePair put the gems it locked, in the order it locked them.
struct TLockedGems {
  struct Cell {
    int Col = 0;
    int Row = 0;
  };
  int Count = 0;
  std::array<Cell, 2> Cells{};
  explicit operator bool() const { return Count > 0; }
};

// Lets both gems fall by speed pixels (at most DropSpeed) and locks the gems that
// find support into the board: into the cell above the support, or, when that is
// taken (a garbage gem in flight, a stack the gem was turned beside), the nearest
// free cell above it, so a lock never writes over a gem. A gem whose column is
// full to the top does not lock: it rests in the pair until a cell is free.
TLockedGems AdvancePair(TPair& pair, TBoard& board, int speed);

bool IsAnimatedKind(int kind);
void StepFrame(std::int32_t& frame, int kind);
void AnimateBoard(TBoard& board);
void AnimatePair(TPair& pair);

}  // namespace glintrow
