// The game's one pseudo-random generator: PCG32 with unbiased bounded draws.
// Written out here rather than taken from <random> so that a seed gives the same
// game on every compiler and standard library. Its whole state is one word, so it
// is saved and restored with the game state.
#pragma once

#include <cstdint>

namespace glintrow {

// Mixes the bits of a word (SplitMix64's finaliser): turns counters and seeds into
// well-spread seeds.
inline std::uint64_t Mix64(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// The n-th garbage seed (from 1) of a network game whose two sides share base: both
// draw the same sequence without sending it.
inline std::uint64_t SharedGarbageSeed(std::uint64_t base, std::uint64_t n) { return Mix64(base ^ Mix64(n)); }

class Random {
 public:
  Random() : Random(0x853c49e6748fea9bULL) {}
  explicit Random(std::uint64_t seed) { Seed(seed); }

  void Seed(std::uint64_t seed) {
    state_ = 0;
    Next32();
    state_ += seed;
    Next32();
  }

  std::uint32_t Next32() {
    std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + kIncrement;
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
  }

  std::uint64_t Next64() {
    std::uint64_t high = Next32();
    return (high << 32) | Next32();
  }

  // A uniform integer from 0 to n - 1 (n >= 1).
  int Below(int n) {
    auto bound = static_cast<std::uint32_t>(n);
    std::uint32_t threshold = (0u - bound) % bound;
    for (;;) {
      std::uint32_t r = Next32();
      if (r >= threshold) return static_cast<int>(r % bound);
    }
  }

  std::uint64_t& StateWord() { return state_; }
  const std::uint64_t& StateWord() const { return state_; }
  friend bool operator==(const Random&, const Random&) = default;

 private:
  static constexpr std::uint64_t kIncrement = 1442695040888963407ULL;
  std::uint64_t state_ = 0;
};

}  // namespace glintrow
