// Control of a falling pair on one well: turns, sideways moves, the fall with its
// locking, and the frame steps of the animated gems.
#pragma once

#include <array>
#include <cstdint>

#include "types.h"

namespace glintrow {

enum class TTurn {
  Turned,
  Refused,
  // Refused only because the partner would have ended up partly under the floor.
  RefusedAtFloor,
};
// Turns the partner a quarter turn about the pivot when its new cell is free.
TTurn RotatePair(TPair& pair, const TBoard& board);
void MovePairLeft(TPair& pair, const TBoard& board);
void MovePairRight(TPair& pair, const TBoard& board);

// What AdvancePair did: where it put the gems it locked, in the order it locked
// them, and how often it held a gem back instead of writing over another.
struct TLockedGems {
  struct Cell {
    int Col = 0;
    int Row = 0;
    int FromRow = 0;  // the gem's own row just before it locked
  };
  int Count = 0;
  std::array<Cell, 2> Cells{};
  // A gem whose locking cell held a garbage gem in flight waited for it to land.
  int Waited = 0;
  // A gem whose locking cell held a settled gem locked into its own row instead.
  int OwnRow = 0;
  // A gem with no free cell to lock into, neither its locking cell nor its own row,
  // rested where it was.
  int Rested = 0;
  explicit operator bool() const { return Count > 0; }
  // AdvancePair held back or moved a lock that would have written over a gem.
  bool Mended() const { return Waited + OwnRow + Rested > 0; }
};

// Lets both gems fall by speed pixels (at most DropSpeed) and locks the gems that
// find support into the cell above the support. Where that cell is taken, a lock
// would write over a gem, so instead: a garbage gem in flight there is waited for
// (it lands within a tick); a settled gem there leaves the gem to lock into its own
// row when that is free, else to rest. A gem never locks above its own row, and the
// two gems of an upright pair lock, wait or rest together: one landing.
TLockedGems AdvancePair(TPair& pair, TBoard& board, int speed);

// A tick's fall would neither move nor lock any gem of the pair: every gem still
// in the pair rests (with no free cell to lock into), or is held by its resting
// partner below, and no landed gem has room to fall. Reads the well, copies nothing.
bool PairRests(const TPair& pair, const TBoard& board);

bool IsAnimatedKind(int kind);
void StepFrame(std::int32_t& frame, int kind);
void AnimateBoard(TBoard& board);
void AnimatePair(TPair& pair);

}  // namespace glintrow
