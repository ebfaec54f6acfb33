// One side of a network game: the link to the other copy over ENet, the greeting
// that checks both run the same version, and the rollback that keeps both games
// equal. Each side runs both wells; only key presses travel. A key pressed now is
// applied by both sides at tick now + InputDelay() (0 or 1 tick). The other
// side's keys are guessed (none) until they arrive; when they turn out otherwise,
// the saved state of the first wrong tick is restored and the rules run again,
// silently, to the present. The guess reaches at most MaxPrediction ticks ahead;
// past that the game waits for the other side, as lockstep does.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/host.h"
#include "engine/types.h"
#include "message.h"

struct _ENetHost;
struct _ENetPeer;

namespace glintrow {
class Game;
}

namespace glintrow::net {

inline constexpr std::uint16_t DefaultPort = 24610;
// Ticks between two state hashes: about a second of play.
inline constexpr int HashInterval = 30;
// A link that brings nothing for this long is lost. Long enough to ride out a
// stall (a busy machine, a laptop lid, a wobbly radio link): the game waits and
// says so, and goes on where it stopped when the other side is back.
inline constexpr int QuietLimitMs = 20000;
// Before a game, a connection that has not greeted this long after it knocked is
// dropped, so a half-open or silent one cannot hold the host's door shut.
inline constexpr int GreetLimitMs = 3000;
// How many connections a host keeps at once: the chosen opponent and visitors
// that have yet to greet (or are being told the game is taken).
inline constexpr int HostPeerSlots = 8;
// Pause changes go out at most this often; a burst of them travels as where it ended.
inline constexpr int PauseGapMs = 100;
// The out-of-step files' names: prefix, date and time, side and tick, suffix.
inline constexpr const char* DumpFilePrefix = "glintrow-out-of-step-";
inline constexpr const char* DumpFileSuffix = ".txt";
// How many of them a folder keeps: the newest.
inline constexpr int KeptDumpFiles = 4;
// Either side sends at least this often, so a paused game does not look quiet.
inline constexpr int KeepAliveMs = 1000;
// More messages than this in one second, besides keys and hashes, is a flood.
inline constexpr int MaxMessagesPerSecond = 50;
// How far ahead of the other side's last keys a game may run on guesses.
inline constexpr int MaxPrediction = 8;
// Keys the other side has not acknowledged go again this often while no tick sends
// them (a tick sends them every 32 ms or so).
inline constexpr int InputResendMs = 40;
// More input datagrams than this in one second is a flood (a tick sends one).
inline constexpr int MaxInputsPerSecond = 250;

struct SessionConfig {
  bool host = true;
  // Host: the address to listen on ("" = every address). Join: the host to reach.
  std::string address = "127.0.0.1";
  std::uint16_t port = DefaultPort;
  std::string name = "Player";
  std::string version;  // empty: this program's version
  // Host only: the game both will play.
  std::uint64_t seed = 1;
  int difficulty = 50;
  int startLevel = 0;
  // The length of one tick as the game paces it, for choosing the input delay.
  int tickMs = 32;
  // Host only: a fixed input delay in ticks (0 to MaxInputDelay) instead of one
  // chosen from the round trip; -1 chooses.
  int fixedInputDelay = -1;
  // For tests: every tick also rolls back this many ticks (1, 2, ... up to it in
  // turn) and runs them again, counting any state that comes out different.
  int forcedRollbackDepth = 0;
  // Called with the state at the start of every tick once both players' keys
  // before it are known and applied, tick by tick in order.
  std::function<void(std::uint32_t tick, const GameState& state)> confirmed;
  // Writes the file that records both states when the two games went out of step,
  // under the name given (made from the clock and numbers only), and answers the
  // path written, or "" when it could not be written. Unset: no file.
  std::function<std::string(const std::string& name, const std::string& text)> writeDump;
  // How long a joining side tries to reach the host.
  int connectTimeoutMs = 10000;
  // How long a link may bring nothing before it counts as lost.
  int quietLimitMs = QuietLimitMs;
  // Host: how long a new connection may take to greet.
  int greetLimitMs = GreetLimitMs;
};

enum class Phase {
  Closed,      // not opened, or opening failed
  Waiting,     // host: waiting for the other player; join: connecting
  Greeting,    // connected; versions are being compared and the link measured
  Ready,       // both agreed on the game (Setup() holds it); no tick has run yet
  Playing,
  Ended,       // EndText() says why, when there is something to say
};

struct Traffic {
  std::uint64_t bytesSent = 0;      // UDP payload bytes, ENet's headers included
  std::uint64_t bytesReceived = 0;
  std::uint64_t packetsSent = 0;
  std::uint64_t packetsReceived = 0;
};

// Puts a game into the state both sides start a network game from: nothing left
// from earlier games, "Two Player" rules, and the host's seed, difficulty and level.
void PrepareGame(Game& game, const Start& setup);

class Session {
 public:
  explicit Session(SessionConfig config);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Starts listening or connecting; false with EndText() when that is not possible.
  bool Open();
  // Handles what the network brought, waiting up to timeoutMs for the first of it.
  void Service(int timeoutMs);

