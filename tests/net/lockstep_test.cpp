#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/random.h"
#include "net/loopback.h"
#include "net/session.h"
#include "support/relay.h"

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
  ASSERT_EQ(r.side[0].tickHashes.size(), r.side[1].tickHashes.size());
  for (std::size_t t = 0; t < r.side[0].tickHashes.size(); ++t)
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
  testing::Relay* relay = nullptr;
  std::unique_ptr<testing::Relay> owner;
  PairOptions options;
  options.seed = 5;
  options.startLevel = 4;
  options.tickLimit = 200;
  options.script = RandomKeys;
  options.route = [&](std::uint16_t hostPort) {
    owner = std::make_unique<testing::Relay>(hostPort, testing::RelayOptions{});
    relay = owner.get();
    return relay->Port();
  };
  const PairResult r = PlayPair(options);
  ExpectSameGame(r, options.tickLimit);
  // The delay was chosen from a round trip of at least 160 ms.
  EXPECT_GE(r.side[0].roundTripMs, 160);
  EXPECT_GE(r.side[0].inputDelay, 4);
  EXPECT_GT(relay->Dropped(), 0u);
}

TEST(Lockstep, DifferentStatesEndBothGamesAndWriteBothStates) {
  const auto folder = std::filesystem::temp_directory_path() /
                      ("glintrow-net-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  PairOptions options;
  options.seed = 3;
  options.tickLimit = 400;
  options.dumpFolder = folder.string();
  // The joiner's game alone takes a wrong turn at tick 40.
  options.check = [](int side, Game& game) -> std::string {
    if (side == 1 && game.State().TickCounter == 40) game.State().Score[0] += 1;
    return {};
  };
  const PairResult r = PlayPair(options);
  for (const SideResult& side : r.side) {
    EXPECT_EQ(side.endText, "The games went out of step.");
    EXPECT_LT(side.ticks, 100);
  }
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    ++files;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("== This side"), std::string::npos);
    EXPECT_NE(text.str().find("== The other side"), std::string::npos);
    EXPECT_EQ(text.str().find("(it did not arrive)"), std::string::npos);
    EXPECT_NE(text.str().find("well 1:"), std::string::npos);
  }
  EXPECT_EQ(files, 2);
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

TEST(Session, DifferentVersionsAreRefusedOnBothSides) {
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
  ServiceUntil({&host, &join}, nullptr, [&] { return host.Ended() && join.Ended(); });
  EXPECT_EQ(host.EndText(),
            "Bob plays Glintrow 2.1 (network protocol 1); this is Glintrow 2.0 (network protocol 1). "
            "Both players need the same version.");
  EXPECT_EQ(join.EndText(),
            "Ann plays Glintrow 2.0 (network protocol 1); this is Glintrow 2.1 (network protocol 1). "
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

  bool paused = false;
  host.SendPause(true);
  ServiceUntil({&host, &join}, nullptr, [&] { return join.TakePeerPause(paused); });
  EXPECT_TRUE(paused);
  join.SendPause(false);
  ServiceUntil({&host, &join}, nullptr, [&] { return host.TakePeerPause(paused); });
  EXPECT_FALSE(paused);
  EXPECT_FALSE(host.TakePeerPause(paused));  // each change is taken once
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
        RudeCase{"bad key code", {{3, 3, 0, 0, 0, 1, 9}}, 1,
                 "The connection to Mallory was closed: bad key code."},
        RudeCase{"keys far ahead", {Bytes(Input{500, {}})}, 1,
                 "The connection to Mallory was closed: keys for an unexpected tick."},
        RudeCase{"keys skipping a tick", {Bytes(Input{3, {}}), Bytes(Input{5, {}})}, 1,
                 "The connection to Mallory was closed: keys for an unexpected tick."},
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
