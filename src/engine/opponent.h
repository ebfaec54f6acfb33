// The computer opponent's search and evaluation on copies of one well, and the
// stepper that carries a plan out through a player's controls.
#pragma once

#include <array>

#include "types.h"

namespace glintrow {

inline constexpr int CandidateCount = 30;

// The 30 placements in the order they are tried: rotation 0 over columns 0-7,
// rotation 1 over 0-6, rotation 2 over 0-7, rotation 3 over 0-6.
const std::array<TOpponentMove, CandidateCount>& Candidates();

// Places the pair on the board as a trial of (rotation, column) would.
void PlaceTrial(TBoard& board, const TPair& pair, int rotation, int column);
// Runs the finder and the sweeps until nothing fires (no animation, no scoring).
// Returns false when it stopped on a firing that marked nothing, where the loop
// would otherwise go round for ever (an ice gem tried over a gem in flight).
bool ResolveTrial(TBoard& board);
// Lower is better. Sets Visited flags on the board as it counts neighbours.
int EvaluateBoard(TBoard& board);

struct OpponentPlan {
  TOpponentMove Move;
  std::array<int, CandidateCount> Scores{};
  int EmptyFirings = 0;  // trials whose resolve stopped on a firing that marked nothing
};

// Tries every candidate on copies of the well; the last of equal lowest scores wins.
OpponentPlan PlanOpponentMove(const TBoard& well, const TPair& pair);

// The controls a plan is carried out with: whatever presses the player's actions
// (the game itself for the computer, the left player's keys for the simulator's
// stand-in, the session's keys for a network stand-in).
class TPairControls {
 public:
  virtual ~TPairControls() = default;
  virtual void Press(PairAction action) = 0;
};

// The steps before a new pair's first move: the rotation phase comes first.
inline TOpponentSteps FreshOpponentSteps(int pivotColumn) {
  return {0, pivotColumn, false, true, true};
}
// One step each of carrying the plan out: rotations, then moves, then the drop.
// Rotations and moves count whether or not the rules allowed them.
void OpponentRotateStep(TOpponentSteps& steps, const TOpponentMove& move, TPairControls& controls);
void OpponentMoveStep(TOpponentSteps& steps, const TOpponentMove& move, TPairControls& controls);
void OpponentDropStep(TOpponentSteps& steps, TPairControls& controls);
// The three steps of one opponent tick, in their order.
void FollowPlan(TOpponentSteps& steps, const TOpponentMove& move, TPairControls& controls);

// The computer's way of playing one well, for players that are not the game's own
// computer (the simulator's and a network test's stand-ins): plan each new pair with
// the search, then step through the plan.
class TPlanFollower {
 public:
  // Plans the pair that has just come into the well; returns the search's figures.
  OpponentPlan Plan(const TBoard& well, const TPair& pair) {
    const OpponentPlan plan = PlanOpponentMove(well, pair);
    move_ = plan.Move;
    steps_ = FreshOpponentSteps(pair.Pivot.Col);
    planned_ = true;
    return plan;
  }
  void Step(TPairControls& controls) {
    if (planned_) FollowPlan(steps_, move_, controls);
  }

 private:
  TOpponentMove move_;
  TOpponentSteps steps_;
  bool planned_ = false;
};

}  // namespace glintrow
