// The game: one GameState, the rules that act on it, and the loop that runs a game
// tick by tick. Everything outside the rules is reached through the Host.
#pragma once

#include <cstdint>
#include <string>

#include "host.h"
#include "match.h"
#include "opponent.h"
#include "pair.h"
#include "random.h"
#include "types.h"

namespace glintrow {

// Who pressed an action: a player (keys, pads, the network, a stand-in), or the
// game's own computer playing the right well of a single-player game.
enum class TActionSource { Player, Computer };

// Hears what the rules do, step by step; for traces and tools. Every hook is
// optional and nothing is prepared for it unless an observer is attached.
class GameObserver {
 public:
  virtual ~GameObserver() = default;
  // BeginGame is about to set up a game: the state still holds what the last game
  // (or the setup) left, the generator included.
  virtual void OnBeginGame(int /*startLevel*/) {}
  // Step found the game over and returns false.
  virtual void OnEndGame() {}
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

// One game of two wells. The public face is what the window and the tools use:
// the commands of the menu, the players' actions, the loop and its single step,
// and the state. The rule steps below it are public for tests; only the loop and
// the commands call them in play.
class Game {
 public:
  explicit Game(Host& host, std::uint64_t seed = 0);

  // ==== The window's and the tools' face ====
  GameState& State() { return s_; }
  const GameState& State() const { return s_; }
  Random& Rng() { return s_.Rng; }
  void SetObserver(GameObserver* observer) { observer_ = observer; }
  // The state the program starts with, before any game.
  void StartupReset();
  // Shows the Start Game dialog and, when it is confirmed, plays the game. Confirmed
  // inside a running game, it ends that game's loop instead, and the outermost
  // RunGame starts the new game once the old loop has unwound: any number of
  // restarts takes the same stack as one game.
  void StartClick();
  void Stop1Click();
  void Pause1Click();
  // A player's action on its falling pair. In a single-player game the right well
  // is the computer's: actions of a player there do nothing.
  void Act(int p, PairAction action, TActionSource from = TActionSource::Player);
  // The pause key: flips the Pause check mark and leaves the music alone.
  void PauseKey();
  // Ends the running game at its next check, as Stop and the closing window do.
  void EndNow() { s_.GameOver = {true, true}; }
  // The window is closing: a Start confirmed but not yet begun is dropped.
  void CancelPendingStart() { s_.StartPending = false; }
  // A game's loop is on the stack (it may be ending).
  bool Running() const { return gameRunning_; }
  void RedrawAndWait(int p);

  // Sets a game up as RunGame does, without running its loop (for Step).
  void BeginGame(int startLevel);
  // One pass of the loop: ends the game (false) when a game-over flag says so,
  // gives each well whose pair is done its next pair, and runs one tick. RunGame is
  // BeginGame, then Step until it returns false.
  bool Step();

  // ==== Steps of the rules (tests) ====

  // ---- State, queue and start-up ----
  void ClearBoards();
  void GenerateQueue();
  void DealNext(int p);
  void PromoteNext(int p);
  // Entry k of the piece queue, past its end included.
  TPair QueueEntry(int p, int k) const;

  // ---- The loop ----
  void RunGame(int startLevel);
  void SpawnPair(int p);
  // Well p's pair can never land: it is not done, no landing waits to be resolved,
  // and a tick's fall would neither move nor lock any of its gems.
  bool PairStuck(int p) const;
  void Tick();
  void CheckGameOver(int p);
  void WaitMs(int ms);
  bool AnyGameOver() const { return s_.GameOver[0] || s_.GameOver[1]; }

  // ---- Falling pair control ----
  void RotatePair(int p);
  void MovePairLeft(int p);
  void MovePairRight(int p);
  void DropPair(int p);
  void AdvancePair(int p, int speed);
  void AnimateBoard(int p);
  void AnimateCurrentPair(int p);
  void AnimateNextPair(int p);

  // ---- Match resolution ----
  bool FindMatches(int p);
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

  // ---- Computer opponent ----
  void PlanOpponentMove();
  void OpponentRotateStep();
  void OpponentMoveStep();
  void OpponentDropStep();

  void PlaySoundEffect(TSoundEffect effect);

 private:
  class ComputerControls;
  void PlayGame(int startLevel);
  bool StepPass();

  GameState s_;
  Host& host_;
  bool gameRunning_ = false;
  GameObserver* observer_ = nullptr;
};

// The partner's kind for a draw r of 0..99 at a difficulty of 10, 30 or 50.
std::uint8_t PartnerKindFor(int r, int difficulty);
// Draws one queue entry by the rule and mix of the given difficulty.
TPair DrawQueueEntry(Random& rng, int difficulty);

}  // namespace glintrow
