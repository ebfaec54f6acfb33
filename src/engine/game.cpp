#include "game.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace glintrow {

namespace {


TFallingGem Dealt(const TFallingGem& entry, int y) {
  TFallingGem gem;
  gem.Col = SpawnCol;
  gem.Y = y;
  gem.Kind = entry.Kind;
  gem.Color = entry.Color;
  gem.Frame = 0;
  gem.Landed = false;
  return gem;
}

}  // namespace

std::uint8_t PartnerKindFor(int r, int difficulty) {
  if (r < difficulty) return gkBlock;
  if (r < 70) return gkWheel;
  if (r < 84) return gkDrip;
  if (r < 86) return gkIceVert;
  if (r < 88) return gkIceHorz;
  if (r < 90) return gkIceAll;
  return gkDiamond;
}

TPair DrawQueueEntry(Random& rng, int d) {
  TPair pair;
  pair.Pivot.Kind = gkBlock;
  pair.Pivot.Color = rng.Below(ColorCount);
  pair.Partner.Kind = PartnerKindFor(rng.Below(100), d);
  pair.Partner.Color = rng.Below(ColorCount);
  pair.Pivot.Frame = pair.Partner.Frame = 0;
  return pair;
}

Game::Game(Host& host, std::uint64_t seed) : host_(host) { s_.Rng = Random(seed); }

// ---- State, queue and start-up ----------------------------------------------------

void Game::StartupReset() {
  ClearBoards();
  for (int p = 0; p < PlayerCount; ++p) {
    s_.Level[p] = 0;
    s_.Score[p] = 0;
  }
  s_.Difficulty = DifficultyHard;
}

void Game::ClearBoards() {
  // Marks left by a game-over test must not carry into the next game's first clear.
  for (auto& board : s_.Board) EmptyWell(board);
}

void Game::GenerateQueue() {
  const int d = s_.Difficulty;
  for (int i = 0; i < QueueLength; ++i) {
    s_.PieceQueue[0][i] = DrawQueueEntry(s_.Rng, d);
    s_.PieceQueue[1][i] = s_.PieceQueue[0][i];
  }
  s_.QueuePos[0] = s_.QueuePos[1] = 0;
  // Pairs past entry 1000 come from this seed, entry by entry.
  s_.QueueExtensionSeed = s_.Rng.Next64();
  s_.QueueDifficulty = d;
}

TPair Game::QueueEntry(int p, int k) const {
  if (k >= 0 && k < QueueLength) return s_.PieceQueue[p][k];
  Random entryRng(Mix64(s_.QueueExtensionSeed ^ Mix64(static_cast<std::uint64_t>(k))));
  return DrawQueueEntry(entryRng, s_.QueueDifficulty);
}

void Game::DealNext(int p) {
  if (s_.QueuePos[p] < std::numeric_limits<std::int32_t>::max()) ++s_.QueuePos[p];
  const TPair e = QueueEntry(p, s_.QueuePos[p]);
  s_.NextPair[p].Pivot = Dealt(e.Pivot, CellSize);
  s_.NextPair[p].Partner = Dealt(e.Partner, 0);
}

void Game::PromoteNext(int p) { s_.CurrentPair[p] = s_.NextPair[p]; }

// ---- The loop and its commands ----------------------------------------------------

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
  if (observer_) observer_->OnBeginGame(startLevel);
  s_.GameOver = {false, false};
  GenerateQueue();
  DealNext(0);
  DealNext(1);
  ClearBoards();
  s_.JustLanded = {false, false};
  for (int p = 0; p < PlayerCount; ++p) {
    s_.Level[p] = startLevel;
    s_.Score[p] = 0;
    host_.ShowScore(p, 0);
  }
  SetLevel(0, startLevel);
  SetLevel(1, startLevel);
  for (int p = 0; p < PlayerCount; ++p) {
    PromoteNext(p);
    DealNext(p);
    s_.ClearedCount[p] = 0;
  }
  s_.PendingGarbage = {0, 0};
  s_.GarbageFalling = {false, false};
  for (auto& pair : s_.CurrentPair) pair.Pivot.Landed = pair.Partner.Landed = true;
}

bool Game::Step() {
  const bool going = StepPass();
  if (!going && observer_) observer_->OnEndGame();
  return going;
}

