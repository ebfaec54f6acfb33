#include "session.h"

#include <enet/enet.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>

#include "engine/game.h"
#include "state_hash.h"

#ifndef GLINTROW_VERSION
#define GLINTROW_VERSION "0"
#endif

namespace glintrow::net {

namespace {

// Local keys waiting to travel; more than a player can press in a few ticks.
constexpr std::size_t MaxPressed = 32;
constexpr int PingsToMeasure = 5;
// Events handled in one Service call, so a flood cannot keep it busy.
constexpr int MaxEventsPerService = 256;
// How long a side waits for the other side's state after the games went out of
// step; the window goes on answering meanwhile.
constexpr int DumpWaitMs = 3000;
constexpr int CloseWaitMs = 500;
// Why a host closes a connection, in ENet's disconnect data: a joiner can tell
// "the game is taken" from a lost link.
constexpr enet_uint32 ByeBusy = 1;
constexpr enet_uint32 ByeRefused = 2;

bool EnetReady() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] { ok = enet_initialize() == 0; });
  return ok;
}

}  // namespace

Session::Session(SessionConfig config) : config_(std::move(config)) {
  if (config_.version.empty()) config_.version = GLINTROW_VERSION;
  config_.name = SendableName(config_.name);
  setup_.seed = config_.seed;
  setup_.difficulty = static_cast<std::uint8_t>(config_.difficulty);
  setup_.startLevel = static_cast<std::uint8_t>(std::clamp(config_.startLevel, 0, 9));
}

Session::~Session() {
  CloseLink(false);
  if (enet_) enet_host_destroy(enet_);
}

bool Session::Open() {
  if (!EnetReady()) {
    End("The network could not be started.");
    phase_ = Phase::Closed;
    return false;
  }
  ENetAddress address{};
  address.port = config_.port;
  if (config_.host) {
    address.host = ENET_HOST_ANY;
    if (!config_.address.empty() && enet_address_set_host_ip(&address, config_.address.c_str()) != 0) {
      End("\"" + config_.address + "\" is not an address to listen on.");
      phase_ = Phase::Closed;
      return false;
    }
    enet_ = enet_host_create(&address, HostPeerSlots, 1, 0, 0);
    if (!enet_) {
      End("Port " + std::to_string(config_.port) + " cannot be used; it may be in use by another program.");
      phase_ = Phase::Closed;
      return false;
    }
  } else {
    if (config_.address.empty() || enet_address_set_host(&address, config_.address.c_str()) != 0) {
      End("The host \"" + config_.address + "\" could not be found.");
      phase_ = Phase::Closed;
      return false;
    }
    enet_ = enet_host_create(nullptr, 1, 1, 0, 0);
    if (!enet_) {
      End("The network could not be started.");
      phase_ = Phase::Closed;
      return false;
    }
    peer_ = enet_host_connect(enet_, &address, 1, 0);
    if (!peer_) {
      End("The network could not be started.");
      phase_ = Phase::Closed;
      return false;
    }
  }
  // Nothing the other side sends may make us hold more than this.
  enet_->maximumPacketSize = MaxMessageSize;
  enet_->maximumWaitingData = 64 * MaxMessageSize;
  opened_ = lastReceived_ = lastSent_ = floodWindow_ = Clock::now();
  phase_ = Phase::Waiting;
  return true;
}

std::uint16_t Session::BoundPort() const { return enet_ ? enet_->address.port : 0; }

int Session::SocketHandle() const { return enet_ ? static_cast<int>(enet_->socket) : -1; }

Traffic Session::TrafficSoFar() const {
  Traffic t;
  if (!enet_) return t;
  t.bytesSent = enet_->totalSentData;
  t.bytesReceived = enet_->totalReceivedData;
  t.packetsSent = enet_->totalSentPackets;
  t.packetsReceived = enet_->totalReceivedPackets;
  return t;
}

