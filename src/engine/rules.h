// The rules' steps on one game's state: what the loop does to the wells tick by
// tick, each step on its own. Game runs them in their order; tests run any of them
// alone on a state they set up.
#pragma once

#include <cstdint>

#include "host.h"
#include "opponent.h"
#include "random.h"
#include "types.h"

namespace glintrow {

// Hears what the rules do, step by step; for traces and tools. Every hook is
// optional and nothing is prepared for it unless an observer is attached.
class GameObserver {
 public:
  virtual ~GameObserver() = default;
  virtual void OnSpawn(int /*p*/) {}
  virtual void OnPlan(const OpponentPlan& /*plan*/) {}
  // Player p's action was applied (whether or not the rules let it move the pair).
  virtual void OnAction(int /*p*/, PairAction /*action*/) {}
  // Well p's falling pair is about to fall one tick's worth.
  virtual void OnBeforeAdvance(int /*p*/) {}
  // A gem of a falling pair locked into cell (col, row) of well p; it was in
  // fromRow just before.
  virtual void OnLock(int /*p*/, int /*col*/, int /*row*/, int /*fromRow*/, int /*kind*/,
                      int /*color*/) {}
  // The next pivot was written into the top of a full well at the end of its game,
  // over the gem that lay there when replaced is true.
  virtual void OnNextShown(int /*p*/, bool /*replaced*/) {}
  // The rules stepped aside from their plain course at a moment where it would have
  // written over, dropped or lost a gem, or stopped a well for good.
  enum class Mend {
    LockWaited,       // a gem waited for the garbage gem in flight in its locking cell
    LockOwnRow,       // a gem locked into its own row: a settled gem held its locking cell
    LockRested,       // a gem rested: neither its locking cell nor its own row was free
    TurnAtFloor,      // a turn refused that would have put the partner under the floor
    GarbagePutBack,   // a landing garbage gem was put back into the cell a collapse emptied
    GarbageFloorKept, // a garbage gem landing on the floor left the gem above it alone
    GarbageTopTaken,  // a garbage gem started only in a column whose top cell is free
    StuckWellEnded,   // a well whose pair can never land was found full
    EmptyFiring,      // the resolve loop stopped on a firing that marked nothing
  };
  virtual void OnMend(int /*p*/, Mend /*mend*/) {}
  // One pass of the resolve loop: the well as the finder left it (marks set), what
  // the quota and score steps counted, and the well after the collapse.
  virtual void OnResolvePass(int /*p*/, const TBoard& /*before*/, bool /*diamondFired*/,
                             int /*credited*/, int /*scored*/, const TBoard& /*after*/) {}
  enum class GarbageAction { Start, Drop, Land };
  virtual void OnGarbage(int /*p*/, GarbageAction /*action*/, int /*col*/, int /*row*/,
                         int /*color*/) {}
  virtual void OnLevel(int /*p*/, int /*level*/) {}
  virtual void OnTickEnd() {}
  enum class Outcome { ComputerReset, TopTen, GameOver, TwoPlayerEnd };
  virtual void OnGameOver(int /*p*/, Outcome /*outcome*/) {}
};

// The partner's kind for a draw r of 0..99 at a difficulty of 10, 30 or 50.
std::uint8_t PartnerKindFor(int r, int difficulty);
// Draws one queue entry by the rule and mix of the given difficulty.
TPair DrawQueueEntry(Random& rng, int difficulty);
// Entry k of well p's piece queue, past the queue's end included.
TPair QueueEntry(const GameState& s, int p, int k);

// The steps of the rules on a state, shown and sounded through a host. Holds only
// references: a test makes one over any state; Game keeps one over its own.
class Rules {
 public:
  Rules(GameState& s, Host& host) : s_(s), host_(host) {}
  void SetObserver(GameObserver* observer) { observer_ = observer; }
  GameObserver* Observer() const { return observer_; }

  // ---- Queue and start-up ----
  void ClearBoards();
  void GenerateQueue();
  void DealNext(int p);
  void PromoteNext(int p);

  // ---- The falling pair ----
  void SpawnPair(int p);
  // A player's action on well p's pair, as the rules allow it.
  void ApplyAction(int p, PairAction action);
  // Well p's pair falls speed pixels, locking what lands.
  void Fall(int p, int speed);
  // One frame of the well's, its pair's and its next pair's animation.
  void AnimateWell(int p);
  // Well p's pair can never land: it is not done, no landing waits to be resolved,
  // and a tick's fall would neither move nor lock any of its gems.
  bool PairStuck(int p) const;
  // Well p is full (or stuck): the game of that well ends, or, for the computer's
  // well while the human plays on, both go up a level. True when the player asked
  // for a new game from the game-over dialog.
  bool CheckGameOver(int p);
  void RedrawAndWait(int p);

  // ---- Match resolution ----
  // Runs the finder over well p; true when something fired.
  bool MatchesFire(int p);
  void ResolveMatches(int p);
  void AnimateClear(int p);

  // ---- Levels, quotas and scoring ----
  void SetLevel(int p, int level);
  void ShowQuotas(int p);
  void CreditClearedGems(int p);
  void ScoreClears(int p);
  void CheckLevelDone(int p);

  // ---- Garbage gems ----
  void StepGarbage(int p);

  // ---- The computer ----
  // Plans the computer's new pair in the right well.
  void PlanComputerMove();

  void PlaySoundEffect(TSoundEffect effect);

 private:
  GameState& s_;
  Host& host_;
  GameObserver* observer_ = nullptr;
};

}  // namespace glintrow
