#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <functional>
#include <memory>

#include "engine/random.h"
#include "netplay/loopback.h"
#include "net/session.h"
#include "replay/player.h"
#include "store/kept_files.h"
#include "netplay/relay.h"

namespace glintrow::net {
namespace {

// Extra keys on both sides, from a seed of their own, on top of the computer's play.
void RandomKeys(int side, std::uint32_t tick, Session& session) {
  Random rng(static_cast<std::uint64_t>(side) * 1000003u + tick);
  if (rng.Below(5) == 0) session.PressKey(static_cast<Action>(rng.Below(ActionCount)));
}

void ExpectSameGame(const PairResult& r, std::int64_t ticks) {
  for (const SideResult& side : r.side) {
    EXPECT_EQ(side.setupError, "");
    EXPECT_EQ(side.endText, "");
    EXPECT_EQ(side.failure, "");
  }
  EXPECT_EQ(r.side[0].ticks, ticks);
  EXPECT_EQ(r.side[1].ticks, ticks);
  // Confirmed ticks only: either side may end with its last few ticks still guessed.
  const std::size_t common = std::min(r.side[0].tickHashes.size(), r.side[1].tickHashes.size());
  EXPECT_GE(static_cast<std::int64_t>(common), ticks - 2 * MaxPrediction - 4);
  for (std::size_t t = 0; t < common; ++t)
    ASSERT_EQ(r.side[0].tickHashes[t], r.side[1].tickHashes[t]) << "the games differ after tick " << t;
  EXPECT_EQ(r.side[0].scores[0], r.side[1].scores[0]);
  EXPECT_EQ(r.side[0].scores[1], r.side[1].scores[1]);
  // The players did play: gems were cleared on both wells.
  EXPECT_GT(r.side[0].scores[0], 0);
  EXPECT_GT(r.side[0].scores[1], 0);
}

TEST(Lockstep, TwoGamesOverLoopbackStayEqualTickForTick) {
  PairOptions options;
  options.seed = 11;
  options.startLevel = 4;
  options.tickLimit = 500;
  options.script = RandomKeys;
  const PairResult r = PlayPair(options);
  ExpectSameGame(r, options.tickLimit);
  EXPECT_EQ(r.side[0].inputDelay, r.side[1].inputDelay);
}

TEST(Lockstep, TwoGamesThroughADelayingLossyRelayStayEqual) {
  Relay* relay = nullptr;
  std::unique_ptr<Relay> owner;
  PairOptions options;
  options.seed = 5;
  options.startLevel = 4;
  options.tickLimit = 200;
  options.script = RandomKeys;
  options.route = [&](std::uint16_t hostPort) {
    owner = std::make_unique<Relay>(hostPort, RelayOptions{});
    relay = owner.get();
    return relay->Port();
  };
  const PairResult r = PlayPair(options);
  ExpectSameGame(r, options.tickLimit);
  // The round trip of at least 160 ms was measured on both sides; keys still apply
  // a tick after they are pressed, the other side's guessed and corrected.
  EXPECT_GE(r.side[0].roundTripMs, 160);
  EXPECT_GE(r.side[1].roundTripMs, 160);
  EXPECT_EQ(r.side[0].inputDelay, 1);
  EXPECT_GT(relay->Dropped(), 0u);
  std::uint64_t rollbacks = 0;
  for (const SideResult& side : r.side)
    for (std::uint64_t n : side.rollbackDepths) rollbacks += n;
  EXPECT_GT(rollbacks, 0u);
}

// Each side records what both agreed on, never a guess: played again, both
// recordings come to the recorded end with every check passed, and they agree.
TEST(Lockstep, TheRecordingsOfARolledBackGamePlayBackExactly) {
  PairOptions options;
  options.seed = 21;
  options.startLevel = 6;
  options.script = RandomKeys;
  options.recordReplays = true;
  std::unique_ptr<Relay> relay;
  options.route = [&](std::uint16_t hostPort) {
    relay = std::make_unique<Relay>(hostPort, RelayOptions{40, 10, 0.03, 7});
    return relay->Port();
  };
  const PairResult r = PlayPair(options);
  std::uint64_t rollbacks = 0;
  for (int side = 0; side < 2; ++side) {
    const SideResult& s = r.side[side];
    EXPECT_EQ(s.endText, "") << side;
    EXPECT_EQ(s.setupError, "") << side;
    for (std::uint64_t n : s.rollbackDepths) rollbacks += n;
    ASSERT_TRUE(s.replay.has_value()) << side;
    EXPECT_EQ(s.replay->ending, replay::Ending::Played) << side;
    replay::ReplayPlayer player(*s.replay);
    player.RunToEnd();
    EXPECT_FALSE(player.FirstMismatch().has_value()) << side << ": " << player.FirstMismatch()->what;
    EXPECT_TRUE(player.Verified()) << side;
    EXPECT_EQ(player.State().Score[0], r.side[0].replay->scores[0]) << side;
    EXPECT_EQ(player.State().Score[1], r.side[0].replay->scores[1]) << side;
  }
  EXPECT_GT(rollbacks, 0u);
  EXPECT_EQ(r.side[0].replay->events, r.side[1].replay->events);
  EXPECT_EQ(r.side[0].replay->garbageSeeds, r.side[1].replay->garbageSeeds);
}

TEST(Lockstep, DifferentStatesEndBothGamesAndWriteBothStates) {
  const auto folder = std::filesystem::temp_directory_path() /
                      ("glintrow-net-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // Files of earlier games: only the newest few are kept, these older ones go.
  for (int i = 0; i < 6; ++i) {
    const auto old = folder / ("glintrow-out-of-step-old-" + std::to_string(i) + ".txt");
    std::ofstream(old) << "old\n";
    std::filesystem::last_write_time(old, std::filesystem::last_write_time(old) - std::chrono::hours(1 + i));
  }
  PairOptions options;
  options.seed = 3;
  options.tickLimit = 400;
  options.writeDump = [&](const std::string& name, const std::string& text) {
    return WriteKeptFile(folder, name, text, DumpFilePrefix, DumpFileSuffix, KeptDumpFiles).string();
  };
  // The joiner's game alone takes a wrong turn from tick 40 on (every tick, so no
  // correction of a guess can undo it).
  options.check = [](int side, Game& game) -> std::string {
    if (side == 1 && game.State().TickCounter >= 40) game.State().Score[0] = 100000 + game.State().TickCounter;
    return {};
  };
  const PairResult r = PlayPair(options);
  EXPECT_EQ(r.side[0].endText, "The games went out of step: Right reported a different state of the game.");
  EXPECT_EQ(r.side[1].endText, "The games went out of step: Left reported a different state of the game.");
  for (const SideResult& side : r.side) EXPECT_LT(side.ticks, 100);
  int files = 0;
  int old = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    ++files;
    if (entry.path().filename().string().find("-old-") != std::string::npos) {
      ++old;
      continue;
    }
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("== This side"), std::string::npos);
    EXPECT_NE(text.str().find("== The other side"), std::string::npos);
    EXPECT_EQ(text.str().find("(it did not arrive)"), std::string::npos);
    EXPECT_NE(text.str().find("well 1:"), std::string::npos);
  }
  // Both new files, and the newest two of the old ones.
  EXPECT_EQ(files, 4);
  EXPECT_EQ(old, 2);
  EXPECT_TRUE(std::filesystem::exists(folder / "glintrow-out-of-step-old-0.txt"));
  std::filesystem::remove_all(folder);
}

TEST(Lockstep, StopOnOneSideEndsTheOtherWithItsName) {
  PairOptions options;
  options.tickLimit = 1000;
  options.script = [](int side, std::uint32_t tick, Session& session) {
    if (side == 0 && tick == 60) session.SendStop();
  };
  const PairResult r = PlayPair(options);
  EXPECT_EQ(r.side[0].endText, "");
  EXPECT_EQ(r.side[1].endText, "Left stopped the game.");
  EXPECT_LT(r.side[1].ticks, 100);
}

TEST(Lockstep, AStallOfSomeSecondsIsRiddenOutAndTheGameGoesOn) {
  PairOptions options;
  options.seed = 9;
  options.tickLimit = 150;
  // Longer than a link used to be allowed to stay quiet; well inside the limit now.
  options.script = [](int side, std::uint32_t tick, Session&) {
    if (side == 0 && tick == 60) std::this_thread::sleep_for(std::chrono::milliseconds(6000));
  };
  const PairResult r = PlayPair(options);
  ExpectSameGame(r, options.tickLimit);
}

// A guessed tick that raised (or kept) the left player's level, then corrected: the tune
// must follow the level the correction leaves, as a level change in play starts it.
TEST(Lockstep, ACorrectionThatChangesTheLeftLevelStartsThatLevelsTune) {
  constexpr std::int64_t kWrongAt = 80;
  PairOptions options;
  options.seed = 12;
  options.startLevel = 2;
  options.tickLimit = 120;
  // Every tick goes back one tick and runs it again from the saved state.
  options.forcedRollbackDepth = 1;
  // The joiner's ticks, counted; its level as it stood, and the tunes started after
  // the present was made wrong (only side 1's thread touches these).
  std::int64_t ticks = 0;
  int trueLevel = -1;
  std::vector<std::pair<std::int64_t, int>> tunes;
  options.check = [&](int side, Game& game) -> std::string {
    if (side != 1) return "";
    if (++ticks == kWrongAt) {
      // As a wrong guess would leave it: the present a level above what the keys make.
      trueLevel = game.State().Level[0];
      game.State().Level[0] = trueLevel + 1;
    }
    return "";
  };
  options.levelTune = [&](int side, int level) {
    if (side == 1 && trueLevel >= 0) tunes.emplace_back(ticks, level);
  };
  const PairResult r = PlayPair(options);
  ASSERT_EQ(r.side[1].setupError, "");
  ASSERT_GE(r.side[1].ticks, kWrongAt + 2);
  ASSERT_FALSE(tunes.empty()) << "the correction from level " << trueLevel + 1 << " back to " << trueLevel
                              << " started no tune";
  // Started at the next tick's beginning, for the level the keys really make.
  EXPECT_EQ(tunes.front(), std::make_pair(kWrongAt, trueLevel));
}

TEST(Lockstep, ALinkThatGoesQuietEndsTheGameOnTheOtherSide) {
  PairOptions options;
  options.tickLimit = 1000;
  options.quietLimitMs = 1000;
  // The host hangs for three times the limit in the middle of the game.
  options.script = [](int side, std::uint32_t tick, Session&) {
    if (side == 0 && tick == 60) std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  };
  const PairResult r = PlayPair(options);
  EXPECT_EQ(r.side[1].endText, "The connection to Left was lost.");
  EXPECT_LT(r.side[1].ticks, 100);
  EXPECT_LT(r.side[0].ticks, 1000);
}

// ---- Sessions against a peer that does not follow the rules ----

// Runs sessions and a raw ENet peer on one thread until done() or a generous bound.
template <typename Done>
void ServiceUntil(std::initializer_list<Session*> sessions, ENetHost* raw, Done done, int limitMs = 15000) {
  const auto start = std::chrono::steady_clock::now();
  while (!done() && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(limitMs)) {
    for (Session* s : sessions) s->Service(1);
    if (raw) {
      ENetEvent event;
      while (enet_host_service(raw, &event, 1) > 0)
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    }
  }
}

TEST(Session, ADifferentVersionIsRefusedAndTheHostWaitsOn) {
  SessionConfig hostConfig;
  hostConfig.port = 0;
  hostConfig.name = "Ann";
  hostConfig.version = "2.0";
  Session host(hostConfig);
  ASSERT_TRUE(host.Open());
  SessionConfig joinConfig;
  joinConfig.host = false;
  joinConfig.port = host.BoundPort();
  joinConfig.name = "Bob";
  joinConfig.version = "2.1";
  Session join(joinConfig);
  ASSERT_TRUE(join.Open());
  ServiceUntil({&host, &join}, nullptr, [&] { return !host.Notice().empty() && join.Ended(); });
  // The visitor cannot play here; the host goes on waiting for one who can, and says why Bob could not.
  EXPECT_EQ(host.phase(), Phase::Waiting) << host.EndText();
  EXPECT_EQ(host.Notice(), "Bob tried to join with Glintrow 2.1; both players need the same version (2.0).");
  EXPECT_EQ(join.EndText(),
            "Ann plays Glintrow 2.0 (network protocol 2); this is Glintrow 2.1 (network protocol 2). "
            "Both players need the same version.");
}

TEST(Session, APauseOnEitherSideReachesTheOther) {
  SessionConfig hostConfig;
  hostConfig.port = 0;
  hostConfig.name = "Ann";
  Session host(hostConfig);
  ASSERT_TRUE(host.Open());
  SessionConfig joinConfig;
  joinConfig.host = false;
  joinConfig.port = host.BoundPort();
  joinConfig.name = "Bob";
  Session join(joinConfig);
  ASSERT_TRUE(join.Open());
  ServiceUntil({&host, &join}, nullptr, [&] { return host.phase() == Phase::Ready && join.phase() == Phase::Ready; });
  ASSERT_EQ(join.phase(), Phase::Ready) << join.EndText();
  EXPECT_EQ(join.PeerName(), "Ann");
  EXPECT_EQ(host.PeerName(), "Bob");
  EXPECT_EQ(join.Setup(), host.Setup());

  std::optional<bool> paused;
  host.SendPause(true);
  ServiceUntil({&host, &join}, nullptr, [&] { return (paused = join.TakePeerPause()).has_value(); });
  EXPECT_EQ(paused, std::optional<bool>(true));
  join.SendPause(false);
  ServiceUntil({&host, &join}, nullptr, [&] { return (paused = host.TakePeerPause()).has_value(); });
  EXPECT_EQ(paused, std::optional<bool>(false));
  EXPECT_FALSE(host.TakePeerPause().has_value());  // each change is taken once
}

TEST(Session, JoiningWhereNoOneListensEndsWithAClearMessage) {
  SessionConfig config;
  config.host = false;
  config.port = 9;  // discard: nothing answers
  config.connectTimeoutMs = 1500;
  Session join(config);
  ASSERT_TRUE(join.Open());
  ServiceUntil({&join}, nullptr, [&] { return join.Ended(); });
  EXPECT_EQ(join.EndText(), "The host at 127.0.0.1 port 9 could not be reached.");
}

// A host and a joiner on loopback, each a session of this program.
struct Pair {
  explicit Pair(int greetLimitMs = GreetLimitMs) {
    SessionConfig h;
    h.port = 0;
    h.name = "Ann";
    h.version = "2.0";
    h.greetLimitMs = greetLimitMs;
    host = std::make_unique<Session>(h);
  }
  std::unique_ptr<Session> Joiner(const std::string& name) {
    SessionConfig j;
    j.host = false;
    j.port = host->BoundPort();
    j.name = name;
    j.version = "2.0";
    return std::make_unique<Session>(j);
  }
  std::unique_ptr<Session> host;
};

TEST(Session, AJoinerArrivingDuringAGameIsToldItIsTakenAndTheGameGoesOn) {
  Pair pair;
  ASSERT_TRUE(pair.host->Open());
  auto bob = pair.Joiner("Bob");
  ASSERT_TRUE(bob->Open());
  ServiceUntil({pair.host.get(), bob.get()}, nullptr,
               [&] { return pair.host->phase() == Phase::Ready && bob->phase() == Phase::Ready; });
  ASSERT_EQ(bob->phase(), Phase::Ready) << bob->EndText();
  auto carol = pair.Joiner("Carol");
  ASSERT_TRUE(carol->Open());
  ServiceUntil({pair.host.get(), bob.get(), carol.get()}, nullptr, [&] { return carol->Ended(); });
  EXPECT_EQ(carol->EndText(), "Ann is already playing a game.");
  EXPECT_EQ(pair.host->phase(), Phase::Ready) << pair.host->EndText();
  EXPECT_EQ(bob->phase(), Phase::Ready) << bob->EndText();
}

// Visitors that knock on a waiting host and do not greet as a player should.
struct VisitorCase {
  const char* what;
  int count;  // how many such visitors at once
  enum { HalfOpen, Silent, Garbage, PingFirst, OtherVersion } kind;
  const char* notice;  // what the waiting host says of them
};

class Visitors : public ::testing::TestWithParam<VisitorCase> {};

TEST_P(Visitors, AreDroppedAndTheHostWaitsOnForAnHonestJoiner) {
  const VisitorCase& c = GetParam();
  Pair pair(1000);
  ASSERT_TRUE(pair.host->Open());
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  address.port = pair.host->BoundPort();
  std::vector<ENetHost*> raws;
  std::vector<ENetHost*> serviced;  // the ones that answer the host's side of ENet
  for (int i = 0; i < c.count; ++i) {
    ENetHost* raw = enet_host_create(nullptr, 1, 1, 0, 0);
    ASSERT_NE(raw, nullptr);
    raws.push_back(raw);
    enet_host_connect(raw, &address, 1, 0);
    // Half-open: one knock goes out and nothing is ever answered, as from a forged address.
    enet_host_flush(raw);
    if (c.kind != VisitorCase::HalfOpen) serviced.push_back(raw);
  }
  auto serviceVisitors = [&] {
    for (ENetHost* raw : serviced) {
      ENetEvent event;
      while (enet_host_service(raw, &event, 0) > 0) {
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        if (event.type != ENET_EVENT_TYPE_CONNECT) continue;
        std::vector<std::uint8_t> bytes;
        if (c.kind == VisitorCase::Garbage) bytes = {0xde, 0xad};
        if (c.kind == VisitorCase::PingFirst) bytes = Encode(Ping{7});
        if (c.kind == VisitorCase::OtherVersion) bytes = Encode(Hello{ProtocolVersion, "0.1", "Eve"});
        if (!bytes.empty())
          enet_peer_send(event.peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
      }
    }
  };
  // The visitors have their go first; the host must still be waiting after it.
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(300)) {
    pair.host->Service(1);
    serviceVisitors();
  }
  EXPECT_EQ(pair.host->phase(), Phase::Waiting) << pair.host->EndText();

  auto bob = pair.Joiner("Bob");
  ASSERT_TRUE(bob->Open());
  const auto joinStart = std::chrono::steady_clock::now();
  while (!(pair.host->phase() == Phase::Ready && bob->phase() == Phase::Ready) && !bob->Ended() &&
         !pair.host->Ended() && std::chrono::steady_clock::now() - joinStart < std::chrono::seconds(15)) {
    pair.host->Service(1);
    bob->Service(1);
    serviceVisitors();
  }
  EXPECT_EQ(pair.host->phase(), Phase::Ready) << pair.host->EndText();
  EXPECT_EQ(bob->phase(), Phase::Ready) << bob->EndText();
  EXPECT_EQ(pair.host->PeerName(), "Bob");
  EXPECT_EQ(pair.host->Notice(), c.notice);
  for (ENetHost* raw : raws) enet_host_destroy(raw);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Visitors,
    ::testing::Values(
        // As many half-open knocks as the host has room for: every slot is taken.
        VisitorCase{"half_open_in_every_slot", HostPeerSlots, VisitorCase::HalfOpen, ""},
        VisitorCase{"connected_and_silent", 2, VisitorCase::Silent, ""},
        VisitorCase{"garbage_first", 1, VisitorCase::Garbage, ""},
        VisitorCase{"a_ping_before_greeting", 1, VisitorCase::PingFirst, ""},
        VisitorCase{"another_version", 1, VisitorCase::OtherVersion,
                    "Eve tried to join with Glintrow 0.1; both players need the same version (2.0)."}),
    [](const ::testing::TestParamInfo<VisitorCase>& info) { return std::string(info.param.what); });

TEST(Session, ABurstOfPauseFlipsTravelsAsWhereItEnded) {
  Pair pair;
  ASSERT_TRUE(pair.host->Open());
  auto bob = pair.Joiner("Bob");
  ASSERT_TRUE(bob->Open());
  ServiceUntil({pair.host.get(), bob.get()}, nullptr,
               [&] { return pair.host->phase() == Phase::Ready && bob->phase() == Phase::Ready; });
  ASSERT_EQ(bob->phase(), Phase::Ready) << bob->EndText();
  // A held key flipping the pause far faster than anyone reads it.
  int changesSeen = 0;
  bool paused = false;
  for (int i = 0; i < 4 * MaxMessagesPerSecond; ++i) {
    pair.host->SendPause(i % 2 == 0);
    pair.host->Service(0);
    bob->Service(0);
    if (const std::optional<bool> asked = bob->TakePeerPause()) {
      paused = *asked;
      ++changesSeen;
    }
  }
  pair.host->SendPause(true);
  ServiceUntil({pair.host.get(), bob.get()}, nullptr, [&] {
    if (const std::optional<bool> asked = bob->TakePeerPause()) {
      paused = *asked;
      ++changesSeen;
    }
    return paused;
  });
  EXPECT_FALSE(bob->Ended()) << bob->EndText();
  EXPECT_FALSE(pair.host->Ended()) << pair.host->EndText();
  EXPECT_TRUE(paused);
  EXPECT_LT(changesSeen, MaxMessagesPerSecond);
}

// Drives a game through a session as a window does: every tick waits for the other
// side's keys, calling idle while it waits.
class DrivenHost : public NullHost {
 public:
  DrivenHost(Session& session, std::function<void()> idle) : session_(session), idle_(std::move(idle)) {}
  Game* game = nullptr;
  void BeginTick() override {
    if (!session_.BeginTick(*game, idle_)) game->EndNow();
  }
  std::uint64_t GarbageSeed() override { return session_.NextGarbageSeed(); }

