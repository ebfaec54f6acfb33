// Figures of a network game played in real time (the waits take their 16 ms, as in
// the window), both sides in this process:
//   - CPU of one side of a network game against a local "Two Player" game of the
//     same length and the same keys, as a share of one core;
//   - bytes per second each way, ENet's headers and acknowledgements included;
//   - the input delay chosen on loopback and through a relay at an 80 ms round trip
//     (40 ms each way plus up to 10 ms jitter, 3 % loss), the link the game is made to
//     feel local on.
//   net_figures [TICKS]   (default 300 ticks, about 10 s per run)
#include <time.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <cstdlib>
#include <memory>
#include <thread>

#include "engine/game.h"
#include "engine/random.h"
#include "paced_local_game.h"
#include "netplay/loopback.h"
#include "netplay/relay.h"

using namespace glintrow;

namespace {

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The keys both kinds of game get: a pseudo-random key now and then, per side.
bool KeyAt(int side, std::uint32_t tick, net::Action& action) {
  Random rng(static_cast<std::uint64_t>(side) * 1000003u + tick);
  if (rng.Below(4) != 0) return false;
  action = static_cast<net::Action>(rng.Below(net::ActionCount));
  return true;
}

struct Figures {
  double seconds = 0;
  double cpu = 0;
  std::int64_t ticks = 0;
};

Figures PlayLocal(std::int64_t ticks) {
  PacedLocalHost host(KeyAt);
  Game game(host, 1);
  host.game = &game;
  host.limit = ticks;
  game.State().GameMode = gmTwoPlayer;
  const auto start = std::chrono::steady_clock::now();
  const double cpu = ThreadCpuSeconds();
  game.RunGame(0);
  Figures f;
  f.cpu = ThreadCpuSeconds() - cpu;
  f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  f.ticks = host.ticks - 1;
  return f;
}

net::PairResult PlayNet(std::int64_t ticks, bool relay) {
  net::PairOptions options;
  options.tickLimit = ticks;
  options.paced = true;
  options.standIns = false;
  options.recordHashes = false;
  options.script = [](int side, std::uint32_t tick, net::Session& session) {
    net::Action a;
    if (KeyAt(side, tick, a)) session.PressKey(a);
  };
  std::unique_ptr<net::Relay> r;
  if (relay)
    options.route = [&](std::uint16_t port) {
      r = std::make_unique<net::Relay>(port, net::RelayOptions{.delayMs = 40, .jitterMs = 10, .loss = 0.03});
      return r->Port();
    };
  return net::PlayPair(options);
}

void Report(const char* what, const net::PairResult& r, double localShare) {
  for (int side = 0; side < 2; ++side) {
    const net::SideResult& s = r.side[side];
    if (!s.setupError.empty() || !s.endText.empty()) {
      std::printf("%s: side %d failed: %s%s\n", what, side, s.setupError.c_str(), s.endText.c_str());
      continue;
    }
    const double share = s.cpuSeconds / s.seconds;
    std::printf("%s, %s: %lld ticks in %.2f s (%.1f ticks/s); CPU %.3f %% of a core, %+.3f %% over local; "
                "sent %.0f B/s in %.1f datagrams/s, received %.0f B/s; input delay %d ticks (%d ms at 32 ms a "
                "tick), measured round trip %s\n",
                what, side == 0 ? "host" : "joiner", static_cast<long long>(s.ticks), s.seconds, s.ticks / s.seconds,
                100 * share, 100 * (share - localShare), s.traffic.bytesSent / s.seconds,
                s.traffic.packetsSent / s.seconds, s.traffic.bytesReceived / s.seconds, s.inputDelay,
                s.inputDelay * 32,
                s.roundTripMs < 0 ? "not known" : (std::to_string(s.roundTripMs) + " ms").c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::int64_t ticks = argc > 1 ? std::max(30LL, std::atoll(argv[1])) : 300;
  const Figures local = PlayLocal(ticks);
  const double localShare = local.cpu / local.seconds;
  std::printf("local Two Player: %lld ticks in %.2f s (%.1f ticks/s); CPU %.3f %% of a core\n",
              static_cast<long long>(local.ticks), local.seconds, local.ticks / local.seconds, 100 * localShare);
  Report("network, loopback", PlayNet(ticks, false), localShare);
  Report("network, relay 80 ms round trip + 0-10 ms jitter, 3 % loss", PlayNet(ticks, true), localShare);
  return 0;
}
