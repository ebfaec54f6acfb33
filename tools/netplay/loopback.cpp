#include "loopback.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "headless.h"
#include "net/state_hash.h"
#include "replay/recorder.h"

namespace glintrow::net {

namespace {

// Counts the calling thread alone, so each side's figure leaves out the work of the other side's
// thread.
double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The computer's search playing the local well through the session's keys. It
// plays from confirmed ticks only, MaxPrediction ticks late, which every tick has
// reached by then: what it presses never hangs on how the guesses went, so a game
// comes out the same however the two sides' timing fell.
class StandIn : public TPairControls {
 public:
  StandIn(Session& session, int side) : session_(session), side_(side) {}
  // The state at the start of confirmed tick `tick`, in order.
  void Confirmed(std::uint32_t tick, const GameState& s) {
    if (s.QueuePos[side_] != queuePos_) {
      queuePos_ = s.QueuePos[side_];
      follower_.Plan(s.Board[side_], s.CurrentPair[side_]);
    }
    pressAt_ = tick + MaxPrediction;
    follower_.Step(*this);
  }
  void Press(PairAction action) override {
    // A key for a tick whose keys have gone would come out at another tick, and the
    // game would hang on the timing after all.
    if (pressedTo_ && pressAt_ <= *pressedTo_ && !late_) late_ = pressAt_;
    due_[pressAt_].push_back(action);
  }
  // Before tick `tick`'s keys are sealed.
  void PressDue(std::uint32_t tick) {
    pressedTo_ = std::max(pressedTo_.value_or(0), tick);
    const auto it = due_.find(tick);
    if (it == due_.end()) return;
    for (PairAction a : it->second) session_.PressKey(a);
    due_.erase(due_.begin(), std::next(it));
  }
  // The first tick the stand-in meant to press a key at after that tick had begun.
  std::optional<std::uint32_t> Late() const { return late_; }

 private:
  Session& session_;
  int side_;
  std::int32_t queuePos_ = -1;
  std::uint32_t pressAt_ = 0;
  std::optional<std::uint32_t> pressedTo_;
  std::optional<std::uint32_t> late_;
  std::map<std::uint32_t, std::vector<PairAction>> due_;
  TPlanFollower follower_;
};

class Watcher : public GameObserver {
 public:
  Watcher(const PairOptions& options, int side, Game& game, SideResult& result)
      : options_(options), side_(side), game_(game), result_(result) {}
  void OnTickEnd() override {
    ++result_.ticks;
    // The first failure is kept, and the check isn't called again after it.
    if (options_.check && result_.failure.empty()) {
      result_.failure = options_.check(side_, game_);
      if (!result_.failure.empty()) game_.EndNow();
    }
    if (options_.tickLimit > 0 && result_.ticks >= options_.tickLimit) game_.EndNow();
  }

