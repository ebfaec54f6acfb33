// Prints the size of the replay files of games of several lengths and kinds, and the
// time the headless player takes to run a ten-minute game to its end.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "replay/player.h"
#include "replay/recorder.h"
#include "replay/replay_file.h"
#include "support/planned_host.h"

using namespace glintrow;
using glintrow::testing::PlannedHost;

namespace {

replay::Replay RecordOne(int mode, PlannedHost::Seeds seeds, std::uint32_t minutes, std::uint64_t seed) {
  PlannedHost host(seed, seeds);
  host.limitMs = minutes * 60000;
  replay::GameRecorder recorder(host);
  replay::Replay out;
  recorder.OnFinished([&](const replay::Replay& r) { out = r; });
  auto game = std::make_unique<Game>(recorder, seed);
  recorder.Attach(*game);
  host.Attach(*game);
  GameState& s = game->State();
  s.GameMode = mode;
  s.Difficulty = DifficultyEasy;
  game->RunGame(0);
  return out;
}

// The first game from seed on that lasts the whole time (the planner loses some early).
replay::Replay Record(int mode, PlannedHost::Seeds seeds, std::uint32_t minutes, std::uint64_t seed) {
  replay::Replay r;
  for (std::uint64_t s = seed; s < seed + 40; ++s) {
    r = RecordOne(mode, seeds, minutes, s);
    if (r.ending == replay::Ending::Stopped) break;
  }
  return r;
}

}  // namespace

int main() {
  struct Kind {
    const char* name;
    int mode;
    PlannedHost::Seeds seeds;
  };
  const Kind kinds[] = {{"single player", gmSinglePlayer, PlannedHost::Seeds::TimeOfDay},
                        {"two player", gmTwoPlayer, PlannedHost::Seeds::TimeOfDay},
                        {"network-like", gmTwoPlayer, PlannedHost::Seeds::Shared}};
  std::printf("%-14s %8s %7s %7s %7s %7s %9s %9s\n", "game", "minutes", "ticks", "actions", "seeds", "hashes",
              "bytes", "bytes/min");
  for (const Kind& kind : kinds)
    for (std::uint32_t minutes : {1u, 5u, 10u, 30u}) {
      const replay::Replay r = Record(kind.mode, kind.seeds, minutes, 7);
      const std::size_t bytes = replay::EncodeReplay(r).size();
      const double played = r.durationMs / 60000.0;
      std::printf("%-14s %8.1f %7lld %7zu %7zu %7zu %9zu %9.0f%s\n", kind.name, played,
                  static_cast<long long>(r.ticks), r.events.size(), r.garbageSeeds.size(), r.tickHashes.size(), bytes,
                  bytes / std::max(played, 0.01), r.ending == replay::Ending::Played ? " (ended by the rules)" : "");
    }

  // Seek: the player runs a ten-minute game to its end, best of five.
  const replay::Replay ten = Record(gmSinglePlayer, PlannedHost::Seeds::TimeOfDay, 10, 11);
  double best = 1e9;
  bool verified = true;
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    replay::ReplayPlayer player(ten);
    player.RunToEnd();
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    verified = verified && !player.FirstMismatch();
  }
  std::printf("seek to the end of a %.1f-minute game (%lld ticks): %.1f ms%s\n", ten.durationMs / 60000.0,
              static_cast<long long>(ten.ticks), best, verified ? "" : " (MISMATCH)");
  return verified ? 0 : 1;
}
