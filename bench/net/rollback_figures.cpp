// Figures of network games played in real time (the waits take their 16 ms, as in
// the window) through a UDP relay on loopback that delays, jitters and drops
// datagrams; both sides in this process. One JSON line per run:
//   rtt_ms, loss, jitter_ms       the relay's settings (the round trip it adds)
//   ticks_per_s_vs_local          the pace against the same game played locally (ticks_per_s, local_ticks_per_s)
//   local_input_delay_ticks       ticks from a key to its tick on its own side
//   stalls_over_1_tick_per_min    ticks that waited for the other side longer than a tick
//   rollback_depth_p50, _p99      ticks run again per correction
//   bytes_per_s_each_way          the busier side's UDP payload, ENet's headers included
//   desyncs                       confirmed ticks whose states differ, and out-of-step ends
//   games_lost                    games the link ended (lost, refused)
// Usage:
//   net_rollback_figures                 the four links below, a minute of play each
//   net_rollback_figures SECONDS         the same, SECONDS of play each
//   net_rollback_figures SECONDS RTT LOSS JITTER   one link
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "engine/game.h"
#include "engine/random.h"
#include "paced_local_game.h"
#include "netplay/loopback.h"
#include "netplay/relay.h"

using namespace glintrow;

namespace {

constexpr int kTickMs = 32;

struct Link {
  int rttMs;
  double loss;
  int jitterMs;
};

// The keys both sides press: a pseudo-random key now and then, per side.
bool KeyAt(int side, std::uint32_t tick, std::uint64_t game, net::Action& action) {
  Random rng(game * 7919u + static_cast<std::uint64_t>(side) * 1000003u + tick);
  if (rng.Below(6) != 0) return false;
  action = static_cast<net::Action>(rng.Below(net::ActionCount));
  return true;
}

// The same game played locally, paced as the window paces it: the same setup, garbage
// seeds and keys (each at the tick it applied in the network game, `delay` after it was
// pressed), for the same number of ticks. Its wall time is what the network game's
// would be without the network; another game would clear more or less often, and clears
// take time on the screen without ticking.
struct LocalRun {
  double seconds = 0;
  bool same = false;  // it ended with the network game's scores and levels
};

LocalRun PlayLocally(const net::PairOptions& options, const net::SideResult& played, std::uint64_t game) {
  const int delay = played.inputDelay;
  PacedLocalHost host([game, delay](int side, std::uint32_t tick, net::Action& a) {
    return tick >= static_cast<std::uint32_t>(delay) && KeyAt(side, tick - static_cast<std::uint32_t>(delay), game, a);
  });
  std::uint64_t draws = 0;
  host.garbageSeed = [&] { return SharedGarbageSeed(options.seed, ++draws); };
  Game local(host);
  host.game = &local;
  host.limit = played.ticks;
  net::Start setup;
  setup.seed = options.seed;
  setup.difficulty = static_cast<std::uint8_t>(options.difficulty);
  setup.startLevel = static_cast<std::uint8_t>(options.startLevel);
  net::PrepareGame(local, setup);
  const auto start = std::chrono::steady_clock::now();
  local.RunGame(setup.startLevel);
  LocalRun run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.same = true;
  for (int p = 0; p < PlayerCount; ++p)
    run.same = run.same && local.State().Score[p] == played.scores[p] && local.State().Level[p] + 1 == played.levels[p];
  return run;
}

// The rollback depths of both sides (by depth in ticks); empty where there are none.
std::array<std::uint64_t, 2 * net::MaxPrediction + 2> Depths(const net::SideResult& s) { return s.rollbackDepths; }

int Percentile(const std::array<std::uint64_t, 2 * net::MaxPrediction + 2>& depths, double share) {
  std::uint64_t total = 0;
  for (std::uint64_t n : depths) total += n;
  if (total == 0) return 0;
  const auto wanted = static_cast<std::uint64_t>(share * static_cast<double>(total) + 0.999999);
  std::uint64_t seen = 0;
  for (std::size_t d = 0; d < depths.size(); ++d) {
    seen += depths[d];
    if (seen >= std::max<std::uint64_t>(wanted, 1)) return static_cast<int>(d);
  }
  return static_cast<int>(depths.size() - 1);
}

void Run(const Link& link, double seconds) {
  double played = 0;
  double localPlayed = 0;
  int sameGames = 0;
  double cpu = 0;
  std::int64_t ticks = 0;
  std::int64_t stalls = 0;
  std::uint64_t bytes[2] = {};
  std::uint64_t desyncs = 0;
  int games = 0;
  int lost = 0;
  int delay = -1;
  std::array<std::uint64_t, 2 * net::MaxPrediction + 2> depths{};
  const auto start = std::chrono::steady_clock::now();
  // Whole games until the time is played; a game ends by the rules or at the time left.
  while (played < seconds && std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds * 3)) {
    ++games;
    net::PairOptions options;
    options.seed = 100 + static_cast<std::uint64_t>(games);
    options.difficulty = DifficultyEasy;
    options.paced = true;
    options.standIns = false;
    options.tickLimit = std::max<std::int64_t>(30, static_cast<std::int64_t>((seconds - played) * 1000 / kTickMs));
    const std::uint64_t game = static_cast<std::uint64_t>(games);
    options.script = [game](int side, std::uint32_t tick, net::Session& session) {
      net::Action a;
      if (KeyAt(side, tick, game, a)) session.PressKey(a);
    };
    std::unique_ptr<net::Relay> relay;
    if (link.rttMs > 0 || link.loss > 0 || link.jitterMs > 0)
      options.route = [&](std::uint16_t port) {
        relay = std::make_unique<net::Relay>(
            port, net::RelayOptions{link.rttMs / 2, link.jitterMs, link.loss, 7 + static_cast<std::uint64_t>(games)});
        return relay->Port();
      };
    const net::PairResult r = net::PlayPair(options);
    bool failed = false;
    for (int side = 0; side < 2; ++side) {
      const net::SideResult& s = r.side[side];
      if (!s.setupError.empty() || !s.endText.empty()) {
        failed = true;
        if (s.endText.find("out of step") != std::string::npos) ++desyncs;
        std::fprintf(stderr, "game %d, side %d: %s%s\n", games, side, s.setupError.c_str(), s.endText.c_str());
      }
      bytes[side] += s.traffic.bytesSent;
      for (std::size_t d = 0; d < depths.size(); ++d) depths[d] += Depths(s)[d];
    }
    const net::SideResult& host = r.side[0];
    const std::size_t common = std::min(host.tickHashes.size(), r.side[1].tickHashes.size());
    for (std::size_t t = 0; t < common; ++t)
      if (host.tickHashes[t] != r.side[1].tickHashes[t]) ++desyncs;
    if (failed) ++lost;
    if (host.setupError.empty()) {
      played += host.seconds;
      const LocalRun local = PlayLocally(options, host, game);
      localPlayed += local.seconds;
      if (local.same) ++sameGames;
      cpu += host.cpuSeconds;
      ticks += host.ticks;
      stalls += host.stalls;
      delay = host.inputDelay;
    }
  }
  const double minutes = std::max(played, 1e-9) / 60;
  const double rate = static_cast<double>(ticks) / std::max(played, 1e-9);
  const double localRate = static_cast<double>(ticks) / std::max(localPlayed, 1e-9);
  std::printf(
      "{\"rtt_ms\": %d, \"loss\": %.2f, \"jitter_ms\": %d, \"seconds\": %.1f, \"games\": %d, \"games_lost\": %d, "
      "\"ticks_per_s_vs_local\": %.3f, \"local_input_delay_ticks\": %d, \"stalls_over_1_tick_per_min\": %.1f, "
      "\"rollback_depth_p50\": %d, \"rollback_depth_p99\": %d, \"bytes_per_s_each_way\": %.0f, "
      "\"cpu_share_of_core\": %.4f, \"desyncs\": %llu, \"ticks_per_s\": %.2f, \"local_ticks_per_s\": %.2f, \"local_games_alike\": %d}\n",
      link.rttMs, link.loss, link.jitterMs, played, games, lost, rate / localRate, delay,
      static_cast<double>(stalls) / minutes, Percentile(depths, 0.5), Percentile(depths, 0.99),
      static_cast<double>(std::max(bytes[0], bytes[1])) / std::max(played, 1e-9), cpu / std::max(played, 1e-9),
      static_cast<unsigned long long>(desyncs), rate, localRate, sameGames);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::max(5.0, std::atof(argv[1])) : 60.0;
  if (argc > 4) {
    Run({std::atoi(argv[2]), std::atof(argv[3]), std::atoi(argv[4])}, seconds);
    return 0;
  }
  for (const Link& link : {Link{0, 0, 0}, Link{80, 0.03, 10}, Link{150, 0.05, 30}, Link{80, 0.10, 60}})
    Run(link, seconds);
  return 0;
}
