/*
 * Runs a recorded game through the engine again and compares the two as it goes. The player
 * restores the starting state into a new Game, and the Host then serves that game as both its
 * surroundings and its observer. Time is a pair of numbers: the ticks finished, and the pumps,
 * which are the engine's calls for messages, waits, events or a new tick. An event is applied when
 * both numbers match, so an engine that calls the host a different number of times can miss an
 * event's point. The first difference is kept, and by itself does not stop the run.
 */
#include "replay/player.h"

#include <climits>

#include "engine/state_hash.h"
#include "replay/replay_file.h"

namespace glintrow::replay {

// The game's host in a replay: the recorded inputs at their points, the recorded
// answers, and presentation passed on to the window's host when there is one. It
// also hears the game, to count ticks and check the hashes.
class ReplayPlayer::Host : public glintrow::Host, public GameObserver {
 public:
  explicit Host(const Replay& r) : r_(r) {}

  // Clears what belongs to one run, so a restart checks afresh even after Stop. The presenter, its
  // pacing and the silence stay as they were.
  void Reset(Game& game) {
    game_ = &game;
    nextEvent_ = 0;
    nextSeed_ = 0;
    pause_ = false;
    ticks_ = 0;
    pump_ = 0;
    checks_ = 0;
    decided_ = false;
    abandoned_ = false;
    endApplied_ = false;
    mismatch_.reset();
  }
  void Present(glintrow::Host* presenter, bool paced) {
    presenter_ = presenter;
    paced_ = paced;
  }
  // Stopped before its end: nothing more is checked.
  void Abandon() { abandoned_ = true; }
  void Silence(bool silent) { silent_ = silent; }
  // Before a pass: the events of pump 0.
  void BeforePass() {
    // OnTickEnd also sets pump_ to 0 but applies nothing, so events at pump 0 are taken here,
    // before the game's pass begins.
    pump_ = 0;
    ApplyDue();
  }
  std::int64_t Ticks() const { return ticks_; }
  const std::optional<Mismatch>& FirstMismatch() const { return mismatch_; }
  int Checks() const { return checks_; }

  // ---- Host ----
  std::uint32_t TickCountMs() override { return clockMs_; }
  std::uint64_t GarbageSeed() override {
    if (nextSeed_ < r_.garbageSeeds.size()) return r_.garbageSeeds[nextSeed_++];
    Fail("the game wanted more garbage seeds than were recorded");
    return 0;
  }
  void ProcessMessages() override { Pumped(); }
  // The clock moves by the requested time whether or not anyone really waits, so time passes
  // equally for a fast-forwarded and a paced game. Input due at this pump is applied before the
  // real wait.
  void WaitMs(int ms) override {
    clockMs_ += static_cast<std::uint32_t>(ms);
    Pumped();
    if (auto* p = Out(); p && paced_) p->WaitMs(ms);
  }
  // The pump may itself lift the pause. If not, and the next event lies in another tick, the game
  // is ended rather than left waiting. With ticks_ at 7, an event at tick 7 can still be reached
  // by a later pump; one at tick 8 cannot.
  void WaitForEvent() override {
    Pumped();
    // The pause is lifted by a later event of this tick, or never.
    if (pause_ && (nextEvent_ >= r_.events.size() || r_.events[nextEvent_].at.tick != ticks_)) {
      Fail("the game was paused and the recording never lifts the pause");
      pause_ = false;
      game_->EndNow();
    }
  }
  void BeginTick() override { Pumped(); }
  bool PauseChecked() override { return pause_; }
  void SetPauseChecked(bool checked) override { pause_ = checked; }
  bool SoundChecked() override { return Out() && Out()->SoundChecked(); }
  bool MusicChecked() override { return Out() && Out()->MusicChecked(); }
  void RedrawWell(int p) override {
    if (auto* o = Out()) o->RedrawWell(p);
  }
  void ShrinkCell(int p, int col, int row, int step) override {
    if (auto* o = Out()) o->ShrinkCell(p, col, row, step);
  }
  void PresentWell(int p) override {
    if (auto* o = Out()) o->PresentWell(p);
  }
  void ShowLevel(int p, int shownLevel) override {
    if (auto* o = Out()) o->ShowLevel(p, shownLevel);
  }
  void ShowScore(int p, int score) override {
    if (auto* o = Out()) o->ShowScore(p, score);
  }
  void ShowQuota(int p, int color, int quota) override {
    if (auto* o = Out()) o->ShowQuota(p, color, quota);
  }
  void ShowResult(int p, TOutcome outcome) override {
    if (auto* o = Out()) o->ShowResult(p, outcome);
  }
  void ShowResultLabels() override {
    if (auto* o = Out()) o->ShowResultLabels();
  }
  void PlaySoundEffect(TSoundEffect effect) override {
    if (auto* o = Out()) o->PlaySoundEffect(effect);
  }
  void StartLevelTune(int level) override {
    if (auto* o = Out()) o->StartLevelTune(level);
  }
  void StopMusic() override {
    if (auto* o = Out()) o->StopMusic();
  }
  void PlayMusic() override {
    if (auto* o = Out()) o->PlayMusic();
  }
  // A replay never asks anyone anything, nor touches the Top 10.
  std::optional<TGameSetup> ShowStartDialog() override { return std::nullopt; }
  // With no recorded value the bar is INT_MAX, which no int score can exceed.
  int LowestTopScore() override { return r_.lowestTopScore.value_or(INT_MAX); }
  std::string ShowCongratulations() override { return r_.topTen ? r_.topTen->name : std::string(); }
  void AddScore(const std::string&, int, int) override {}
  void ShowTop10() override {}
  void ShowGameOverDialog() override {}

