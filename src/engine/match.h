// Match resolution on one well: the finder that marks what the special gems clear,
// and the sweeps that empty and settle the well afterwards.
#pragma once

#include "types.h"

namespace glintrow {

struct MatchResult {
  bool Fired = false;
  bool DiamondFired = false;
};

// Marks (and repaints) the cells the special gems clear, in four passes: ice, then
// drips, then diamonds, then wheels. Starts from clear Visited flags; Marked flags
// already set stay set.
MatchResult FindMatches(TBoard& board);
void RemoveMarked(TBoard& board);
// Lets the solid gems of each column fall onto the floor or the stack below them.
// A garbage gem in flight takes no part: its cell is rewritten (normally emptied)
// and keeps its Falling flag, and the next garbage step moves the gem on from there.
void CollapseBoard(TBoard& board);
void ClearCellFlags(TBoard& board);
// Empties every cell and clears its flags; colours and frames stay.
void EmptyWell(TBoard& board);
int CountMarked(const TBoard& board);

}  // namespace glintrow