 private:
  Session& session_;
  std::function<void()> idle_;
};

TEST(Session, AWrongStateHashWithNoStateToFollowEndsTheGameWithoutHoldingItStill) {
  const auto folder = std::filesystem::temp_directory_path() /
                      ("glintrow-net-hash-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  SessionConfig config;
  config.port = 0;
  config.name = "Ann";
  config.version = "2.0";
  config.fixedInputDelay = 3;
  config.writeDump = [&](const std::string& name, const std::string& text) {
    return WriteKeptFile(folder, name, text, DumpFilePrefix, DumpFileSuffix, KeptDumpFiles).string();
  };
  Session host(config);
  ASSERT_TRUE(host.Open());

  // The other side plays along with empty keys and answers every state hash
  // with a wrong one, and never sends its state.
  ENetHost* raw = enet_host_create(nullptr, 1, 1, 0, 0);
  ASSERT_NE(raw, nullptr);
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  address.port = host.BoundPort();
  enet_host_connect(raw, &address, 1, 0);
  bool dumpSeen = false;
  auto serviceRaw = [&] {
    ENetEvent event;
    while (enet_host_service(raw, &event, 0) > 0) {
      auto send = [&](const Message& m) {
        const auto bytes = Encode(m);
        enet_peer_send(event.peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
      };
      if (event.type == ENET_EVENT_TYPE_CONNECT) send(Hello{ProtocolVersion, "2.0", "Mallory"});
      if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
      const Decoded d = Decode(event.packet->data, event.packet->dataLength);
      enet_packet_destroy(event.packet);
      if (!d.message) continue;
      if (const auto* ping = std::get_if<Ping>(&*d.message)) send(Pong{ping->stamp});
      // No keys of its own, for every tick the host has sent keys for.
      if (const auto* input = std::get_if<Input>(&*d.message)) {
        const std::uint32_t end = input->first + static_cast<std::uint32_t>(input->ticks.size());
        if (end > input->ack)
          send(Input{end, input->now, input->ack, std::vector<std::vector<Action>>(end - input->ack)});
      }
      if (const auto* hash = std::get_if<StateHash>(&*d.message)) send(StateHash{hash->tick, hash->hash ^ 1});
      if (std::holds_alternative<StateDump>(*d.message)) dumpSeen = true;
    }
  };
  ServiceUntil({&host}, nullptr, [&] {
    serviceRaw();
    return host.phase() == Phase::Ready || host.Ended();
  });
  ASSERT_EQ(host.phase(), Phase::Ready) << host.EndText();

  // Once this side has sent its state, the wait for the other's goes on with the
  // idle work running (a window's events), not stuck inside the session.
  int idleWhileAwaiting = 0;
  DrivenHost driver(host, [&] {
    serviceRaw();
    if (dumpSeen) ++idleWhileAwaiting;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  Game game(driver);
  driver.game = &game;
  PrepareGame(game, host.Setup());
  game.RunGame(host.Setup().startLevel);

  EXPECT_EQ(host.EndText(), "The games went out of step: Mallory reported a different state of the game.");
  EXPECT_GT(idleWhileAwaiting, 10);
  ASSERT_FALSE(host.DumpPath().empty());
  std::ifstream in(host.DumpPath());
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("(it did not arrive)"), std::string::npos);
  enet_host_destroy(raw);
  std::filesystem::remove_all(folder);
}

struct RudeCase {
  const char* what;
  std::vector<std::vector<std::uint8_t>> messages;  // sent after a valid greeting and the game's start
  int repeat = 1;
  const char* expected;
};

class RudePeer : public ::testing::TestWithParam<RudeCase> {};

std::vector<std::uint8_t> Bytes(const Message& m) { return Encode(m); }

// A raw ENet client greets a host session properly, lets it start the game, then
// sends what the case says: the session must end with the expected text.
TEST_P(RudePeer, IsDisconnected) {
  SessionConfig config;
  config.port = 0;
  config.name = "Ann";
  config.fixedInputDelay = 3;
  Session host(config);
  ASSERT_TRUE(host.Open());

  ENetHost* raw = enet_host_create(nullptr, 1, 1, 0, 0);
  ASSERT_NE(raw, nullptr);
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  address.port = host.BoundPort();
  ENetPeer* peer = enet_host_connect(raw, &address, 1, 0);
  auto send = [&](const std::vector<std::uint8_t>& bytes) {
    enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
  };
  // Answer the host's pings as a real joiner would, until it starts the game.
  const auto start = std::chrono::steady_clock::now();
  bool greeted = false;
  while (host.phase() != Phase::Ready && !host.Ended() &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(15)) {
    host.Service(1);
    ENetEvent event;
    while (enet_host_service(raw, &event, 1) > 0) {
      if (event.type == ENET_EVENT_TYPE_CONNECT && !greeted) {
        send(Bytes(Hello{ProtocolVersion, "2.0", "Mallory"}));
        greeted = true;
      }
      if (event.type == ENET_EVENT_TYPE_RECEIVE) {
        const Decoded d = Decode(event.packet->data, event.packet->dataLength);
        if (d.message && std::holds_alternative<Ping>(*d.message))
          send(Bytes(Pong{std::get<Ping>(*d.message).stamp}));
        enet_packet_destroy(event.packet);
      }
    }
  }
  ASSERT_EQ(host.phase(), Phase::Ready) << host.EndText();
  for (int i = 0; i < GetParam().repeat; ++i)
    for (const auto& m : GetParam().messages) send(m);
  enet_host_flush(raw);
  ServiceUntil({&host}, raw, [&] { return host.Ended(); });
  EXPECT_EQ(host.EndText(), GetParam().expected);
  enet_host_destroy(raw);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RudePeer,
    ::testing::Values(
        RudeCase{"garbage", {{0xde, 0xad}}, 1,
                 "The connection to Mallory was closed: unknown message type."},
        RudeCase{"bad key code", {{3, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 1, 1, 9}}, 1,
                 "The connection to Mallory was closed: bad key code."},
        RudeCase{"keys far ahead", {Bytes(Input{0, 0, 3, std::vector<std::vector<Action>>(60)})}, 1,
                 "The connection to Mallory was closed: keys for an unexpected tick."},
        RudeCase{"a clock far ahead", {Bytes(Input{0, 5000, 3, {{}}})}, 1,
                 "The connection to Mallory was closed: keys for an unexpected tick."},
        RudeCase{"keys skipping a tick", {Bytes(Input{0, 0, 3, {{}}}), Bytes(Input{0, 0, 5, {{}}})}, 1,
                 "The connection to Mallory was closed: keys for an unexpected tick."},
        RudeCase{"an acknowledgement of keys never sent", {Bytes(Input{900, 0, 3, {{}}})}, 1,
                 "The connection to Mallory was closed: an acknowledgement of keys never sent."},
        RudeCase{"a flood of keys", {Bytes(Input{0, 0, 3, {}})}, 2 * MaxInputsPerSecond,
                 "The connection to Mallory was closed: it sent too many messages."},
        RudeCase{"greeting twice", {Bytes(Hello{ProtocolVersion, "2.0", "Mallory"})}, 1,
                 "The connection to Mallory was closed: it greeted twice."},
        RudeCase{"a start from the joiner", {Bytes(Start{1, 50, 0, 2})}, 1,
                 "The connection to Mallory was closed: an unexpected start."},
        RudeCase{"hash off the grid", {Bytes(StateHash{31, 1})}, 1,
                 "The connection to Mallory was closed: a state hash for an unexpected tick."},
        RudeCase{"a flood of pings", {Bytes(Ping{1})}, 2 * MaxMessagesPerSecond, 
                 "The connection to Mallory was closed: it sent too many messages."},
        RudeCase{"stop", {Bytes(Stop{})}, 1, "Mallory stopped the game."},
        RudeCase{"quit", {Bytes(Quit{})}, 1, "Mallory left the game."}),
    [](const ::testing::TestParamInfo<RudeCase>& info) {
      std::string name = info.param.what;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

}  // namespace
}  // namespace glintrow::net