 private:
  const PairOptions& options_;
  int side_;
  Game& game_;
  SideResult& result_;
};

void PlaySide(const PairOptions& options, Session& session, int side, SideResult& result) {
  const auto setupStart = std::chrono::steady_clock::now();
  while (!session.Ended() && session.phase() != Phase::Ready &&
         std::chrono::steady_clock::now() - setupStart < std::chrono::milliseconds(options.setupTimeoutMs))
    session.Service(10);
  if (session.phase() != Phase::Ready) {
    result.setupError = session.Ended() ? session.EndText()
                                        : "no game was agreed in time (phase " +
                                              std::to_string(static_cast<int>(session.phase())) + ")";
    session.Cancel();
    return;
  }
  result.inputDelay = session.InputDelay();
  result.roundTripMs = session.MeasuredRoundTripMs();

  Game* gamePtr = nullptr;
  HeadlessHost host(session, gamePtr);
  host.paced = options.paced;
  if (options.levelTune) host.levelTune = [&options, side](int level) { options.levelTune(side, level); };
  auto game = std::make_unique<Game>(host);
  gamePtr = game.get();
  StandIn standIn(session, side);
  Watcher watcher(options, side, *game, result);
  game->SetObserver(&watcher);
  host.beforeTick = [&](std::uint32_t tick) {
    if (options.standIns) standIn.PressDue(tick);
    if (options.script) options.script(side, tick, session);
  };
  PrepareGame(*game, session.Setup());
  // As the window does: a copy of the game runs the confirmed ticks, recorded.
  replay::GameRecorder recorder(session.ConfirmedHost());
  Game confirmed(recorder);
  if (options.recordReplays) {
    recorder.OnFinished([&result](const replay::Replay& r) { result.replay = r; });
    recorder.SetNetworkPlayers(side, "Left", "Right");
    recorder.Attach(confirmed);
    PrepareGame(confirmed, session.Setup());
    confirmed.BeginGame(session.Setup().startLevel);
    session.FollowConfirmed(&confirmed);
  }

  session.SetConfirmed([&](std::uint32_t tick, const GameState& state) {
    if (options.recordHashes && tick > 0) result.tickHashes.push_back(HashState(state));
    if (options.standIns) standIn.Confirmed(tick, state);
  });
  const Traffic before = session.TrafficSoFar();
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = ThreadCpuSeconds();
  game->RunGame(session.Setup().startLevel);
  result.cpuSeconds = ThreadCpuSeconds() - cpuStart;
  if (const auto late = standIn.Late(); late && result.failure.empty())
    result.failure = "the stand-in's keys for tick " + std::to_string(*late) + " came after that tick";
  if (options.recordReplays) {
    if (confirmed.AnyGameOver()) confirmed.Step();
    session.FollowConfirmed(nullptr);
    recorder.Finish();
  }
  session.SetConfirmed({});
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const Traffic after = session.TrafficSoFar();
  result.traffic = {after.bytesSent - before.bytesSent, after.bytesReceived - before.bytesReceived,
                    after.packetsSent - before.packetsSent, after.packetsReceived - before.packetsReceived};
  const GameState& s = game->State();
  // The game's own count: a correction that ends the game sooner takes the present back.
  result.ticks = s.TickCounter;
  for (int p = 0; p < PlayerCount; ++p) {
    result.levels[p] = s.Level[p] + 1;
    result.scores[p] = s.Score[p];
    result.gameOver[p] = s.GameOver[p];
  }
  result.endText = session.EndText();
  result.rollbackDepths = session.RollbackDepths();
  result.forcedDifferences = session.ForcedDifferences();
  result.stalls = host.stalls;
  session.FinishGame();
}

}  // namespace

PairResult PlayPair(const PairOptions& options) {
  PairResult result;
  SessionConfig hostConfig;
  hostConfig.host = true;
  hostConfig.address = "127.0.0.1";
  hostConfig.port = 0;  // any free port
  hostConfig.name = "Left";
  hostConfig.seed = options.seed;
  hostConfig.difficulty = options.difficulty;
  hostConfig.startLevel = options.startLevel;
  hostConfig.fixedInputDelay = options.fixedInputDelay;
  hostConfig.forcedRollbackDepth = options.forcedRollbackDepth;
  hostConfig.writeDump = options.writeDump;
  hostConfig.quietLimitMs = options.quietLimitMs;
  Session hostSession(hostConfig);
  if (!hostSession.Open()) {
    result.side[0].setupError = result.side[1].setupError = hostSession.EndText();
    return result;
  }
  SessionConfig joinConfig;
  joinConfig.host = false;
  joinConfig.address = "127.0.0.1";
  // The host must be open by now, since its port 0 becomes a real number only on binding. A route
  // gets that number and returns the one to join, such as a relay's.
  joinConfig.port = options.route ? options.route(hostSession.BoundPort()) : hostSession.BoundPort();
  joinConfig.name = "Right";
  joinConfig.writeDump = options.writeDump;
  joinConfig.quietLimitMs = options.quietLimitMs;
  joinConfig.forcedRollbackDepth = options.forcedRollbackDepth;
  Session joinSession(joinConfig);
  if (!joinSession.Open()) {
    result.side[0].setupError = result.side[1].setupError = joinSession.EndText();
    return result;
  }
  // From here script and check can be called from both threads at once, so they must bear that.
  // Each thread writes only its own SideResult, and the join comes before the result is returned.
  std::thread joiner([&] { PlaySide(options, joinSession, 1, result.side[1]); });
  PlaySide(options, hostSession, 0, result.side[0]);
  joiner.join();
  return result;
}

}  // namespace glintrow::net