  // ---- GameObserver ----
  void OnTickEnd() override {
    // The recording counts no tick that something from outside ended.
    if (endApplied_) return;
    ++ticks_;
    pump_ = 0;
    const GameState& s = game_->State();
    // Also ends a run whose End event was skipped in ApplyDue and so never took effect.
    if (ticks_ > r_.ticks) {
      Fail("the game went on past the recording's end");
      game_->EndNow();
      return;
    }
    if (ticks_ == 1 && r_.firstTickHash) Check(HashState(s) == *r_.firstTickHash, "the state after the first tick");
    if (ticks_ % HashEvery == 0) {
      // The hash after HashEvery ticks is entry 0, after twice as many entry 1. Ticks beyond the
      // last stored hash go unchecked.
      const auto index = static_cast<std::size_t>(ticks_ / HashEvery - 1);
      if (index < r_.tickHashes.size())
        Check(static_cast<std::uint32_t>(HashPlay(s)) == r_.tickHashes[index], "the state");
    }
  }
  void OnGameOver(int, Outcome outcome) override {
    if (decided_ || outcome == Outcome::ComputerReset) return;
    decided_ = true;
    if (r_.decidedHash)
      Check(HashState(game_->State()) == *r_.decidedHash, "the state as a well filled up");
    else if (r_.ending == Ending::Stopped && ticks_ < r_.ticks)
      Fail("a well filled up where the recorded game went on");
  }
  void OnEndGame() override {
    if (r_.finalHash) Check(HashState(game_->State()) == *r_.finalHash, "the state at the end");
    if (ticks_ != r_.ticks)
      Fail("the game ended after " + std::to_string(ticks_) + " ticks, the recording after " +
           std::to_string(r_.ticks));
    if (r_.decidedHash && !decided_) Fail("no well filled up where the recorded game ended so");
  }

 private:
  // Null while seeking or without a presenter; callers must test it each time.
  glintrow::Host* Out() const { return silent_ ? nullptr : presenter_; }
  void Pumped() {
    ++pump_;
    ApplyDue();
  }
  // Applies every event due at the present point, in recorded order. At tick 5, pump 3, an event
  // for pump 2 is reported and dropped, one for pump 3 is applied, and one for pump 4 ends the
  // loop until a later pump.
  void ApplyDue() {
    while (nextEvent_ < r_.events.size()) {
      const Event& e = r_.events[nextEvent_];
      if (e.at.tick != ticks_ || e.at.pump != pump_) {
        if (e.at < Point{ticks_, pump_}) {
          // Its point went by without a pump of that number: the game went another way.
          Fail("an event's point never came");
          ++nextEvent_;
          continue;
        }
        return;
      }
      // Advanced before the event is applied, so a pump reached from inside Act or EndNow could
      // not apply it twice.
      ++nextEvent_;
      switch (e.kind) {
        case EventKind::Action: game_->Act(e.player, e.action); break;
        case EventKind::PauseOn: pause_ = true; break;
        case EventKind::PauseOff: pause_ = false; break;
        case EventKind::End:
          // Set before EndNow, so a tick end reported during or after that call is not counted.
          endApplied_ = true;
          game_->EndNow();
          break;
      }
    }
  }
  void Check(bool ok, const std::string& what) {
    ++checks_;
    if (!ok) Fail(what + " differs from the recording's");
  }
  void Fail(const std::string& what) {
    // Later differences usually follow from the first, so only that one is kept, with its tick.
    if (!mismatch_ && !abandoned_) mismatch_ = Mismatch{ticks_, what};
  }

