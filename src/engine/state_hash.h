// Hashes of the game state, for checks that two runs of the rules agree: network
// games compare them, replays carry them.
#pragma once

#include <cstdint>

#include "types.h"

namespace glintrow {

// FNV-1a over every number of the state in the order of its field list, so padding
// and layout never count.
std::uint64_t HashState(const GameState& s);
// The same without the piece queues, which a game deals once at its start and never
// changes: a tenth of the work, for hashes taken every few ticks.
std::uint64_t HashPlay(const GameState& s);

}  // namespace glintrow