bool Game::StepPass() {
  if (s_.GameOver[0]) return false;
  if (s_.GameMode == gmTwoPlayer && s_.GameOver[1]) return false;
  if (s_.CurrentPair[0].BothLanded()) SpawnPair(0);
  if (s_.CurrentPair[1].BothLanded()) {
    SpawnPair(1);
    if (s_.GameMode == gmSinglePlayer) {
      s_.OpponentMove = {0, 0};
      s_.OpponentSteps = FreshOpponentSteps(s_.CurrentPair[1].Pivot.Col);
      PlanOpponentMove();
    }
  }
  // The end tests above take every flag the rules leave set; should any other be
  // set (the computer's, in a single-player game), the game ends here too.
  if (AnyGameOver()) return false;
  Tick();
  return true;
}

bool Game::PairStuck(int p) const {
  return !s_.JustLanded[p] && PairRests(s_.CurrentPair[p], s_.Board[p]);
}

void Game::SpawnPair(int p) {
  s_.FallSpeed[p] = s_.Level[p] + 1;
  PromoteNext(p);
  DealNext(p);
  s_.ClearedCount[p] = 0;
  if (observer_) observer_->OnSpawn(p);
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
      OpponentRotateStep();
      OpponentMoveStep();
      OpponentDropStep();
    }
  }

  for (int p = 0; p < PlayerCount; ++p) {
    if (!s_.JustLanded[p]) continue;
    PlaySoundEffect(TSoundEffect::Drop);
    ResolveMatches(p);
    s_.JustLanded[p] = false;
  }

  AnimateBoard(0);
  AnimateCurrentPair(0);
  AnimateNextPair(0);
  AdvancePair(0, s_.FallSpeed[0]);
  StepGarbage(0);
  StepGarbage(1);
  RedrawAndWait(0);
  CheckLevelDone(0);
  CheckGameOver(0);

  AnimateBoard(1);
  AnimateCurrentPair(1);
  AnimateNextPair(1);
  AdvancePair(1, s_.FallSpeed[1]);
  RedrawAndWait(1);
  CheckLevelDone(1);
  CheckGameOver(1);

  // Wraps to 0 rather than overflow (after some 400 days of play at 60 ticks a second).
  s_.TickCounter = s_.TickCounter == std::numeric_limits<std::int32_t>::max() ? 0 : s_.TickCounter + 1;
  if (observer_) observer_->OnTickEnd();
}

void Game::CheckGameOver(int p) {
  if (s_.GameOver[p] || s_.GarbageFalling[p]) return;
  TBoard& board = s_.Board[p];
  // A pair that can never land brings no resolve to carry out a clear that is due,
  // nor a next pair: waiting for either would stop the well for good, so the well
  // counts as full.
  const bool stuck = PairStuck(p);
  const bool entryTaken = board(SpawnCol, 1).Occupied();
  const bool clearDue = entryTaken && FindMatches(p);
  if (!entryTaken || clearDue) {
    if (!stuck) return;
    if (observer_) observer_->OnMend(p, GameObserver::Mend::StuckWellEnded);
  }

  // Show the pivot that would have come next at the top of the full well.
  const bool replaced = board(SpawnCol, 0).Occupied();
  board(SpawnCol, 0).Kind = s_.NextPair[p].Pivot.Kind;
  board(SpawnCol, 0).Color = s_.NextPair[p].Pivot.Color;
  if (observer_) observer_->OnNextShown(p, replaced);
  RedrawAndWait(p);
  s_.GameOver[p] = true;

  if (s_.GameMode == gmSinglePlayer && !s_.GameOver[0] && s_.GameOver[1]) {
    // The computer's well is full while the human plays on: both go up a level.
    if (observer_) observer_->OnGameOver(p, GameObserver::Outcome::ComputerReset);
    ++s_.Level[0];
    SetLevel(0, s_.Level[0]);
    s_.Level[1] = s_.Level[0];
    SetLevel(1, s_.Level[1]);
    s_.GameOver[1] = false;
    // Marks left by a full-well test that found a clear due go with the gems. A
    // garbage gem in flight is emptied too; its flight goes on, and the garbage step
    // puts it back one row lower.
    EmptyWell(s_.Board[1]);
    return;
  }

  if (host_.MusicChecked()) host_.StopMusic();
  host_.ProcessMessages();

  if (s_.GameMode == gmSinglePlayer) {
    if (s_.Score[p] > host_.LowestTopScore()) {
      if (observer_) observer_->OnGameOver(p, GameObserver::Outcome::TopTen);
      PlaySoundEffect(TSoundEffect::Clap);
      const std::string name = host_.ShowCongratulations();
      host_.AddScore(name, s_.Level[p] + 1, s_.Score[p]);
      host_.ShowTop10();
    } else {
      if (observer_) observer_->OnGameOver(p, GameObserver::Outcome::GameOver);
      host_.ShowGameOverDialog();
      StartClick();
    }
    return;
  }

  if (observer_) observer_->OnGameOver(p, GameObserver::Outcome::TwoPlayerEnd);
  if (!s_.GameOver[0] && s_.GameOver[1]) {
    host_.ShowResult(0, TOutcome::Win);
    host_.ShowResult(1, TOutcome::Lose);
  } else if (s_.GameOver[0] && !s_.GameOver[1]) {
    host_.ShowResult(1, TOutcome::Win);
    host_.ShowResult(0, TOutcome::Lose);
  }
  host_.ShowResultLabels();
}

