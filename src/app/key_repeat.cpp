/*
 * Keeps one entry for each held input, with the time of its next repeat on the caller's clock.
 * Press adds an entry, Due moves its time forward and the two releases remove it; Press refuses a
 * source already in the list, so none is there twice.
 */
#include "app/key_repeat.h"

#include <algorithm>

namespace glintrow {
namespace {

// Times on the wrapping 32-bit clock: reached when the difference is not negative.
bool Reached(std::uint32_t nowMs, std::uint32_t atMs) {
  // With nowMs 5 and atMs 0xFFFFFFFB the difference is 10, so a time just before the wrap counts
  // as reached.
  return static_cast<std::int32_t>(nowMs - atMs) >= 0;
}

}  // namespace

std::optional<GameKey> KeyRepeater::Press(InputSource source, GameKey key, bool repeats,
                                          std::uint32_t nowMs) {
  if (Held(source)) return std::nullopt;
  held_.push_back({source, key, repeats, nowMs + timing_.delayMs});
  return key;
}

void KeyRepeater::Release(InputSource source) {
  std::erase_if(held_, [&](const Entry& h) { return h.source == source; });
}

void KeyRepeater::ReleaseDevice(std::uint32_t device) {
  std::erase_if(held_, [&](const Entry& h) { return h.source.device == device; });
}

bool KeyRepeater::Held(InputSource source) const {
  return std::any_of(held_.begin(), held_.end(),
                     [&](const Entry& h) { return h.source == source; });
}

std::vector<GameKey> KeyRepeater::Due(std::uint32_t nowMs) {
  std::vector<GameKey> keys;
  for (Entry& h : held_) {
    if (!h.repeats || !Reached(nowMs, h.nextMs)) continue;
    keys.push_back(h.key);
    // Counted from the due time, not from nowMs, so a slightly late call does not shift the
    // rhythm: due at 170 and called at 180, the next is 220.
    h.nextMs += timing_.intervalMs;
    // Far behind (the game was busy): the next repeat is a whole interval away.
    if (Reached(nowMs, h.nextMs)) h.nextMs = nowMs + timing_.intervalMs;
  }
  return keys;
}

std::optional<std::uint32_t> KeyRepeater::NextDueIn(std::uint32_t nowMs) const {
  std::optional<std::uint32_t> soonest;
  for (const Entry& h : held_) {
    if (!h.repeats) continue;
    const std::uint32_t in = Reached(nowMs, h.nextMs) ? 0 : h.nextMs - nowMs;
    if (!soonest || in < *soonest) soonest = in;
  }
  return soonest;
}

}  // namespace glintrow
