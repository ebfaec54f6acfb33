// The window's host: each call goes to the room that does it, or to the network game
// while one is played.
#include "app/window_host.h"

#include <QCoreApplication>

#include "app/frm_lose.h"
#include "app/frm_start_game.h"
#include "app/frm_top10.h"
#include "app/frm_win.h"
#include "app/main_window.h"
#include "app/network_game.h"

namespace glintrow {

// ---- Clock, pump and check marks ------------------------------------------------------

std::uint32_t WindowHost::TickCountMs() { return GameClock::TickCountMs(); }

std::uint64_t WindowHost::GarbageSeed() {
  // Both sides of a network game draw the same garbage.
  if (w_.network_ && w_.network_->Active()) return w_.network_->GarbageSeed();
  return GameClock::TimeSeed();
}

void WindowHost::ProcessMessages() { QCoreApplication::processEvents(); }
void WindowHost::WaitMs(int ms) { w_.clock_.WaitMs(ms); }

void WindowHost::BeginTick() {
  // A game started with Pause checked waits paused in its first tick.
  w_.UpdatePauseCovers();
  if (w_.network_) w_.network_->BeginTick();
}

void WindowHost::WaitForEvent() {
  w_.clock_.WaitForEvent();
  // The pause wait also ends when the game does (Stop, the other side left).
  w_.UpdatePauseCovers();
}

bool WindowHost::PauseChecked() { return w_.menu_.Pause1->isChecked(); }
void WindowHost::SetPauseChecked(bool checked) { w_.menu_.Pause1->setChecked(checked); }
bool WindowHost::SoundChecked() { return w_.menu_.Sound1->isChecked(); }
bool WindowHost::MusicChecked() { return w_.menu_.Music1->isChecked(); }

// ---- Presentation ---------------------------------------------------------------------

void WindowHost::RedrawWell(int p) {
  w_.wells_->RedrawWell(p);
  // The wells are redrawn as a game ends, however it ends.
  w_.UpdatePauseCovers();
}

void WindowHost::ShrinkCell(int p, int col, int row, int step) { w_.wells_->ShrinkCell(p, col, row, step); }
void WindowHost::PresentWell(int p) { w_.wells_->PresentWell(p); }
void WindowHost::ShowLevel(int p, int shownLevel) { w_.wells_->ShowLevel(p, shownLevel); }
void WindowHost::ShowScore(int p, int score) { w_.wells_->ShowScore(p, score); }
void WindowHost::ShowQuota(int p, int color, int quota) { w_.wells_->ShowQuota(p, color, quota); }

void WindowHost::ShowResult(int p, TOutcome outcome) {
  const QString text = outcome == TOutcome::Win ? QStringLiteral("You Win!") : QStringLiteral("You Lose!");
  NetworkGame* network = w_.network_;
  w_.wells_->SetResult(p, network && network->Active() ? network->ResultText(p, outcome) : text);
}

void WindowHost::ShowResultLabels() { w_.wells_->ShowResults(true); }

// ---- Sound ----------------------------------------------------------------------------

void WindowHost::PlaySoundEffect(TSoundEffect effect) { w_.sound_->PlaySoundEffect(SoundEffectFile(effect)); }
void WindowHost::StartLevelTune(int level) { w_.music_->Start(level); }
void WindowHost::StopMusic() { w_.music_->Stop(); }
void WindowHost::PlayMusic() { w_.music_->Play(); }

// ---- Dialogs --------------------------------------------------------------------------

std::optional<TGameSetup> WindowHost::ShowStartDialog() {
  if (w_.quitting_) return std::nullopt;
  // A network game ends for both players: asked first.
  if (w_.network_ && !w_.network_->ConfirmLeave()) return std::nullopt;
  w_.ShowModal(w_.dialogs_.StartGame());
  // The window may have been closed while the dialog was up; Start then starts no
  // game, which would run on in a closed window without ever waiting.
  const std::optional<TGameSetup> chosen = w_.dialogs_.StartGame().Chosen();
  if (w_.quitting_ || !chosen) return std::nullopt;
  // A network game in progress ends; the other side is told.
  if (w_.network_) w_.network_->LocalNewGame();
  // A new game: the last two-player game's result goes.
  w_.wells_->ShowResults(false);
  return chosen;
}

int WindowHost::LowestTopScore() { return w_.dialogs_.Top10().Table().Rows().back().Score; }

std::string WindowHost::ShowCongratulations() {
  // Closed with its close box, the dialog keeps the name it had.
  if (!w_.quitting_) w_.ShowModal(w_.dialogs_.Win());
  return w_.dialogs_.Win().PlayerName();
}

// A failed save throws: the game's end stops here and the Top 10 is not shown.
void WindowHost::AddScore(const std::string& name, int level, int score) {
  w_.dialogs_.Top10().AddScore(name, level, score);
}

void WindowHost::ShowTop10() {
  if (!w_.quitting_) w_.ShowModal(w_.dialogs_.Top10());
}

void WindowHost::ShowGameOverDialog() {
  if (!w_.quitting_) w_.ShowModal(w_.dialogs_.Lose());
}

}  // namespace glintrow