int Session::MsSince(Clock::time_point t) const {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

void Session::Service(int timeoutMs) {
  if (!enet_ || phase_ == Phase::Closed) return;
  ENetEvent event;
  int wait = std::max(0, timeoutMs);
  for (int n = 0; n < MaxEventsPerService && enet_; ++n) {
    const int got = enet_host_service(enet_, &event, static_cast<enet_uint32>(wait));
    wait = 0;
    if (got <= 0) break;
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        OnConnected(event.peer);
        break;
      case ENET_EVENT_TYPE_RECEIVE:
        if (event.peer == peer_ && phase_ != Phase::Ended)
          Handle(event.packet->data, event.packet->dataLength);
        else if (config_.host && phase_ != Phase::Ended)
          OnVisitor(event.peer, event.packet->data, event.packet->dataLength);
        enet_packet_destroy(event.packet);
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        if (event.peer == peer_) {
          peer_ = nullptr;
          peerGone_ = true;
          // Before the game the link is all there is; in it, the keys already in
          // may still carry this side to the same end, so that is decided by BeginTick.
          if (!config_.host && event.data == ByeBusy && phase_ != Phase::Playing)
            End(WhoCapitalised() + " is already playing a game.");
          else if (phase_ == Phase::Waiting && !config_.host)
            End("The host at " + config_.address + " port " + std::to_string(config_.port) +
                " could not be reached.");
          else if (phase_ == Phase::Greeting || phase_ == Phase::Ready)
            End("The connection to " + Who() + " was lost.");
        } else {
          std::erase_if(visitors_, [&](const Visitor& v) { return v.peer == event.peer; });
        }
        break;
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }
  if (config_.host && phase_ != Phase::Ended && phase_ != Phase::Closed) DropLateVisitors();
  if (outOfStep_ && phase_ == Phase::Playing &&
      (remoteDumpIn_ || !peer_ || peerGone_ || MsSince(outOfStepAt_) >= DumpWaitMs))
    SettleOutOfStep();
  if (phase_ == Phase::Ended || phase_ == Phase::Closed) return;
  FlushPause();

  if (phase_ == Phase::Waiting && !config_.host && MsSince(opened_) > config_.connectTimeoutMs) {
    End("The host at " + config_.address + " port " + std::to_string(config_.port) +
        " could not be reached.");
    CloseLink(false);
    return;
  }
  if (phase_ == Phase::Waiting) return;
  if (peerGone_) {
    // Paused, no tick will come to notice that the other side has gone.
    if (paused_ && phase_ == Phase::Playing) End("The connection to " + Who() + " was lost.");
    return;
  }
  if (MsSince(lastReceived_) > config_.quietLimitMs) {
    End("The connection to " + Who() + " was lost.");
    CloseLink(false);
    return;
  }
  if (gotHello_ && !pingOut_ && MsSince(lastSent_) >= KeepAliveMs) SendPing();
}

void Session::OnConnected(ENetPeer* peer) {
  if (!config_.host) {
    if (phase_ != Phase::Waiting || peer != peer_) {
      enet_peer_disconnect_now(peer, 0);
      return;
    }
    // ENet gives up on a peer that acknowledges nothing for this long.
    enet_peer_timeout(peer_, 0, static_cast<enet_uint32>(config_.quietLimitMs / 2),
                      static_cast<enet_uint32>(config_.quietLimitMs));
    phase_ = Phase::Greeting;
    lastReceived_ = Clock::now();
    Send(Hello{ProtocolVersion, config_.version, config_.name});
    return;
  }
  // The host: whoever knocks is a visitor until it greets as a player of the same
  // version, and the first such becomes the opponent. Until then nothing it does
  // ends the wait; the greeting limit sees to one that says nothing.
  if (std::none_of(visitors_.begin(), visitors_.end(), [&](const Visitor& v) { return v.peer == peer; }))
    visitors_.push_back({peer, Clock::now()});
  SendTo(peer, Hello{ProtocolVersion, config_.version, config_.name});
  // Taken already: told at once, with this player's name, and let go.
  if (phase_ != Phase::Waiting) enet_peer_disconnect_later(peer, ByeBusy);
}

void Session::OnVisitor(ENetPeer* peer, const std::uint8_t* data, std::size_t size) {
  const auto known = std::find_if(visitors_.begin(), visitors_.end(), [&](const Visitor& v) { return v.peer == peer; });
  if (known == visitors_.end() || peer->state != ENET_PEER_STATE_CONNECTED) return;  // on its way out
  const Decoded decoded = Decode(data, size);
  const Hello* hello = decoded.message ? std::get_if<Hello>(&*decoded.message) : nullptr;
  if (!hello) {
    // Not a player of this game, or not one that follows its rules: dropped, and
    // the host goes on waiting.
    visitors_.erase(known);
    enet_peer_disconnect_now(peer, ByeRefused);
    return;
  }
  if (phase_ != Phase::Waiting) {
    enet_peer_disconnect_later(peer, ByeBusy);
    return;
  }
  if (hello->protocol != ProtocolVersion || hello->version != config_.version) {
    // It reads our version from our greeting and says so on its side; here the
    // wait goes on, with a word on why nobody came.
    notice_ = hello->name + " tried to join with Glintrow " + hello->version + "; both players need the same version (" +
              config_.version + ").";
    visitors_.erase(known);
    enet_peer_disconnect_later(peer, ByeRefused);
    return;
  }
  visitors_.erase(known);
  Choose(peer, *hello);
}

void Session::Choose(ENetPeer* peer, const Hello& hello) {
  peer_ = peer;
  enet_peer_timeout(peer_, 0, static_cast<enet_uint32>(config_.quietLimitMs / 2),
                    static_cast<enet_uint32>(config_.quietLimitMs));
  phase_ = Phase::Greeting;
  lastReceived_ = floodWindow_ = Clock::now();
  floodCount_ = 1;
  OnHello(hello);
}

void Session::DropLateVisitors() {
  // Every slot in use that is not the opponent counts, half-open ones included: a
  // single forged knock never becomes an event, yet it holds a slot until dropped.
  for (std::size_t i = 0; i < enet_->peerCount; ++i) {
    ENetPeer* p = &enet_->peers[i];
    if (p == peer_ || p->state == ENET_PEER_STATE_DISCONNECTED) continue;
    const auto known = std::find_if(visitors_.begin(), visitors_.end(), [&](const Visitor& v) { return v.peer == p; });
    if (known == visitors_.end()) {
      visitors_.push_back({p, Clock::now()});
    } else if (MsSince(known->since) > config_.greetLimitMs) {
      visitors_.erase(known);
      enet_peer_disconnect_now(p, ByeRefused);
    }
  }
  std::erase_if(visitors_, [&](const Visitor& v) { return v.peer == peer_ || v.peer->state == ENET_PEER_STATE_DISCONNECTED; });
}

void Session::SendTo(ENetPeer* peer, const Message& message) {
  const std::vector<std::uint8_t> bytes = Encode(message);
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
  if (!packet) return;
  if (enet_peer_send(peer, 0, packet) != 0) enet_packet_destroy(packet);
  enet_host_flush(enet_);
}

void Session::Send(const Message& message) {
  if (!peer_ || peerGone_) return;
  const std::vector<std::uint8_t> bytes = Encode(message);
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
  if (!packet) return;
  if (enet_peer_send(peer_, 0, packet) != 0) {
    enet_packet_destroy(packet);
    return;
  }
  enet_host_flush(enet_);
  lastSent_ = Clock::now();
}

void Session::Handle(const std::uint8_t* data, std::size_t size) {
  lastReceived_ = Clock::now();
  if (MsSince(floodWindow_) >= 1000) {
    floodWindow_ = lastReceived_;
    floodCount_ = 0;
  }
  Decoded decoded = Decode(data, size);
  if (!decoded.message) {
    Refuse(decoded.error);
    return;
  }
  const Message& m = *decoded.message;
  // Keys and hashes are held to the lockstep's window, which the other side cannot
  // outrun; everything else it could send without end, so that is counted.
  const bool windowed = std::holds_alternative<Input>(m) || std::holds_alternative<StateHash>(m);
  if (!windowed && ++floodCount_ > MaxMessagesPerSecond) {
    Refuse("it sent too many messages");
    return;
  }
  const bool inGame = phase_ == Phase::Ready || phase_ == Phase::Playing;
  if (const auto* hello = std::get_if<Hello>(&m)) {
    // The host chose its opponent by its greeting; the joiner hears the host's here.
    if (gotHello_) return Refuse("it greeted twice");
    OnHello(*hello);
  } else if (!gotHello_) {
    Refuse("it did not greet first");
  } else if (const auto* ping = std::get_if<Ping>(&m)) {
    Send(Pong{ping->stamp});
  } else if (const auto* pong = std::get_if<Pong>(&m)) {
    OnPong(*pong);
  } else if (const auto* start = std::get_if<Start>(&m)) {
    if (config_.host || phase_ != Phase::Greeting) return Refuse("an unexpected start");
    setup_ = *start;
    phase_ = Phase::Ready;
  } else if (!inGame) {
    Refuse("a game message before the game");
  } else if (const auto* input = std::get_if<Input>(&m)) {
    OnInput(*input);
  } else if (const auto* hash = std::get_if<StateHash>(&m)) {
    OnStateHash(*hash);
  } else if (const auto* dump = std::get_if<StateDump>(&m)) {
    OnStateDump(*dump);
  } else if (const auto* pause = std::get_if<Pause>(&m)) {
    // Both sides agree on this pause now; a change of ours not yet sent is overtaken.
    peerPaused_ = paused_ = pauseWanted_ = pauseShared_ = pause->paused;
    peerPauseChanged_ = true;
  } else if (std::holds_alternative<Stop>(m)) {
    End(Who() + " stopped the game.");
    CloseLink(true);
  } else if (std::holds_alternative<Quit>(m)) {
    End(Who() + " left the game.");
    CloseLink(true);
  }
}

void Session::OnHello(const Hello& hello) {
  gotHello_ = true;
  peerName_ = hello.name;
  if (hello.protocol != ProtocolVersion || hello.version != config_.version) {
    End(peerName_ + " plays Glintrow " + hello.version + " (network protocol " + std::to_string(hello.protocol) +
        "); this is Glintrow " + config_.version + " (network protocol " + std::to_string(ProtocolVersion) +
        "). Both players need the same version.");
    CloseLink(true);
    return;
  }
  // Both sides time the link: the host to choose the input delay, the joiner to know it.
  SendPing();
}

void Session::SendPing() {
  pingStamp_ = pingStamp_ * 1664525u + 1013904223u;
  pingOut_ = true;
  pingSent_ = Clock::now();
  Send(Ping{pingStamp_});
}

void Session::OnPong(const Pong& pong) {
  if (!pingOut_ || pong.stamp != pingStamp_) return;  // a late answer: harmless, and counted as a message
  pingOut_ = false;
  const int rtt = MsSince(pingSent_);
  if (!config_.host) {
    if (phase_ != Phase::Greeting && phase_ != Phase::Ready) return;
    if (pingsAnswered_ >= PingsToMeasure) return;
    rttMs_ = std::max(rttMs_, rtt);
    if (++pingsAnswered_ < PingsToMeasure) SendPing();
    return;
  }
  if (phase_ != Phase::Greeting) return;
  rttMs_ = std::max(rttMs_, rtt);
  if (++pingsAnswered_ < PingsToMeasure) {
    SendPing();
    return;
  }
  // A key sealed now must reach the other side before it runs that tick: half a
  // round trip, with half a tick to spare for jitter, and one more tick for the
  // tick in progress.
  const int tick = std::max(1, config_.tickMs);
  int delay = (rttMs_ / 2 + tick / 2 + tick - 1) / tick + 1;
  if (config_.fixedInputDelay > 0) delay = config_.fixedInputDelay;
  setup_.inputDelay = static_cast<std::uint8_t>(std::clamp(delay, 2, MaxInputDelay));
  Send(setup_);
  phase_ = Phase::Ready;
}

void Session::OnInput(const Input& input) {
  // Inputs come in order, one per tick, and never further ahead than the other
  // side can be: it waits for ours, which are InputDelay ahead of our tick.
  const std::uint32_t limit = tick_ + 2u * setup_.inputDelay + 1u;
  if (nextRemoteTick_ == 0) nextRemoteTick_ = setup_.inputDelay;
  if (input.tick != nextRemoteTick_ || input.tick > limit) return Refuse("keys for an unexpected tick");
  if (remoteInputs_.empty()) remoteBase_ = input.tick;
  remoteInputs_.push_back(input.actions);
  ++nextRemoteTick_;
}

void Session::OnStateHash(const StateHash& hash) {
  const std::uint32_t limit = tick_ + 2u * setup_.inputDelay + HashInterval;
  if (hash.tick == 0 || hash.tick % HashInterval != 0 || hash.tick <= lastRemoteHashTick_ || hash.tick > limit)
    return Refuse("a state hash for an unexpected tick");
  lastRemoteHashTick_ = hash.tick;
  remoteHashes_.push_back(hash);
  if (remoteHashes_.size() > 8) return Refuse("too many state hashes ahead");
  CompareHashes();
}

void Session::CompareHashes() {
  while (!remoteHashes_.empty() && !outOfStep_) {
    const StateHash remote = remoteHashes_.front();
    auto local = std::find_if(localHashes_.begin(), localHashes_.end(),
                              [&](const HashPoint& h) { return h.tick == remote.tick; });
    if (local == localHashes_.end()) {
      if (remote.tick < tick_) return Refuse("a state hash for a tick long past");
      return;  // we have not reached that tick yet
    }
    remoteHashes_.pop_front();
    if (local->hash != remote.hash) {
      localDump_ = local->dump;
      OutOfStep(remote.tick);
      return;
    }
    localHashes_.erase(localHashes_.begin(), local + 1);
  }
}

void Session::OutOfStep(std::uint32_t tick) {
  outOfStep_ = true;
  outOfStepTick_ = tick;
  outOfStepAt_ = Clock::now();
  Send(StateDump{tick, localDump_});
  // The game stands still from here. The other side's state is awaited for the
  // file while the network is serviced as usual (Service settles it), so nothing
  // freezes; the file is written without it if it never comes.
  if (remoteDumpIn_) SettleOutOfStep();
}

void Session::SettleOutOfStep() {
  WriteDump();
  End("The games went out of step: " + Who() + " reported a different state of the game.");
  CloseLink(true);
}

void Session::OnStateDump(const StateDump& dump) {
  if (remoteDumpIn_) return Refuse("a second state");
  remoteDumpIn_ = true;
  remoteDump_ = dump.text;
  if (outOfStep_) return;  // Service settles it
  // The other side found the hashes differ first; record our side of that tick.
  auto local = std::find_if(localHashes_.begin(), localHashes_.end(),
                            [&](const HashPoint& h) { return h.tick == dump.tick; });
  localDump_ = local != localHashes_.end() ? local->dump : std::string("(this side has no state for that tick)\n");
  OutOfStep(dump.tick);
}

void Session::WriteDump() {
  // The name is made here from the clock and numbers only; nothing from the
  // network reaches it.
  char stamp[32] = "";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S-", &local);
  if (!config_.writeDump) return;
  const std::string name = std::string(DumpFilePrefix) + stamp + (config_.host ? "host" : "join") + "-tick" +
                           std::to_string(outOfStepTick_) + DumpFileSuffix;
  const std::string text = "The games went out of step at tick " + std::to_string(outOfStepTick_) + ".\n\n" +
                           "== This side (" + config_.name + ", player " + std::to_string(LocalPlayer() + 1) + ")\n" +
                           localDump_ + "\n== The other side (" + Who() + ")\n" +
                           (remoteDumpIn_ ? remoteDump_ : std::string("(it did not arrive)\n"));
  dumpPath_ = config_.writeDump(name, text);
}

void Session::Refuse(const std::string& why) {
  End("The connection to " + Who() + " was closed: " + why + ".");
  CloseLink(false);
}

void Session::End(const std::string& text) {
  if (phase_ == Phase::Ended) return;
  phase_ = Phase::Ended;
  endText_ = text;
}

void Session::CloseLink(bool graceful) {
  if (!enet_ || !peer_) return;
  ENetPeer* peer = peer_;
  peer_ = nullptr;
  if (!graceful || peerGone_) {
    enet_peer_disconnect_now(peer, 0);
    enet_host_flush(enet_);
    return;
  }
  // What is queued (a Stop, the last keys) goes out before the link closes.
  enet_peer_disconnect_later(peer, 0);
  const auto start = Clock::now();
  ENetEvent event;
  for (int n = 0; n < 1000 && MsSince(start) < CloseWaitMs; ++n) {
    const int got = enet_host_service(enet_, &event, 10);
    if (got < 0) break;
    if (got == 0) continue;
    if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    if (event.type == ENET_EVENT_TYPE_DISCONNECT && event.peer == peer) return;
  }
  enet_peer_reset(peer);
}

// ---- The game -------------------------------------------------------------------------

void Session::PressKey(Action action) {
  if (pressed_.size() < MaxPressed) pressed_.push_back(action);
}

bool Session::BeginTick(Game& game, const std::function<void()>& idle) {
  if (phase_ == Phase::Ready) {
    phase_ = Phase::Playing;
    localBase_ = remoteBase_ = setup_.inputDelay;
    if (nextRemoteTick_ == 0) nextRemoteTick_ = setup_.inputDelay;
  }
  if (phase_ != Phase::Playing) return false;
  if (outOfStep_) return AwaitEnd(idle);
  FlushPause();
  const std::uint32_t t = tick_;
  const std::uint32_t delay = setup_.inputDelay;

  Input input{t + delay, {}};
  while (!pressed_.empty() && static_cast<int>(input.actions.size()) < MaxKeysPerTick) {
    input.actions.push_back(pressed_.front());
    pressed_.pop_front();
  }
  localInputs_.push_back(input.actions);
  Send(input);

  if (t > 0 && t % HashInterval == 0) {
    const std::uint64_t hash = HashState(game.State());
    localHashes_.push_back({t, hash, DescribeState(game.State())});
    if (localHashes_.size() > 8) localHashes_.pop_front();
    Send(StateHash{t, hash});
    CompareHashes();
    if (phase_ != Phase::Playing) return false;
    if (outOfStep_) return AwaitEnd(idle);
  }

  // Until the first keys sent can arrive, every tick is known to have none.
  if (t >= delay) {
    struct Hold {
      Session& s;
      ~Hold() { s.holding_ = false; }
    } hold{*this};
    holdStart_ = Clock::now();
    holding_ = true;
    while (remoteInputs_.empty() || remoteBase_ > t) {
      if (phase_ != Phase::Playing) return false;
      if (outOfStep_) return AwaitEnd(idle);
      if (peerGone_) {
        End("The connection to " + Who() + " was lost.");
        return false;
      }
      if (idle) {
        idle();
        Service(0);
      } else {
        Service(10);
      }
    }
    const std::vector<Action> local = std::move(localInputs_.front());
    const std::vector<Action> remote = std::move(remoteInputs_.front());
    localInputs_.pop_front();
    remoteInputs_.pop_front();
    ++localBase_;
    ++remoteBase_;
    const std::vector<Action>& first = LocalPlayer() == 0 ? local : remote;
    const std::vector<Action>& second = LocalPlayer() == 0 ? remote : local;
    for (Action a : first) game.Act(0, a);
    for (Action a : second) game.Act(1, a);
  }
  ++tick_;
  return true;
}

bool Session::AwaitEnd(const std::function<void()>& idle) {
  // Bounded: Service ends the session once the other side's state is in, the link
  // is gone, or the wait for it is over.
  while (!Ended()) {
    if (idle) {
      idle();
      Service(0);
    } else {
      Service(10);
    }
  }
  return false;
}

int Session::HeldForMs() const {
  if (phase_ != Phase::Playing) return 0;
  if (holding_) return MsSince(holdStart_);
  // Standing still (paused, a box open) both sides still hear from each other
  // every KeepAliveMs; past that (and a round trip) the other side has gone quiet.
  return std::max(0, MsSince(lastReceived_) - KeepAliveMs - std::max(0, rttMs_));
}

std::uint64_t Session::NextGarbageSeed() { return SharedGarbageSeed(setup_.seed, ++garbageDraws_); }

void Session::SendPause(bool paused) {
  paused_ = pauseWanted_ = paused;
  FlushPause();
}

void Session::FlushPause() {
  if (pauseWanted_ == pauseShared_ || !peer_ || peerGone_) return;
  if (lastPauseSent_ != Clock::time_point{} && MsSince(lastPauseSent_) < PauseGapMs) return;
  pauseShared_ = pauseWanted_;
  lastPauseSent_ = Clock::now();
  Send(Pause{pauseShared_});
}

void Session::Cancel() {
  End("");
  CloseLink(false);
}

void PrepareGame(Game& game, const Start& setup) {
  game.State() = GameState{};
  GameState& s = game.State();
  s.GameMode = gmTwoPlayer;
  s.Difficulty = setup.difficulty;
  s.StartLevel = setup.startLevel;
  game.Rng().Seed(setup.seed);
}

std::optional<bool> Session::TakePeerPause() {
  if (!peerPauseChanged_) return std::nullopt;
  peerPauseChanged_ = false;
  return peerPaused_;
}

void Session::SendStop() {
  Send(Stop{});
  End("");
  CloseLink(true);
}

void Session::SendQuit() {
  Send(Quit{});
  End("");
  CloseLink(true);
}

void Session::FinishGame() {
  if (phase_ != Phase::Ended) End("");
  CloseLink(true);
}

}  // namespace glintrow::net
