#include "replay/recorder.h"

#include <algorithm>
#include <chrono>

#include "engine/state_hash.h"

namespace glintrow::replay {

namespace {

std::int64_t SystemSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// One pump call of the game. Only the game's own calls count, not those a command
// makes inside them (Stop redraws and waits from inside a wait).
class GameRecorder::Pump {
 public:
  explicit Pump(GameRecorder& r) : r_(r), top_(r.recording_ && r.depth_ == r.baseDepth_) {
    if (top_) {
      ++r_.pump_;
      r_.overBefore_ = r_.game_->State().GameOver;
    }
    ++r_.depth_;
  }
  ~Pump() {
    --r_.depth_;
    if (!top_ || !r_.Open()) return;
    // The game over flags are the rules' own outside a pump; set inside one, the game
    // was ended from outside.
    if (r_.game_->State().GameOver != r_.overBefore_) {
      r_.Add({{r_.r_.ticks, r_.pump_}, EventKind::End});
      r_.Close(false);
    }
  }
  Pump(const Pump&) = delete;
  Pump& operator=(const Pump&) = delete;

 private:
  GameRecorder& r_;
  bool top_;
};

GameRecorder::GameRecorder(Host& inner) : inner_(inner), wallClock_(SystemSeconds) {}

GameRecorder::~GameRecorder() {
  try {
    Finish();
  } catch (...) {
    // Nothing can be reported from here.
  }
}

void GameRecorder::Attach(Game& game) {
  game_ = &game;
  game.SetObserver(this);
}

void GameRecorder::SetNetworkPlayers(int localSide, const std::string& left, const std::string& right) {
  pendingNetwork_ = true;
  pendingSide_ = localSide;
  pendingNames_ = {left, right};
}

void GameRecorder::Finish() {
  if (!recording_) return;
  // No end event: the game stood still when the window went.
  if (!closed_) Close(false);
  Hand(false);
}

// ---- Pumps and what the rules read -------------------------------------------------

void GameRecorder::ProcessMessages() {
  Pump pump(*this);
  inner_.ProcessMessages();
}

void GameRecorder::WaitMs(int ms) {
  Pump pump(*this);
  inner_.WaitMs(ms);
}

void GameRecorder::WaitForEvent() {
  Pump pump(*this);
  inner_.WaitForEvent();
}

void GameRecorder::BeginTick() {
  Pump pump(*this);
  inner_.BeginTick();
}

std::uint64_t GameRecorder::GarbageSeed() {
  const std::uint64_t seed = inner_.GarbageSeed();
  if (Open()) r_.garbageSeeds.push_back(seed);
  return seed;
}

bool GameRecorder::PauseChecked() {
  const bool checked = inner_.PauseChecked();
  if (Open() && checked != pause_) {
    // It changed in this pump or an earlier one; from this pump on the game sees it.
    Add({{r_.ticks, std::max<std::int64_t>(pump_, 1)}, checked ? EventKind::PauseOn : EventKind::PauseOff});
    pause_ = checked;
  }
  return checked;
}

int GameRecorder::LowestTopScore() {
  const int lowest = inner_.LowestTopScore();
  if (Open()) r_.lowestTopScore = lowest;
  return lowest;
}

std::optional<TGameSetup> GameRecorder::ShowStartDialog() {
  std::optional<TGameSetup> setup = inner_.ShowStartDialog();
  // Asked by the rules after a lost game, a new game changes the state at once (the
  // replay's dialog starts none): the game was decided before, and from here on its
  // ticks are counted but no longer checked. Inside a pump it is a command, and the
  // pump sees the game end.
  if (setup && Open() && depth_ == baseDepth_) exact_ = false;
  return setup;
}

void GameRecorder::AddScore(const std::string& name, int level, int score) {
  if (recording_) r_.topTen = TopTenEntry{name, level, score};
  inner_.AddScore(name, level, score);
}

// ---- The game ------------------------------------------------------------------------

void GameRecorder::OnBeginGame(int startLevel) {
  if (!game_) return;
  Finish();
  if (skipNext_) {
    skipNext_ = false;
    pendingNetwork_ = false;
    return;
  }
  const GameState& s = game_->State();
  r_ = Replay{};
  r_.programVersion = version_;
  r_.startedUnixSeconds = wallClock_ ? wallClock_() : 0;
  r_.setup = TGameSetup{s.GameMode, s.Difficulty, startLevel};
  r_.network = pendingNetwork_;
  r_.localSide = static_cast<std::uint8_t>(pendingSide_);
  if (pendingNetwork_) r_.names = pendingNames_;
  pendingNetwork_ = false;
  r_.initialState = StateNumbers(s);
  recording_ = true;
  closed_ = false;
  exact_ = true;
  decided_ = false;
  pause_ = false;
  baseDepth_ = depth_;
  pump_ = 0;
  startMs_ = inner_.TickCountMs();
}

void GameRecorder::OnAction(int p, PairAction action) {
  if (!Open()) return;
  // The computer's own presses come again from the rules.
  if (p == 1 && r_.setup.GameMode == gmSinglePlayer) return;
  // Pressed outside a pump (not by the window's keys): replayed as the next begins.
  const std::int64_t pump = depth_ > baseDepth_ ? pump_ : pump_ + 1;
  Add({{r_.ticks, pump}, EventKind::Action, static_cast<std::uint8_t>(p), action});
}

void GameRecorder::OnTickEnd() {
  if (!recording_ || closed_) return;
  ++r_.ticks;
  pump_ = 0;
  if (!exact_) return;
  const GameState& s = game_->State();
  if (r_.ticks == 1) r_.firstTickHash = HashState(s);
  if (r_.ticks % HashEvery == 0) r_.tickHashes.push_back(static_cast<std::uint32_t>(HashPlay(s)));
}

void GameRecorder::OnGameOver(int /*p*/, Outcome outcome) {
  if (!Open() || decided_ || outcome == Outcome::ComputerReset) return;
  decided_ = true;
  r_.decidedHash = HashState(game_->State());
  r_.ending = Ending::Played;
  TakeSummary();
}

void GameRecorder::OnEndGame() {
  if (!recording_) return;
  if (!closed_ && !decided_) {
    // Ended between two passes by something that is neither the rules nor a pump
    // (a tool's tick limit): replayed before the pass it ended.
    Add({{r_.ticks, 0}, EventKind::End});
  }
  if (!closed_) TakeSummary();
  Hand(exact_);
}

// ---- The recording ---------------------------------------------------------------------

void GameRecorder::Add(Event event) { r_.events.push_back(event); }

void GameRecorder::Close(bool exact) {
  // A decided game keeps what it was decided with; Stop and the rest change nothing
  // of the scores, but the wells they end did not fill up.
  if (!decided_) TakeSummary();
  closed_ = true;
  exact_ = exact;
}

void GameRecorder::TakeSummary() {
  const GameState& s = game_->State();
  r_.scores = s.Score;
  r_.levels = s.Level;
  r_.lost = decided_ ? s.GameOver : std::array<bool, 2>{};
  // In a single-player game only the player's well ends it (a new game chosen as it
  // ended may have changed the state's mode already).
  if (decided_ && r_.setup.GameMode == gmSinglePlayer) r_.lost[1] = false;
}

void GameRecorder::Hand(bool exactEnd) {
  recording_ = false;
  if (exactEnd) r_.finalHash = HashState(game_->State());
  r_.durationMs = inner_.TickCountMs() - startMs_;
  if (finished_) finished_(r_);
}

}  // namespace glintrow::replay
