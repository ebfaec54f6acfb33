#include "replay/replay.h"

#include <limits>
#include <string>
#include <type_traits>

#include "engine/state_fields.h"

namespace glintrow::replay {

namespace {

// Calls leaf(number&) for every number of the state but the piece queues.
template <typename State, typename Leaf>
void WalkKept(State& s, Leaf&& leaf) {
  VisitFields(s, [&](const char*, auto& field) {
    if constexpr (!std::is_same_v<std::remove_cvref_t<decltype(field)>, PerPlayer<std::array<TPair, QueueLength>>>)
      WalkNumbers<false>(std::string(), field, [&](const std::string&, auto& number) { leaf(number); });
  });
}

template <typename T>
T Clamp(std::int64_t v, std::int64_t lo, std::int64_t hi) {
  return static_cast<T>(v < lo ? lo : v > hi ? hi : v);
}

}  // namespace

std::vector<std::int64_t> StateNumbers(const GameState& s) {
  std::vector<std::int64_t> out;
  // The generator's word, the one unsigned 64-bit number, is kept bit for bit.
  WalkKept(s, [&](const auto& number) { out.push_back(static_cast<std::int64_t>(number)); });
  return out;
}

bool RestoreStateNumbers(const std::vector<std::int64_t>& numbers, GameState& s) {
  std::size_t count = 0;
  WalkKept(s, [&](const auto&) { ++count; });
  if (count != numbers.size()) return false;
  std::size_t i = 0;
  WalkKept(s, [&](auto& number) {
    using T = std::remove_cvref_t<decltype(number)>;
    if constexpr (std::is_same_v<T, bool>)
      number = numbers[i++] != 0;
    else if constexpr (std::is_same_v<T, std::uint64_t>)
      number = static_cast<std::uint64_t>(numbers[i++]);
    else
      number = Clamp<T>(numbers[i++], std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
  });
  // A recorded game never holds cells or gems out of range; a made-up file might, and
  // the rules and the renderer index with them.
  for (auto& board : s.Board)
    for (auto& column : board.Cells)
      for (TCell& cell : column) {
        cell.Kind = Clamp<std::uint8_t>(cell.Kind, gkEmpty, gkIceAll);
        cell.Color = Clamp<TGemColor>(cell.Color, 0, ColorCount - 1);
        cell.Frame = Clamp<std::int32_t>(cell.Frame, 0, AnimationFrames - 1);
      }
  return true;
}

}  // namespace glintrow::replay
