// What one of the game's keys or pad buttons does: a player's action on its
// falling pair (Game::Act), or the pause key (Esc, a pad's Start). The key table,
// the key repeat, the pads and the network game all pass this one value on.
#pragma once

#include "engine/types.h"

namespace glintrow {

struct GameKey {
  int player = 0;
  PairAction action = PairAction::Rotate;
  bool pause = false;  // the pause key; player and action mean nothing then

  static constexpr GameKey Act(int player, PairAction action) { return {player, action, false}; }
  static constexpr GameKey Pause() { return {0, PairAction::Rotate, true}; }
  friend bool operator==(const GameKey&, const GameKey&) = default;
};

}  // namespace glintrow
