#include "game.h"

#include <limits>
#include <optional>

namespace glintrow {

Game::Game(Host& host, std::uint64_t seed) : host_(host) { s_.Rng = Random(seed); }

// ---- The menu's commands ------------------------------------------------------------

void Game::StartupReset() {
  rules_.ClearBoards();
  for (int p = 0; p < PlayerCount; ++p) {
    s_.Level[p] = 0;
    s_.Score[p] = 0;
  }
  s_.Difficulty = DifficultyHard;
}

void Game::StartClick() {
  const std::optional<TGameSetup> setup = host_.ShowStartDialog();
  if (!setup) return;
  s_.GameMode = setup->GameMode;
  s_.Difficulty = setup->Difficulty;
  s_.StartLevel = setup->StartLevel;
  if (gameRunning_) {
    // The running game ends at its next check; its RunGame then starts this one.
    s_.StartPending = true;
    EndNow();
    return;
  }
  RunGame(s_.StartLevel);
}

void Game::Stop1Click() {
  s_.StartPending = false;  // a Start confirmed a moment ago has not begun: it ends too
  if (host_.MusicChecked()) host_.StopMusic();
  EndNow();
  rules_.ClearBoards();
  rules_.RedrawAndWait(0);
  rules_.RedrawAndWait(1);
}

void Game::Pause1Click() {
  host_.SetPauseChecked(!host_.PauseChecked());
  if (host_.MusicChecked()) host_.StopMusic();
  if (!host_.PauseChecked() && host_.MusicChecked()) host_.PlayMusic();
}

// ---- The players -----------------------------------------------------------------------

void Game::Act(int p, PairAction action, TActionSource from) {
  if (p == 1 && s_.GameMode == gmSinglePlayer && from == TActionSource::Player) return;
  rules_.ApplyAction(p, action);
  if (GameObserver* observer = rules_.Observer()) observer->OnAction(p, action);
}

void Game::PauseKey() { host_.SetPauseChecked(!host_.PauseChecked()); }

void Game::StartLevelTune() {
  if (host_.MusicChecked()) host_.StartLevelTune(s_.Level[0]);
}

// ---- The loop ------------------------------------------------------------------------------

void Game::RunGame(int startLevel) {
  struct Running {
    Game& game;
    explicit Running(Game& g) : game(g) { game.gameRunning_ = true; }
    ~Running() {
      game.gameRunning_ = false;
      game.s_.StartPending = false;
    }
  } running(*this);
  s_.StartPending = false;
  PlayGame(startLevel);
  while (s_.StartPending) {
    s_.StartPending = false;
    PlayGame(s_.StartLevel);
  }
}

void Game::PlayGame(int startLevel) {
  BeginGame(startLevel);
  while (Step()) {
  }
}

void Game::BeginGame(int startLevel) {
  if (GameObserver* observer = rules_.Observer()) observer->OnBeginGame(startLevel);
  s_.GameOver = {false, false};
  rules_.GenerateQueue();
  rules_.DealNext(0);
  rules_.DealNext(1);
  rules_.ClearBoards();
  s_.JustLanded = {false, false};
  for (int p = 0; p < PlayerCount; ++p) {
    s_.Level[p] = startLevel;
    s_.Score[p] = 0;
    host_.ShowScore(p, 0);
  }
  rules_.SetLevel(0, startLevel);
  rules_.SetLevel(1, startLevel);
  for (int p = 0; p < PlayerCount; ++p) {
    rules_.PromoteNext(p);
    rules_.DealNext(p);
    s_.ClearedCount[p] = 0;
  }
  s_.PendingGarbage = {0, 0};
  s_.GarbageFalling = {false, false};
  for (auto& pair : s_.CurrentPair) pair.Pivot.Landed = pair.Partner.Landed = true;
}

bool Game::Step() {
  const bool going = StepPass();
  if (GameObserver* observer = rules_.Observer(); observer && !going) observer->OnEndGame();
  return going;
}

bool Game::StepPass() {
  if (s_.GameOver[0]) return false;
  if (s_.GameMode == gmTwoPlayer && s_.GameOver[1]) return false;
  if (s_.CurrentPair[0].BothLanded()) rules_.SpawnPair(0);
  if (s_.CurrentPair[1].BothLanded()) {
    rules_.SpawnPair(1);
    if (s_.GameMode == gmSinglePlayer) {
      s_.OpponentMove = {0, 0};
      s_.OpponentSteps = FreshOpponentSteps(s_.CurrentPair[1].Pivot.Col);
      rules_.PlanComputerMove();
    }
  }
  // The end tests above take every flag the rules leave set; should any other be
  // set (the computer's, in a single-player game), the game ends here too.
  if (AnyGameOver()) return false;
  Tick();
  return true;
}

void Game::Tick() {
  host_.BeginTick();
  if (AnyGameOver()) return;
  if (host_.PauseChecked()) {
    while (host_.PauseChecked() && !AnyGameOver()) host_.WaitForEvent();
    // Stop, a closed window or a nested game while paused ends this game at once.
    if (AnyGameOver()) return;
  }

  if (s_.GameMode == gmSinglePlayer) {
    if (s_.TickCounter % OpponentCadence(s_.Difficulty) == 0) {
      FollowComputerPlan();
    }
  }

  for (int p = 0; p < PlayerCount; ++p) {
    if (!s_.JustLanded[p]) continue;
    rules_.PlaySoundEffect(TSoundEffect::Drop);
    rules_.ResolveMatches(p);
    s_.JustLanded[p] = false;
  }

  rules_.AnimateWell(0);
  rules_.Fall(0, s_.FallSpeed[0]);
  // Both wells' garbage moves here, once a tick, before either well is shown: a
  // garbage gem falls at the same pace in both wells, and the right well's gem has
  // moved before that well's pair falls and its full-well test looks at it.
  rules_.StepGarbage(0);
  rules_.StepGarbage(1);
  rules_.RedrawAndWait(0);
  rules_.CheckLevelDone(0);
  if (rules_.CheckGameOver(0)) StartClick();

  rules_.AnimateWell(1);
  rules_.Fall(1, s_.FallSpeed[1]);
  rules_.RedrawAndWait(1);
  rules_.CheckLevelDone(1);
  if (rules_.CheckGameOver(1)) StartClick();

  // Wraps to 0 rather than overflow (after some 400 days of play at 60 ticks a second).
  s_.TickCounter = s_.TickCounter == std::numeric_limits<std::int32_t>::max() ? 0 : s_.TickCounter + 1;
  if (GameObserver* observer = rules_.Observer()) observer->OnTickEnd();
}

// The computer presses the same actions as a player, as the computer.
class Game::ComputerControls : public TPairControls {
 public:
  explicit ComputerControls(Game& game) : game_(game) {}
  void Press(PairAction action) override { game_.Act(1, action, TActionSource::Computer); }

 private:
  Game& game_;
};

void Game::FollowComputerPlan() {
  ComputerControls controls(*this);
  FollowPlan(s_.OpponentSteps, s_.OpponentMove, controls);
}

}  // namespace glintrow
