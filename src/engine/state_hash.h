// Hashes of the game state, for checks that two runs of the rules agree: network
// games compare them, replays carry them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "state_fields.h"
#include "types.h"

namespace glintrow {

// FNV-1a over the bytes of each number it is handed.
class StateHasher {
 public:
  template <typename T>
  void operator()(const std::string& /*path*/, const T& value) {
    std::uint64_t v = 0;
    std::memcpy(&v, &value, sizeof value);
    for (std::size_t i = 0; i < sizeof value; ++i) {
      h_ ^= (v >> (8 * i)) & 0xff;
      h_ *= 0x100000001b3ULL;
    }
  }
  std::uint64_t Value() const { return h_; }

 private:
  std::uint64_t h_ = 0xcbf29ce484222325ULL;
};

// The hash of any record of the state (a well, a queue, the whole state): every
// number in the order of its field list.
template <typename T>
std::uint64_t HashOf(const T& value) {
  StateHasher h;
  WalkNumbers<false>(std::string(), value, h);
  return h.Value();
}

// FNV-1a over every number of the state in the order of its field list, so padding
// and layout never count.
std::uint64_t HashState(const GameState& s);
// The same without the piece queues, which a game deals once at its start and never
// changes: a tenth of the work, for hashes taken every few ticks.
std::uint64_t HashPlay(const GameState& s);

}  // namespace glintrow
