/*
 * Hashes a game state by walking its field list, with or without the piece queues.
 */
#include "state_hash.h"

#include <string>
#include <type_traits>

namespace glintrow {

std::uint64_t HashState(const GameState& s) { return HashOf(s); }

std::uint64_t HashPlay(const GameState& s) {
  StateHasher h;
  VisitFields(s, [&](const char*, const auto& field) {
    // Matched by type, not name: another field of this type would be skipped too.
    if constexpr (!std::is_same_v<std::remove_cvref_t<decltype(field)>, PerPlayer<std::array<TPair, QueueLength>>>)
      WalkNumbers<false>(std::string(), field, h);
  });
  return h.Value();
}

}  // namespace glintrow
