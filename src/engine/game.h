// The game: one GameState, the loop that runs the rules over it tick by tick, and
// the commands that start, stop and pause it.
#pragma once

#include <cstdint>
#include <string>

#include "host.h"
#include "random.h"
#include "rules.h"
#include "types.h"

namespace glintrow {

// Who pressed an action: a player (keys, pads, the network, a stand-in), or the
// game's own computer playing the right well of a single-player game.
enum class TActionSource { Player, Computer };

// One game of two wells: the state, the loop that runs the rules over it tick by
// tick, and the commands of the window's menu. Everything outside the rules is
// reached through the Host; the rules' steps themselves are in Rules.
class Game {
 public:
  explicit Game(Host& host, std::uint64_t seed = 0);

  GameState& State() { return s_; }
  const GameState& State() const { return s_; }
  Random& Rng() { return s_.Rng; }
  void SetObserver(GameObserver* observer) { rules_.SetObserver(observer); }

  // ---- The menu's commands ----
  // The state the program starts with, before any game.
  void StartupReset();
  // Shows the Start Game dialog and, when it is confirmed, plays the game. Confirmed
  // inside a running game, it ends that game's loop instead, and the outermost
  // RunGame starts the new game once the old loop has unwound: any number of
  // restarts takes the same stack as one game.
  void StartClick();
  void Stop1Click();
  void Pause1Click();
  // Redraws well p as it stands (a new picture behind it, say) and waits as a tick's
  // redraw does.
  void RedrawAndWait(int p) { rules_.RedrawAndWait(p); }

  // ---- The players ----
  // A player's action on its falling pair. In a single-player game the right well
  // is the computer's: actions of a player there do nothing.
  void Act(int p, PairAction action, TActionSource from = TActionSource::Player);
  // The pause key: flips the Pause check mark and leaves the music alone.
  void PauseKey();
  // Starts the tune of the left player's level, as a level change does (music on):
  // for a state put in place from outside the rules, such as a network correction.
  void StartLevelTune();

  // ---- The loop ----
  // Plays a game from the given level until it ends, and any game started inside it.
  void RunGame(int startLevel);
  // Sets a game up as RunGame does, without running its loop (for Step).
  void BeginGame(int startLevel);
  // One pass of the loop: ends the game (false) when a game-over flag says so,
  // gives each well whose pair is done its next pair, and runs one tick. RunGame is
  // BeginGame, then Step until it returns false.
  bool Step();
  // Ends the running game at its next check, as Stop and the closing window do.
  void EndNow() { s_.GameOver = {true, true}; }
  // The window is closing: a Start confirmed but not yet begun is dropped.
  void CancelPendingStart() { s_.StartPending = false; }
  // A game's loop is on the stack (it may be ending).
  bool Running() const { return gameRunning_; }
  bool AnyGameOver() const { return s_.GameOver[0] || s_.GameOver[1]; }

 private:
  class ComputerControls;
  void PlayGame(int startLevel);
  bool StepPass();
  void Tick();
  // The computer's steps through its plan for this tick, pressed as actions.
  void FollowComputerPlan();

  GameState s_;
  Host& host_;
  Rules rules_{s_, host_};
  bool gameRunning_ = false;
};

}  // namespace glintrow