void Game::Stop1Click() {
  s_.StartPending = false;  // a Start confirmed a moment ago has not begun: it ends too
  if (host_.MusicChecked()) host_.StopMusic();
  EndNow();
  ClearBoards();
  RedrawAndWait(0);
  RedrawAndWait(1);
}

void Game::Pause1Click() {
  host_.SetPauseChecked(!host_.PauseChecked());
  if (host_.MusicChecked()) host_.StopMusic();
  if (!host_.PauseChecked() && host_.MusicChecked()) host_.PlayMusic();
}

void Game::WaitMs(int ms) { host_.WaitMs(ms); }

void Game::RedrawAndWait(int p) {
  host_.RedrawWell(p);
  WaitMs(RedrawWaitMs);
}

// ---- Falling pair control ----------------------------------------------------------

void Game::RotatePair(int p) {
  if (s_.GameOver[p]) return;
  if (glintrow::RotatePair(s_.CurrentPair[p], s_.Board[p]) == TTurn::RefusedAtFloor && observer_)
    observer_->OnMend(p, GameObserver::Mend::TurnAtFloor);
}

void Game::MovePairLeft(int p) {
  if (s_.GameOver[p]) return;
  glintrow::MovePairLeft(s_.CurrentPair[p], s_.Board[p]);
}

void Game::MovePairRight(int p) {
  if (s_.GameOver[p]) return;
  glintrow::MovePairRight(s_.CurrentPair[p], s_.Board[p]);
}

void Game::DropPair(int p) { s_.FallSpeed[p] = DropSpeed; }

void Game::AdvancePair(int p, int speed) {
  if (observer_) observer_->OnBeforeAdvance(p);
  const TLockedGems locked = glintrow::AdvancePair(s_.CurrentPair[p], s_.Board[p], speed);
  if (locked) {
    s_.JustLanded[p] = true;
    s_.FallSpeed[p] = DropSpeed;
  }
  if (!observer_) return;
  using Mend = GameObserver::Mend;
  for (int i = 0; i < locked.Waited; ++i) observer_->OnMend(p, Mend::LockWaited);
  for (int i = 0; i < locked.OwnRow; ++i) observer_->OnMend(p, Mend::LockOwnRow);
  for (int i = 0; i < locked.Rested; ++i) observer_->OnMend(p, Mend::LockRested);
  for (int i = 0; i < locked.Count; ++i) {
    const auto [col, row, fromRow] = locked.Cells[i];
    const TCell& cell = s_.Board[p](col, row);
    observer_->OnLock(p, col, row, fromRow, cell.Kind, cell.Color);
  }
}

void Game::AnimateBoard(int p) { glintrow::AnimateBoard(s_.Board[p]); }
void Game::AnimateCurrentPair(int p) { AnimatePair(s_.CurrentPair[p]); }
void Game::AnimateNextPair(int p) { AnimatePair(s_.NextPair[p]); }

void Game::Act(int p, PairAction action, TActionSource from) {
  if (p == 1 && s_.GameMode == gmSinglePlayer && from == TActionSource::Player) return;
  switch (action) {
    case PairAction::Rotate: RotatePair(p); break;
    case PairAction::Left: MovePairLeft(p); break;
    case PairAction::Right: MovePairRight(p); break;
    case PairAction::Drop: DropPair(p); break;
  }
  if (observer_) observer_->OnAction(p, action);
}

