// Match resolution on one well: the finder that marks what the special gems clear,
// and the sweeps that empty and settle the well afterwards.
#pragma once

#include "types.h"

namespace glintrow {

struct MatchResult {
  bool fired = false;
  bool diamondFired = false;
};

// Marks (and repaints) the cells the special gems clear, in four passes: ice, then
// drips, then diamonds, then wheels. Starts from clear Visited flags; Marked flags
// already set stay set.
MatchResult FindMatches(TBoard& board);
void RemoveMarked(TBoard& board);
// Lets the solid gems of each column fall onto the floor or the stack below them.
// A gem in flight (garbage) takes no part; it keeps its row when that is still
// free, else it goes to the nearest free cell above, so no collapse ever writes
// over it or loses it.
void CollapseBoard(TBoard& board);
void ClearCellFlags(TBoard& board);
// Empties every cell and clears its flags; colours and frames stay.
void EmptyWell(TBoard& board);
int CountMarked(const TBoard& board);

}  // namespace glintrow