  Phase phase() const { return phase_; }
  bool Ended() const { return phase_ == Phase::Ended || phase_ == Phase::Closed; }
  const std::string& EndText() const { return endText_; }
  // The player this side controls: 0 (left well) for the host, 1 for the joiner.
  int LocalPlayer() const { return config_.host ? 0 : 1; }
  const std::string& PeerName() const { return peerName_; }
  const std::string& LocalName() const { return config_.name; }
  const Start& Setup() const { return setup_; }
  int InputDelay() const { return setup_.inputDelay; }
  // The round trips measured while greeting, in milliseconds (the largest counts);
  // -1 while none was measured.
  int MeasuredRoundTripMs() const { return rttMs_; }
  // Host, while it waits: what became of a visitor that could not join, for the
  // player to read (empty when there is nothing to say).
  const std::string& Notice() const { return notice_; }
  // How long the game has stood waiting for the other side: its keys, once the
  // guesses reach as far as they may, or (paused) any sign of life. 0 while all is well.
  int HeldForMs() const;
  Traffic TrafficSoFar() const;
  // The file written when the games went out of step; empty otherwise.
  const std::string& DumpPath() const { return dumpPath_; }
  // The port the host listens on (useful when the config asked for port 0).
  std::uint16_t BoundPort() const;
  // The link's socket, for an event loop to wake on when it is readable; -1 before Open.
  int SocketHandle() const;

  // ---- The game ----
  // A key of the local player; it travels with the next tick.
  void PressKey(Action action);
  // Runs at the start of every tick: corrects the game when the other side's keys
  // for a past tick differ from the guess (game's state is then the present as it
  // should have been), sends the local keys, waits only when the guesses would
  // reach too far (or would end the game), and applies both players' actions
  // through game.Act, player 0's first. Compares hashes of confirmed ticks once a
  // second. While it waits it calls idle (or services the network for a moment).
  // False when the game must end; EndText() says why.
  bool BeginTick(Game& game, const std::function<void()>& idle = {});
  // A past tick was corrected since the last call: what the rules show only when
  // it changes (score, level, quotas) should be shown again.
  bool TakeCorrection();
  // A copy of the game that runs confirmed ticks only, one as soon as both players'
  // keys for it are in: what a recording of the game keeps. Make it on a host that
  // passes its calls on to ConfirmedHost() (a recorder does), set it up as the game
  // is, begin it, and hand it here before the first tick; nullptr lets it go.
  Host& ConfirmedHost();
  void FollowConfirmed(Game* game);
  // Replaces SessionConfig::confirmed (set before the game starts).
  void SetConfirmed(std::function<void(std::uint32_t tick, const GameState& state)> confirmed) {
    config_.confirmed = std::move(confirmed);
  }
  // Milliseconds to add to this tick's wait: the side that runs ahead slows a
  // little until both run level.
  int PacingMs() const { return pacingMs_; }
  // Rollbacks so far, by depth in ticks (the last counts every deeper one).
  const std::array<std::uint64_t, 2 * MaxPrediction + 2>& RollbackDepths() const { return depths_; }
  // Forced rollbacks whose run again came out different from the first run.
  std::uint64_t ForcedDifferences() const { return forcedDifferences_; }
  // The seed for the next garbage gem: the same sequence on both sides.
  std::uint64_t NextGarbageSeed();
  // The local player paused or resumed; the other side does the same.
  void SendPause(bool paused);
  // The pause the other side asked for since the last call, if it asked.
  std::optional<bool> TakePeerPause();
  // The local player stopped the game, or closed the window: tells the other side
  // and closes the link.
  void SendStop();
  void SendQuit();
  // The player gave up waiting for the other side (Cancel).
  void Cancel();
  // The game came to its end by the rules: the link is closed in good order.
  void FinishGame();

 private:
  using Clock = std::chrono::steady_clock;
  void Send(const Message& message);
  void Handle(const std::uint8_t* data, std::size_t size);
  void OnConnected(_ENetPeer* peer);
  void OnVisitor(_ENetPeer* peer, const std::uint8_t* data, std::size_t size);
  void Choose(_ENetPeer* peer, const Hello& hello);
  void SendTo(_ENetPeer* peer, const Message& message);
  void DropLateVisitors();
  void FlushPause();
  void SettleOutOfStep();
  bool AwaitEnd(const std::function<void()>& idle);
  void OnHello(const Hello& hello);
  void OnInput(const Input& input);
  void OnStateHash(const StateHash& hash);
  void OnStateDump(const StateDump& dump);
  void OnPong(const Pong& pong);
  void SendPing();
  void CompareHashes();
  void OutOfStep(std::uint32_t tick);
  void WriteDump();
  std::string WhoCapitalised() const { return peerName_.empty() ? std::string("The other player") : peerName_; }
  void Refuse(const std::string& why);
  void End(const std::string& text);
  void CloseLink(bool graceful);
  std::string Who() const { return peerName_.empty() ? std::string("the other player") : peerName_; }
  int MsSince(Clock::time_point t) const;

