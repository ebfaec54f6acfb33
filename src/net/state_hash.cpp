#include "state_hash.h"

#include <sstream>

#include "engine/state_fields.h"
#include "engine/state_hash.h"
#include "engine/text.h"

namespace glintrow::net {

std::uint64_t HashState(const GameState& s) { return glintrow::HashState(s); }

std::string DescribeState(const GameState& s) {
  std::ostringstream out;
  auto number = [&](const std::string& path, const auto& value) {
    out << path << " " << +value << "\n";
  };
  VisitFields(s, [&](const char* name, const auto& field) {
    using Field = std::remove_cvref_t<decltype(field)>;
    if constexpr (std::is_same_v<Field, PerPlayer<TBoard>>) {
      // A well as text, then whatever the text does not show: frames and flags.
      for (int p = 0; p < PlayerCount; ++p) {
        out << "well " << p << ":\n" << WellText(field[p]);
        for (int col = 0; col < BoardCols; ++col)
          for (int row = 0; row < BoardRows; ++row) {
            const TCell& c = field[p](col, row);
            if (c.Frame != 0 || c.Visited || c.Marked || (c.Falling && c.Kind != gkBlock))
              out << "  cell " << col << "," << row << " frame " << c.Frame << " visited " << c.Visited
                  << " marked " << c.Marked << " falling " << c.Falling << "\n";
          }
      }
    } else if constexpr (std::is_same_v<Field, PerPlayer<std::array<TPair, QueueLength>>>) {
      // The queues are dealt from one seed on both sides: their hashes say enough.
      for (int p = 0; p < PlayerCount; ++p) out << name << "[" << p << "] hash " << HashOf(field[p]) << "\n";
    } else {
      WalkNumbers(name, field, number);
    }
  });
  return out.str();
}

}  // namespace glintrow::net
