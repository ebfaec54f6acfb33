// The game state as both sides compare it: a hash of every field, and a text form
// for the file written when two games went out of step.
#pragma once

#include <cstdint>
#include <string>

#include "engine/types.h"

namespace glintrow::net {

// FNV-1a over every field in a fixed order, so padding and layout never count.
std::uint64_t HashState(const GameState& s);
// Both wells and every number of the state, one item a line (piece queue as a hash).
std::string DescribeState(const GameState& s);

}  // namespace glintrow::net
