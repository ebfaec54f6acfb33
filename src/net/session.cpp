#include "session.h"

#include <enet/enet.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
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
// Reliable messages go on the first channel; keys, unsequenced, on the second, so
// a lost reliable message never holds them back.
constexpr std::size_t Channels = 2;
constexpr enet_uint8 KeysChannel = 1;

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

// Runs the rules again over saved ticks with nothing shown, sounded or waited
// for; the keys are the session's, guesses included.
class Session::QuietHost : public NullHost {
 public:
  explicit QuietHost(Session& session) : session_(session) {}
  Game* game = nullptr;
  std::uint32_t tick = 0;
  std::uint32_t stopAt = 0;
  bool reached = false;
  void BeginTick() override {
    if (tick == stopAt) {
      // The start of the present: taken, and the run ends here.
      reached = true;
      session_.quietPresent_ = game->State();
      game->EndNow();
      return;
    }
    session_.Save(tick, game->State());
    session_.Apply(*game, tick);
    ++tick;
  }
  std::uint64_t GarbageSeed() override { return session_.NextGarbageSeed(); }
  int LowestTopScore() override { return 1 << 30; }

 private:
  Session& session_;
};

// Applies the keys of confirmed ticks, and draws the shared garbage seeds on a count
// of its own, for the copy of the game that runs confirmed ticks only.
class Session::ConfirmedKeys : public NullHost {
 public:
  explicit ConfirmedKeys(Session& session) : session_(session) {}
  Game* game = nullptr;
  std::uint32_t tick = 0;
  std::uint64_t draws = 0;
  void BeginTick() override {
    if (game) session_.Apply(*game, tick, false);
    ++tick;
  }
  std::uint64_t GarbageSeed() override { return SharedGarbageSeed(session_.setup_.seed, ++draws); }
  int LowestTopScore() override { return 1 << 30; }

 private:
  Session& session_;
};

Host& Session::ConfirmedHost() {
  if (!confirmedKeys_) confirmedKeys_ = std::make_unique<ConfirmedKeys>(*this);
  return *confirmedKeys_;
}

void Session::FollowConfirmed(Game* game) {
  ConfirmedHost();
  confirmedGame_ = game;
  confirmedKeys_->game = game;
  StepConfirmed();
}