  SessionConfig config_;
  Phase phase_ = Phase::Closed;
  std::string endText_;
  _ENetHost* enet_ = nullptr;
  _ENetPeer* peer_ = nullptr;
  bool peerGone_ = false;
  std::string peerName_;
  Start setup_;
  bool gotHello_ = false;
  std::string notice_;
  // Host: connections that have not greeted yet, and since when they are known.
  struct Visitor {
    _ENetPeer* peer;
    std::chrono::steady_clock::time_point since;
  };
  std::vector<Visitor> visitors_;

  // Measuring the link before the game.
  int pingsAnswered_ = 0;
  int rttMs_ = -1;
  std::uint32_t pingStamp_ = 0;
  bool pingOut_ = false;
  Clock::time_point pingSent_;

  Clock::time_point opened_;
  Clock::time_point lastReceived_;
  Clock::time_point lastSent_;
  Clock::time_point floodWindow_;
  int floodCount_ = 0;

  // The rollback.
  class QuietHost;
  class ConfirmedKeys;
  void StepConfirmed();
  struct Saved {
    std::uint32_t tick = 0;
    GameState state;             // at the start of the tick, before its keys
    std::uint64_t draws = 0;     // garbage seeds drawn before it
    bool guessed = false;        // it ran on a guess of the other side's keys
  };
  void StartLockstep();
  void SealLocalKeys();
  void SendInputs(bool reliable);
  Saved* SavedAt(std::uint32_t tick);
  void Save(std::uint32_t tick, const GameState& state);
  void Apply(Game& game, std::uint32_t tick, bool mark = true);
  const std::vector<Action>* RemoteAt(std::uint32_t tick) const;
  bool RunQuiet(std::uint32_t from, std::uint32_t to);
  bool Rewind(Game& game, std::uint32_t from);
  bool EndsTheGame(std::uint32_t tick);
  void Confirm();
  void Prune();
  void UpdatePacing();

  std::uint32_t tick_ = 0;      // the next tick to run
  std::uint32_t highTick_ = 0;  // the furthest tick reached
  std::deque<Action> pressed_;  // local keys not yet sealed into a tick
  std::deque<std::vector<Action>> localInputs_;   // for ticks from localBase_ on
  std::deque<std::vector<Action>> remoteInputs_;  // for ticks from remoteBase_ on
  std::uint32_t localBase_ = 0;
  std::uint32_t remoteBase_ = 0;
  std::uint32_t localEnd_ = 0;        // the first local tick not yet sealed
  std::uint32_t nextRemoteTick_ = 0;  // the first tick of the other side's keys not yet in
  std::uint32_t peerAck_ = 0;         // the first local tick the other side has not had
  std::uint32_t peerNow_ = 0;         // the tick the other side last said it ran
  bool ackOwed_ = false;
  Clock::time_point lastInputSent_;
  Clock::time_point inputWindow_;
  int inputCount_ = 0;
  std::deque<Saved> saved_;  // consecutive ticks
  static constexpr std::uint32_t NoTick = 0xffffffffu;
  std::uint32_t firstWrong_ = NoTick;
  std::uint32_t confirmedTo_ = 0;  // ticks before this one are confirmed and reported
  bool corrected_ = false;
  std::unique_ptr<QuietHost> quietHost_;
  std::unique_ptr<ConfirmedKeys> confirmedKeys_;
  Game* confirmedGame_ = nullptr;
  std::unique_ptr<Game> quiet_;
  GameState quietPresent_;
  std::array<std::uint64_t, 2 * MaxPrediction + 2> depths_{};
  std::uint64_t forcedDifferences_ = 0;
  double advantage_ = 0;  // ticks this side runs ahead of the other, smoothed
  int pacingMs_ = 0;
  std::uint64_t garbageDraws_ = 0;
  bool peerPauseChanged_ = false;
  bool peerPaused_ = false;
  bool paused_ = false;  // either side's pause, as last heard
  bool pauseWanted_ = false;  // the local pause, to be shared
  bool pauseShared_ = false;  // the pause both sides last agreed on
  Clock::time_point lastPauseSent_;
  // Since when the tick due has waited for the other side's keys.
  bool holding_ = false;
  Clock::time_point holdStart_;

  struct HashPoint {
    std::uint32_t tick;
    std::uint64_t hash;
    std::string dump;
  };
  std::deque<HashPoint> localHashes_;
  std::deque<StateHash> remoteHashes_;
  std::uint32_t lastRemoteHashTick_ = 0;
  bool outOfStep_ = false;
  std::uint32_t outOfStepTick_ = 0;
  Clock::time_point outOfStepAt_;
  std::string localDump_;
  std::string remoteDump_;
  bool remoteDumpIn_ = false;
  std::string dumpPath_;
};

}  // namespace glintrow::net
