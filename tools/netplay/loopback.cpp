#include "loopback.h"

#include <time.h>

#include <chrono>
#include <memory>
#include <thread>

#include "headless.h"
#include "net/state_hash.h"

namespace glintrow::net {

namespace {

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The computer's search playing the local well through the session's keys.
class StandIn : public TPairControls {
 public:
  explicit StandIn(Session& session) : session_(session) {}
  void Plan(const GameState& s, int p) { follower_.Plan(s.Board[p], s.CurrentPair[p]); }
  void Step() { follower_.Step(*this); }
  void Press(PairAction action) override { session_.PressKey(action); }

 private:
  Session& session_;
  TPlanFollower follower_;
};

class Watcher : public GameObserver {
 public:
  Watcher(const PairOptions& options, int side, Game& game, StandIn* standIn, SideResult& result)
      : options_(options), side_(side), game_(game), standIn_(standIn), result_(result) {}
  void OnSpawn(int p) override {
    if (standIn_ && p == side_) standIn_->Plan(game_.State(), p);
  }
  void OnTickEnd() override {
    ++result_.ticks;
    if (options_.recordHashes) result_.tickHashes.push_back(HashState(game_.State()));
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
  StandIn* standIn_;
  SideResult& result_;
};

void PlaySide(const PairOptions& options, Session& session, int side, SideResult& result) {
  const auto setupStart = std::chrono::steady_clock::now();
  while (!session.Ended() && session.phase() != Phase::Ready &&
         std::chrono::steady_clock::now() - setupStart < std::chrono::milliseconds(options.setupTimeoutMs))
    session.Service(10);
  if (session.phase() != Phase::Ready) {
    result.setupError = session.Ended() ? session.EndText() : "no game was agreed in time";
    session.Cancel();
    return;
  }
  result.inputDelay = session.InputDelay();
  result.roundTripMs = session.MeasuredRoundTripMs();

  Game* gamePtr = nullptr;
  HeadlessHost host(session, gamePtr);
  host.paced = options.paced;
  auto game = std::make_unique<Game>(host);
  gamePtr = game.get();
  StandIn standIn(session);
  Watcher watcher(options, side, *game, options.standIns ? &standIn : nullptr, result);
  game->SetObserver(&watcher);
  host.beforeTick = [&](std::uint32_t tick) {
    if (options.standIns) standIn.Step();
    if (options.script) options.script(side, tick, session);
  };
  PrepareGame(*game, session.Setup());

  const Traffic before = session.TrafficSoFar();
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = ThreadCpuSeconds();
  game->RunGame(session.Setup().startLevel);
  result.cpuSeconds = ThreadCpuSeconds() - cpuStart;
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const Traffic after = session.TrafficSoFar();
  result.traffic = {after.bytesSent - before.bytesSent, after.bytesReceived - before.bytesReceived,
                    after.packetsSent - before.packetsSent, after.packetsReceived - before.packetsReceived};
  const GameState& s = game->State();
  for (int p = 0; p < PlayerCount; ++p) {
    result.levels[p] = s.Level[p] + 1;
    result.scores[p] = s.Score[p];
    result.gameOver[p] = s.GameOver[p];
  }
  result.endText = session.EndText();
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
  joinConfig.port = options.route ? options.route(hostSession.BoundPort()) : hostSession.BoundPort();
  joinConfig.name = "Right";
  joinConfig.writeDump = options.writeDump;
  joinConfig.quietLimitMs = options.quietLimitMs;
  Session joinSession(joinConfig);
  if (!joinSession.Open()) {
    result.side[0].setupError = result.side[1].setupError = joinSession.EndText();
    return result;
  }
  std::thread joiner([&] { PlaySide(options, joinSession, 1, result.side[1]); });
  PlaySide(options, hostSession, 0, result.side[0]);
  joiner.join();
  return result;
}

}  // namespace glintrow::net