void Game::PauseKey() { host_.SetPauseChecked(!host_.PauseChecked()); }

// ---- Match resolution ----------------------------------------------------------------

bool Game::FindMatches(int p) {
  const MatchResult result = glintrow::FindMatches(s_.Board[p]);
  s_.DiamondFired[p] = result.diamondFired;
  return result.fired;
}

void Game::ResolveMatches(int p) {
  TBoard before;
  while (FindMatches(p)) {
    TBoard& board = s_.Board[p];
    // Every firing marks a cell; should none be marked, the loop would never end.
    if (CountMarked(board) == 0) {
      if (observer_) observer_->OnMend(p, GameObserver::Mend::EmptyFiring);
      break;
    }
    if (observer_) before = board;
    CreditClearedGems(p);
    const int credited = s_.ClearedCount[p];
    AnimateClear(p);
    RedrawAndWait(p);
    ScoreClears(p);
    const int scored = s_.ClearedCount[p];
    CollapseBoard(s_.Board[p]);
    ClearCellFlags(s_.Board[p]);
    if (observer_)
      observer_->OnResolvePass(p, before, s_.DiamondFired[p], credited, scored, s_.Board[p]);
    RedrawAndWait(p);
  }
}

void Game::AnimateClear(int p) {
  if (s_.DiamondFired[p]) PlaySoundEffect(TSoundEffect::Diamond);
  for (int step = 0; step < ShrinkSteps; ++step) {
    for (int row = 0; row < BoardRows; ++row) {
      for (int col = 0; col < BoardCols; ++col) {
        if (!s_.Board[p](col, row).Marked) continue;
        host_.ShrinkCell(p, col, row, step);
        s_.Board[p](col, row).Kind = gkEmpty;
        host_.ProcessMessages();
      }
    }
    host_.PresentWell(p);
    WaitMs(ShrinkWaitMs);
  }
}

// ---- Levels, quotas and scoring ----------------------------------------------------

void Game::SetLevel(int p, int level) {
  s_.Level[p] = level;
  host_.ShowLevel(p, level + 1);
  s_.Quota[p].fill(QuotaForLevel(level));
  ShowQuotas(p);
  if (observer_) observer_->OnLevel(p, level);
  if (p == 0 && host_.MusicChecked()) host_.StartLevelTune(level);
  if (level > 0) PlaySoundEffect(TSoundEffect::NewLevel);
}

void Game::ShowQuotas(int p) {
  for (int color = 0; color < ColorCount; ++color) host_.ShowQuota(p, color, s_.Quota[p][color]);
}

void Game::CreditClearedGems(int p) {
  s_.ClearedCount[p] = 0;
  for (auto& column : s_.Board[p].cells)
    for (auto& cell : column) {
      if (!cell.Marked || cell.Kind != gkBlock) continue;
      if (cell.Color < 0 || cell.Color >= ColorCount) continue;
      int& quota = s_.Quota[p][cell.Color];
      if (quota > 0) {
        --quota;
        ++s_.ClearedCount[p];
      }
    }
  if (s_.ClearedCount[p] > 0) {
    ShowQuotas(p);
    s_.PendingGarbage[1 - p] += s_.ClearedCount[p];
  }
}

void Game::ScoreClears(int p) {
  const int count = CountMarked(s_.Board[p]);
  s_.ClearedCount[p] = count;
  s_.Score[p] += count * BaseGemScore + (s_.Difficulty / 10) * (count * DifficultyGemScore);
  host_.ShowScore(p, s_.Score[p]);
}

void Game::CheckLevelDone(int p) {
  int left = 0;
  for (int quota : s_.Quota[p]) left += quota;
  if (left != 0) return;
  ++s_.Level[p];
  SetLevel(p, s_.Level[p]);
}

// ---- Garbage gems ----------------------------------------------------------------------

