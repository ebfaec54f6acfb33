#include "state_hash.h"

#include <cstring>
#include <string>
#include <type_traits>

#include "state_fields.h"

namespace glintrow {

namespace {

class Hasher {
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
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 0xcbf29ce484222325ULL;
};

}  // namespace

std::uint64_t HashState(const GameState& s) {
  Hasher h;
  WalkNumbers<false>(std::string(), s, h);
  return h.value();
}

std::uint64_t HashPlay(const GameState& s) {
  Hasher h;
  VisitFields(s, [&](const char*, const auto& field) {
    if constexpr (!std::is_same_v<std::remove_cvref_t<decltype(field)>, PerPlayer<std::array<TPair, QueueLength>>>)
      WalkNumbers<false>(std::string(), field, h);
  });
  return h.value();
}

}  // namespace glintrow