  // Refers to the player's own replay_, which must outlive the host and stay in place.
  const Replay& r_;
  Game* game_ = nullptr;
  glintrow::Host* presenter_ = nullptr;
  bool paced_ = false;
  bool silent_ = false;
  std::size_t nextEvent_ = 0;
  std::size_t nextSeed_ = 0;
  bool pause_ = false;
  std::int64_t ticks_ = 0;
  std::int64_t pump_ = 0;
  std::uint32_t clockMs_ = 0;
  int checks_ = 0;
  bool decided_ = false;
  bool abandoned_ = false;
  bool endApplied_ = false;
  std::optional<Mismatch> mismatch_;
};

ReplayPlayer::ReplayPlayer(Replay replay) : replay_(std::move(replay)) {
  // A trial restore rejects an unusable state before any game exists, which lets Restart ignore
  // the result of its own restore.
  GameState probe;
  if (!RestoreStateNumbers(replay_.initialState, probe)) throw ReplayError(ReadProblem::OtherVersion);
  host_ = std::make_unique<Host>(replay_);
  Restart();
}

// Defined here because Host is a complete type only in this file, and deleting it needs that.
ReplayPlayer::~ReplayPlayer() = default;

void ReplayPlayer::SetPresenter(glintrow::Host* presenter, bool paced) { host_->Present(presenter, paced); }

void ReplayPlayer::Restart() {
  game_ = std::make_unique<Game>(*host_);
  GameState& s = game_->State();
  RestoreStateNumbers(replay_.initialState, s);
  // The mode and difficulty the rules go by, as the reader checked them (the state's
  // copies are the same in any file a game wrote).
  s.GameMode = replay_.setup.GameMode;
  s.Difficulty = replay_.setup.Difficulty;
  // Must come before BeginGame: the host still points at the previous game, and callbacks from the
  // new one need cleared counters.
  host_->Reset(*game_);
  game_->SetObserver(host_.get());
  game_->BeginGame(replay_.setup.StartLevel);
  ended_ = false;
}

bool ReplayPlayer::Step() {
  if (ended_) return false;
  host_->BeforePass();
  // Stop may come from inside the pass, through the presenter's waits.
  if (!game_->Step()) ended_ = true;
  // Reads ended_ rather than the game's answer, so a Stop made during the pass counts too.
  return !ended_;
}

// Going back means replaying from the start: from tick 500, seeking 200 restarts and runs 200
// ticks, while seeking 800 runs 300 more. The presenter hears nothing of the passes run here, and
// a target beyond the end stops at the end.
void ReplayPlayer::SeekTo(std::int64_t tick) {
  if (tick < host_->Ticks()) Restart();
  host_->Silence(true);
  while (!ended_ && host_->Ticks() < tick) Step();
  host_->Silence(false);
}

void ReplayPlayer::Stop() {
  // Comes first, because ending early would otherwise let OnEndGame record the short tick count as
  // a mismatch.
  host_->Abandon();
  game_->EndNow();
  ended_ = true;
}

const GameState& ReplayPlayer::State() const { return game_->State(); }
std::int64_t ReplayPlayer::Tick() const { return host_->Ticks(); }
const std::optional<Mismatch>& ReplayPlayer::FirstMismatch() const { return host_->FirstMismatch(); }
bool ReplayPlayer::Verified() const { return ended_ && !host_->FirstMismatch(); }

}  // namespace glintrow::replay