void Game::StepGarbage(int p) {
  TBoard& board = s_.Board[p];
  using Action = GameObserver::GarbageAction;
  using Mend = GameObserver::Mend;
  if (s_.GarbageFalling[p]) {
    const int col = s_.GarbageCol[p];
    const int row = s_.GarbageRow[p];
    if (row < BoardRows - 1 && board(col, row + 1).Occupied()) {
      s_.GarbageFalling[p] = false;
      TCell& cell = board(col, row);
      cell.Falling = false;
      if (!cell.Occupied()) {
        // A collapse emptied the gem's cell while it flew; it lands there all the same.
        cell.Kind = gkBlock;
        cell.Color = s_.GarbageColor[p];
        if (observer_) observer_->OnMend(p, Mend::GarbagePutBack);
      }
      --s_.PendingGarbage[p];
      if (observer_) observer_->OnGarbage(p, Action::Land, col, row, s_.GarbageColor[p]);
    } else if (row < BoardRows - 1) {
      board(col, row).Kind = gkEmpty;
      board(col, row).Falling = false;
      TCell& below = board(col, row + 1);
      below.Kind = gkBlock;
      below.Color = s_.GarbageColor[p];
      below.Falling = true;
      s_.GarbageRow[p] = row + 1;
      if (observer_) observer_->OnGarbage(p, Action::Drop, col, row + 1, s_.GarbageColor[p]);
    } else {
      // On the floor. The cell it came down through is emptied behind it, unless a
      // gem has come to rest there since.
      TCell& above = board(col, BoardRows - 2);
      if (!above.Occupied() || above.Falling) {
        above.Kind = gkEmpty;
        above.Falling = false;
      } else if (observer_) {
        observer_->OnMend(p, Mend::GarbageFloorKept);
      }
      board(col, row).Kind = gkBlock;
      board(col, row).Falling = false;
      s_.GarbageFalling[p] = false;
      --s_.PendingGarbage[p];
      if (observer_) observer_->OnGarbage(p, Action::Land, col, row, board(col, row).Color);
    }
    return;
  }
  if (s_.PendingGarbage[p] < 1) return;

  s_.Rng.Seed(host_.GarbageSeed());
  // A column has room when any of its cells is empty. The gem enters at the top,
  // so a column whose top cell is taken is left out, should one ever have room
  // lower down: the gem would be written over the one there.
  std::array<int, BoardCols> roomy{};
  int count = 0;
  bool topTaken = false;
  for (int col = 0; col < BoardCols; ++col) {
    bool room = false;
    for (int row = 0; row < BoardRows && !room; ++row) room = !board(col, row).Occupied();
    if (!room) continue;
    if (board(col, 0).Occupied()) {
      topTaken = true;
      continue;
    }
    roomy[count++] = col;
  }
  if (topTaken && observer_) observer_->OnMend(p, Mend::GarbageTopTaken);
  if (count == 0) return;
  const int col = roomy[s_.Rng.Below(count)];
  const int color = s_.Rng.Below(ColorCount);
  s_.GarbageCol[p] = col;
  s_.GarbageRow[p] = 0;
  board(col, 0).Kind = gkBlock;
  board(col, 0).Color = color;
  board(col, 0).Falling = true;
  s_.GarbageFalling[p] = true;
  s_.GarbageColor[p] = color;
  if (observer_) observer_->OnGarbage(p, Action::Start, col, 0, color);
}

// ---- Computer opponent -------------------------------------------------------------------

// The computer presses the same actions as a player, as the computer.
class Game::ComputerControls : public TPairControls {
 public:
  explicit ComputerControls(Game& game) : game_(game) {}
  void Press(PairAction action) override { game_.Act(1, action, TActionSource::Computer); }

 private:
  Game& game_;
};

void Game::PlanOpponentMove() {
  // The search works on copies, so nothing else ever sees a trial placement.
  const OpponentPlan plan = glintrow::PlanOpponentMove(s_.Board[1], s_.CurrentPair[1]);
  s_.OpponentMove = plan.move;
  if (observer_) observer_->OnPlan(plan);
}

void Game::OpponentRotateStep() {
  ComputerControls controls(*this);
  glintrow::OpponentRotateStep(s_.OpponentSteps, s_.OpponentMove, controls);
}

void Game::OpponentMoveStep() {
  ComputerControls controls(*this);
  glintrow::OpponentMoveStep(s_.OpponentSteps, s_.OpponentMove, controls);
}

void Game::OpponentDropStep() {
  ComputerControls controls(*this);
  glintrow::OpponentDropStep(s_.OpponentSteps, controls);
}

void Game::PlaySoundEffect(TSoundEffect effect) {
  if (host_.SoundChecked()) host_.PlaySoundEffect(effect);
}

}  // namespace glintrow
