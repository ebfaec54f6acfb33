#include "rules.h"

#include <array>
#include <limits>
#include <string>

#include "match.h"
#include "pair.h"
#include "random.h"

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

TPair QueueEntry(const GameState& s, int p, int k) {
  if (k >= 0 && k < QueueLength) return s.PieceQueue[p][k];
  Random entryRng(Mix64(s.QueueExtensionSeed ^ Mix64(static_cast<std::uint64_t>(k))));
  return DrawQueueEntry(entryRng, s.QueueDifficulty);
}

// ---- Queue and start-up ------------------------------------------------------------

void Rules::ClearBoards() {
  // Marks left by a game-over test must not carry into the next game's first clear.
  for (auto& board : s_.Board) EmptyWell(board);
}

void Rules::GenerateQueue() {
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

void Rules::DealNext(int p) {
  if (s_.QueuePos[p] < std::numeric_limits<std::int32_t>::max()) ++s_.QueuePos[p];
  const TPair e = QueueEntry(s_, p, s_.QueuePos[p]);
  s_.NextPair[p].Pivot = Dealt(e.Pivot, CellSize);
  s_.NextPair[p].Partner = Dealt(e.Partner, 0);
}

void Rules::PromoteNext(int p) { s_.CurrentPair[p] = s_.NextPair[p]; }

// ---- The falling pair -----------------------------------------------------------------

void Rules::SpawnPair(int p) {
  s_.FallSpeed[p] = s_.Level[p] + 1;
  PromoteNext(p);
  DealNext(p);
  s_.ClearedCount[p] = 0;
  if (observer_) observer_->OnSpawn(p);
}

void Rules::ApplyAction(int p, PairAction action) {
  // A drop only sets the speed the next fall takes; the turns and moves are refused
  // once the well's game is over.
  if (action == PairAction::Drop) {
    s_.FallSpeed[p] = DropSpeed;
    return;
  }
  if (s_.GameOver[p]) return;
  switch (action) {
    case PairAction::Rotate:
      if (RotatePair(s_.CurrentPair[p], s_.Board[p]) == TTurn::RefusedAtFloor && observer_)
        observer_->OnMend(p, GameObserver::Mend::TurnAtFloor);
      break;
    case PairAction::Left: MovePairLeft(s_.CurrentPair[p], s_.Board[p]); break;
    case PairAction::Right: MovePairRight(s_.CurrentPair[p], s_.Board[p]); break;
    case PairAction::Drop: break;
  }
}

void Rules::Fall(int p, int speed) {
  if (observer_) observer_->OnBeforeAdvance(p);
  const TLockedGems locked = AdvancePair(s_.CurrentPair[p], s_.Board[p], speed);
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

void Rules::AnimateWell(int p) {
  AnimateBoard(s_.Board[p]);
  AnimatePair(s_.CurrentPair[p]);
  AnimatePair(s_.NextPair[p]);
}

bool Rules::PairStuck(int p) const {
  return !s_.JustLanded[p] && PairRests(s_.CurrentPair[p], s_.Board[p]);
}

bool Rules::CheckGameOver(int p) {
  if (s_.GameOver[p] || s_.GarbageFalling[p]) return false;
  TBoard& board = s_.Board[p];
  // A pair that can never land brings no resolve to carry out a clear that is due,
  // nor a next pair: waiting for either would stop the well for good, so the well
  // counts as full.
  const bool stuck = PairStuck(p);
  const bool entryTaken = board(SpawnCol, 1).Occupied();
  const bool clearDue = entryTaken && MatchesFire(p);
  if (!entryTaken || clearDue) {
    if (!stuck) return false;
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
    return false;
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
      return true;
    }
    return false;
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
  return false;
}

void Rules::RedrawAndWait(int p) {
  host_.RedrawWell(p);
  host_.WaitMs(RedrawWaitMs);
}

// ---- Match resolution ----------------------------------------------------------------

bool Rules::MatchesFire(int p) {
  const MatchResult result = FindMatches(s_.Board[p]);
  s_.DiamondFired[p] = result.DiamondFired;
  return result.Fired;
}

void Rules::ResolveMatches(int p) {
  TBoard before;
  while (MatchesFire(p)) {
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

void Rules::AnimateClear(int p) {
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
    host_.WaitMs(ShrinkWaitMs);
  }
}

// ---- Levels, quotas and scoring ----------------------------------------------------

void Rules::SetLevel(int p, int level) {
  s_.Level[p] = level;
  host_.ShowLevel(p, level + 1);
  s_.Quota[p].fill(QuotaForLevel(level));
  ShowQuotas(p);
  if (observer_) observer_->OnLevel(p, level);
  if (p == 0 && host_.MusicChecked()) host_.StartLevelTune(level);
  if (level > 0) PlaySoundEffect(TSoundEffect::NewLevel);
}

void Rules::ShowQuotas(int p) {
  for (int color = 0; color < ColorCount; ++color) host_.ShowQuota(p, color, s_.Quota[p][color]);
}

void Rules::CreditClearedGems(int p) {
  s_.ClearedCount[p] = 0;
  for (auto& column : s_.Board[p].Cells)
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

void Rules::ScoreClears(int p) {
  const int count = CountMarked(s_.Board[p]);
  s_.ClearedCount[p] = count;
  s_.Score[p] += count * BaseGemScore + (s_.Difficulty / 10) * (count * DifficultyGemScore);
  host_.ShowScore(p, s_.Score[p]);
}

void Rules::CheckLevelDone(int p) {
  int left = 0;
  for (int quota : s_.Quota[p]) left += quota;
  if (left != 0) return;
  ++s_.Level[p];
  SetLevel(p, s_.Level[p]);
}

// ---- Garbage gems ----------------------------------------------------------------------

void Rules::StepGarbage(int p) {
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

// ---- The computer ------------------------------------------------------------------------

void Rules::PlanComputerMove() {
  // The search works on copies, so nothing else ever sees a trial placement.
  const OpponentPlan plan = PlanOpponentMove(s_.Board[1], s_.CurrentPair[1]);
  s_.OpponentMove = plan.Move;
  if (observer_) observer_->OnPlan(plan);
}

void Rules::PlaySoundEffect(TSoundEffect effect) {
  if (host_.SoundChecked()) host_.PlaySoundEffect(effect);
}

}  // namespace glintrow