void Session::StepConfirmed() {
  // A tick runs once both players' keys for it are in (ours are kept from the
  // oldest confirmed tick on, so they are still here).
  if (!confirmedGame_) return;
  const std::uint32_t end = std::min(nextRemoteTick_, localEnd_);
  while (confirmedKeys_->tick < end && confirmedKeys_->tick >= localBase_ && confirmedKeys_->tick >= remoteBase_) {
    if (!confirmedGame_->Step()) {
      confirmedGame_ = nullptr;  // its game is over
      return;
    }
  }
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
    enet_ = enet_host_create(&address, HostPeerSlots, Channels, 0, 0);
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
    enet_ = enet_host_create(nullptr, 1, Channels, 0, 0);
    if (!enet_) {
      End("The network could not be started.");
      phase_ = Phase::Closed;
      return false;
    }
    peer_ = enet_host_connect(enet_, &address, Channels, 0);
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
  // Keys the other side lacks, or an acknowledgement it waits for, go again while
  // no tick sends them (this side waits, or is paused).
  if (phase_ == Phase::Playing && !outOfStep_ && (peerAck_ < localEnd_ || ackOwed_) &&
      MsSince(lastInputSent_) >= InputResendMs)
    SendInputs(false);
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
  // Hashes and keys of new ticks are held to the game's window, which the other side
  // cannot outrun; keys that bring nothing new are counted, as is everything else
  // it could send without end.
  if (const auto* input = std::get_if<Input>(&m)) {
    if (MsSince(inputWindow_) >= 1000) {
      inputWindow_ = lastReceived_;
      inputCount_ = 0;
    }
    const bool bringsNew = input->first + input->ticks.size() > nextRemoteTick_;
    if (!bringsNew && ++inputCount_ > MaxInputsPerSecond) return Refuse("it sent too many messages");
    // The host's first keys may overtake its start of the game; they come again.
    if (!config_.host && phase_ == Phase::Greeting) return;
  } else if (!std::holds_alternative<StateHash>(m) && ++floodCount_ > MaxMessagesPerSecond) {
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
    StartLockstep();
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
  // Keys apply at once on a near link. Past a tick's round trip they apply one
  // tick late: a tick of delay costs little to feel and saves a tick of every
  // correction the other side makes.
  const int tick = std::max(1, config_.tickMs);
  int delay = rttMs_ >= tick ? 1 : 0;
  if (config_.fixedInputDelay >= 0) delay = config_.fixedInputDelay;
  setup_.inputDelay = static_cast<std::uint8_t>(std::clamp(delay, MinInputDelay, MaxInputDelay));
  Send(setup_);
  phase_ = Phase::Ready;
  StartLockstep();
}

void Session::StartLockstep() {
  // Before the first keys sent can apply, every tick is known to have none.
  const std::uint32_t delay = setup_.inputDelay;
  localInputs_.assign(delay, {});
  remoteInputs_.assign(delay, {});
  localBase_ = remoteBase_ = 0;
  localEnd_ = nextRemoteTick_ = peerAck_ = delay;
  tick_ = highTick_ = confirmedTo_ = 0;
  lastInputSent_ = inputWindow_ = Clock::now();
  inputCount_ = 0;
}

void Session::OnInput(const Input& input) {
  // The other side runs at most MaxPrediction ticks past the last of our keys it
  // has, which are at most InputDelay past our furthest tick; its keys go InputDelay
  // further. Anything beyond, or leaving a gap, is not a game of ours.
  const std::uint32_t delay = setup_.inputDelay;
  const std::uint64_t limit = static_cast<std::uint64_t>(highTick_) + 2u * delay + MaxPrediction + 2u;
  const std::uint64_t end = static_cast<std::uint64_t>(input.first) + input.ticks.size();
  if (input.first > nextRemoteTick_ || end > limit || input.now > limit)
    return Refuse("keys for an unexpected tick");
  if (input.ack > localEnd_) return Refuse("an acknowledgement of keys never sent");
  peerAck_ = std::max(peerAck_, input.ack);
  peerNow_ = std::max(peerNow_, input.now);
  for (std::uint32_t k = nextRemoteTick_; k < end; ++k) {
    const std::vector<Action>& actions = input.ticks[k - input.first];
    remoteInputs_.push_back(actions);
    ++nextRemoteTick_;
    ackOwed_ = true;
    // A tick already run on the guess of no keys was wrong if keys came.
    if (k < tick_ && !actions.empty()) {
      const Saved* saved = SavedAt(k);
      if (saved && saved->guessed) firstWrong_ = std::min(firstWrong_, k);
    }
  }
}

void Session::OnStateHash(const StateHash& hash) {
  const std::uint32_t limit = highTick_ + 2u * setup_.inputDelay + MaxPrediction + HashInterval;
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
      if (remote.tick < confirmedTo_) return Refuse("a state hash for a tick long past");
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
  if (phase_ == Phase::Ready) phase_ = Phase::Playing;
  if (phase_ != Phase::Playing) return false;
  if (outOfStep_) return AwaitEnd(idle);
  FlushPause();
  if (!quiet_) {
    quietHost_ = std::make_unique<QuietHost>(*this);
    quiet_ = std::make_unique<Game>(*quietHost_);
    quietHost_->game = quiet_.get();
  }
  Save(tick_, game.State());
  SealLocalKeys();
  SendInputs(false);

  struct Hold {
    Session& s;
    ~Hold() { s.holding_ = false; }
  } hold{*this};
  for (;;) {
    if (firstWrong_ < tick_) {
      const std::uint32_t from = firstWrong_;
      firstWrong_ = NoTick;
      ++depths_[std::min<std::size_t>(tick_ - from, depths_.size() - 1)];
      Rewind(game, from);
    } else if (config_.forcedRollbackDepth > 0 && tick_ > 0) {
      // The test's rollback: the same keys must bring the same present.
      const std::uint32_t depth = 1u + tick_ % static_cast<std::uint32_t>(config_.forcedRollbackDepth);
      const std::uint32_t from = tick_ - std::min(depth, tick_ - saved_.front().tick);
      if (from < tick_) {
        const std::uint64_t before = HashState(game.State());
        const std::uint32_t present = tick_;
        if (!Rewind(game, from) || tick_ != present || HashState(game.State()) != before) ++forcedDifferences_;
      }
    }
    Confirm();
    if (phase_ != Phase::Playing) return false;
    if (outOfStep_) return AwaitEnd(idle);
    const std::uint32_t t = tick_;
    if (t < nextRemoteTick_) break;  // both players' keys are in
    if (peerGone_) {
      End("The connection to " + Who() + " was lost.");
      return false;
    }
    // A guess may carry the game a little way, but never to its end: that waits
    // for the other side's keys, so both end at the same tick with the same result.
    if (t - nextRemoteTick_ < static_cast<std::uint32_t>(MaxPrediction) && !EndsTheGame(t)) break;
    if (!holding_) {
      holdStart_ = Clock::now();
      holding_ = true;
    }
    if (idle) {
      idle();
      Service(0);
    } else {
      Service(10);
    }
  }
  Apply(game, tick_);
  ++tick_;
  highTick_ = std::max(highTick_, tick_);
  UpdatePacing();
  Prune();
  return true;
}

void Session::SealLocalKeys() {
  // A tick's keys are sealed once, InputDelay ahead; after a game's end moved the
  // present back there is nothing more to seal.
  const std::uint32_t tick = tick_ + setup_.inputDelay;
  if (tick != localEnd_) return;
  std::vector<Action> actions;
  while (!pressed_.empty() && static_cast<int>(actions.size()) < MaxKeysPerTick) {
    actions.push_back(pressed_.front());
    pressed_.pop_front();
  }
  localInputs_.push_back(std::move(actions));
  ++localEnd_;
}

void Session::SendInputs(bool reliable) {
  if (!peer_ || peerGone_) return;
  Input m;
  m.ack = nextRemoteTick_;
  m.now = tick_;
  m.first = std::max(peerAck_, localBase_);
  for (std::uint32_t k = m.first; k < localEnd_ && m.ticks.size() < static_cast<std::size_t>(MaxTicksPerInput); ++k)
    m.ticks.push_back(localInputs_[k - localBase_]);
  const std::vector<std::uint8_t> bytes = Encode(m);
  const enet_uint32 flags = reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED;
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
  if (!packet) return;
  const enet_uint8 channel = !reliable && peer_->channelCount > KeysChannel ? KeysChannel : 0;
  if (enet_peer_send(peer_, channel, packet) != 0) {
    enet_packet_destroy(packet);
    return;
  }
  enet_host_flush(enet_);
  lastSent_ = lastInputSent_ = Clock::now();
  ackOwed_ = false;
}

Session::Saved* Session::SavedAt(std::uint32_t tick) {
  if (saved_.empty() || tick < saved_.front().tick || tick > saved_.back().tick) return nullptr;
  return &saved_[tick - saved_.front().tick];
}

void Session::Save(std::uint32_t tick, const GameState& state) {
  // Ticks are saved in order; saving one again drops what came after it.
  while (!saved_.empty() && saved_.back().tick >= tick) saved_.pop_back();
  if (!saved_.empty() && saved_.back().tick + 1 != tick) saved_.clear();
  saved_.push_back({tick, state, garbageDraws_, false});
}

const std::vector<Action>* Session::RemoteAt(std::uint32_t tick) const {
  if (tick < remoteBase_ || tick >= nextRemoteTick_) return nullptr;
  return &remoteInputs_[tick - remoteBase_];
}

void Session::Apply(Game& game, std::uint32_t tick, bool mark) {
  static const std::vector<Action> none;
  const std::vector<Action>* remote = RemoteAt(tick);
  if (Saved* saved = mark ? SavedAt(tick) : nullptr) saved->guessed = remote == nullptr;
  const std::vector<Action>& local =
      tick >= localBase_ && tick < localEnd_ ? localInputs_[tick - localBase_] : none;
  const std::vector<Action>& other = remote ? *remote : none;
  const std::vector<Action>& first = LocalPlayer() == 0 ? local : other;
  const std::vector<Action>& second = LocalPlayer() == 0 ? other : local;
  for (Action a : first) game.Act(0, a);
  for (Action a : second) game.Act(1, a);
}

bool Session::RunQuiet(std::uint32_t from, std::uint32_t to) {
  const Saved* start = SavedAt(from);
  if (!start) return false;
  quiet_->State() = start->state;
  garbageDraws_ = start->draws;
  quietHost_->tick = from;
  quietHost_->stopAt = to;
  quietHost_->reached = false;
  while (quiet_->Step()) {
  }
  return quietHost_->reached;
}

bool Session::Rewind(Game& game, std::uint32_t from) {
  corrected_ = true;
  // The re-run is silent: a left level it leaves otherwise than the guess did gets
  // its tune here, as the level change in play would have started it.
  struct Tune {
    Game& game;
    int level;
    ~Tune() {
      if (game.State().Level[0] != level) game.StartLevelTune();
    }
  } tune{game, game.State().Level[0]};
  if (RunQuiet(from, tick_)) {
    game.State() = quietPresent_;
    Save(tick_, game.State());
    return true;
  }
  // The game ends sooner than it ran here: that tick becomes the present, and the
  // window runs it, with its result shown, once it is confirmed.
  const std::uint32_t end = quietHost_->tick > from ? quietHost_->tick - 1 : from;
  const Saved* saved = SavedAt(end);
  game.State() = saved->state;
  garbageDraws_ = saved->draws;
  tick_ = end;
  Save(tick_, game.State());
  return false;
}

bool Session::EndsTheGame(std::uint32_t tick) {
  const std::uint64_t draws = garbageDraws_;
  const bool ends = !RunQuiet(tick, tick + 1);
  garbageDraws_ = draws;
  return ends;
}

void Session::Confirm() {
  StepConfirmed();
  // The start of a tick is settled once the keys of every tick before it are in
  // and applied: those states alone are hashed and reported.
  const std::uint32_t upTo = std::min(nextRemoteTick_, tick_);
  for (; confirmedTo_ <= upTo; ++confirmedTo_) {
    const Saved* saved = SavedAt(confirmedTo_);
    if (!saved) break;
    const std::uint32_t t = confirmedTo_;
    if (config_.confirmed) config_.confirmed(t, saved->state);
    if (t > 0 && t % HashInterval == 0) {
      const std::uint64_t hash = HashState(saved->state);
      localHashes_.push_back({t, hash, DescribeState(saved->state)});
      if (localHashes_.size() > 8) localHashes_.pop_front();
      Send(StateHash{t, hash});
      CompareHashes();
      if (phase_ != Phase::Playing || outOfStep_) {
        ++confirmedTo_;
        return;
      }
    }
  }
}

void Session::Prune() {
  // Kept: every tick a correction (or the test's forced rollback) may go back to.
  const std::uint32_t keep = static_cast<std::uint32_t>(std::max(config_.forcedRollbackDepth, 1));
  std::uint32_t oldest = std::min({nextRemoteTick_, tick_ - 1, confirmedTo_});
  if (confirmedGame_) oldest = std::min(oldest, confirmedKeys_->tick);
  oldest = std::min(oldest, tick_ > keep ? tick_ - keep : 0u);
  while (!saved_.empty() && saved_.front().tick < oldest) saved_.pop_front();
  while (remoteBase_ < oldest && !remoteInputs_.empty() && remoteBase_ < nextRemoteTick_) {
    remoteInputs_.pop_front();
    ++remoteBase_;
  }
  const std::uint32_t localOldest = std::min(oldest, peerAck_);
  while (localBase_ < localOldest && !localInputs_.empty()) {
    localInputs_.pop_front();
    ++localBase_;
  }
}

void Session::UpdatePacing() {
  // Where the other side is now: the tick it ran when it last sent, plus half a
  // round trip; against the tick this side has just begun.
  if (!peer_ || peerNow_ == 0) {
    pacingMs_ = 0;
    return;
  }
  const double tickMs = std::max(1, config_.tickMs);
  const double oneWay = static_cast<double>(peer_->roundTripTime) / 2.0 / tickMs;
  const double ahead = static_cast<double>(tick_ - 1) - (static_cast<double>(peerNow_) + oneWay);
  advantage_ += (ahead - advantage_) * 0.05;
  // Within a tick is level enough: the slower side never waits for that.
  pacingMs_ = advantage_ > 2 ? 2 : advantage_ > 1 ? 1 : 0;
}

bool Session::TakeCorrection() {
  const bool was = corrected_;
  corrected_ = false;
  return was;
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
  // The other side may still need the last keys to reach the same end; these go
  // reliably, ahead of the close.
  if (phase_ == Phase::Playing && !outOfStep_) SendInputs(true);
  if (phase_ != Phase::Ended) End("");
  CloseLink(true);
}

}  // namespace glintrow::net
