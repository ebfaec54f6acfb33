// Pure rules on one well and one pair: the match finder and its sweeps, the moves
// of a falling pair, and the computer's search and evaluation. None of them knows
// about players, clocks or screens, so each can be tested and measured alone.
#pragma once

#include <array>

#include "types.h"

namespace glintrow {

// ---- Match resolution -------------------------------------------------------

struct MatchResult {
  bool fired = false;
  bool diamondFired = false;
};

// Marks (and repaints) the cells the special gems clear. Starts from clear
// Visited flags; Marked flags already set stay set.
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

// ---- Falling pair control -----------------------------------------------------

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

// ---- Computer opponent ----------------------------------------------------------

inline constexpr int CandidateCount = 30;

struct Candidate {
  int rotation = 0;
  int column = 0;
};

// The 30 candidates in the order they are tried: rotation 0 over columns 0-7,
// rotation 1 over 0-6, rotation 2 over 0-7, rotation 3 over 0-6.
const std::array<Candidate, CandidateCount>& Candidates();

// Places the pair on the board as a trial of (rotation, column) would.
void PlaceTrial(TBoard& board, const TPair& pair, int rotation, int column);
// Runs the finder and the sweeps until nothing fires (no animation, no scoring).
void ResolveTrial(TBoard& board);
// Lower is better. Sets Visited flags on the board as it counts neighbours.
int EvaluateBoard(TBoard& board);

struct OpponentPlan {
  TOpponentMove move;
  std::array<int, CandidateCount> scores{};
};

// Tries every candidate on copies of the well; the last of equal lowest scores wins.
OpponentPlan PlanOpponentMove(const TBoard& well, const TPair& pair);

}  // namespace glintrow
