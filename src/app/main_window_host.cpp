// The main window as the engine's Host: each call goes to the room that does it (the
// clock, the wells' panel, the music, the dialogs), or to the network game while one
// is played.
#include <QCoreApplication>

#include "app/frm_lose.h"
#include "app/frm_start_game.h"
#include "app/frm_top10.h"
#include "app/frm_win.h"
#include "app/main_window.h"
#include "app/network_game.h"

namespace glintrow {

// ---- Host: clock, pump and check marks -----------------------------------------------

std::uint32_t TfrmMain::TickCountMs() { return GameClock::TickCountMs(); }

std::uint64_t TfrmMain::GarbageSeed() {
  // Both sides of a network game draw the same garbage.
  if (network_ && network_->Active()) return network_->GarbageSeed();
  return GameClock::TimeSeed();
}

void TfrmMain::ProcessMessages() { QCoreApplication::processEvents(); }
void TfrmMain::WaitMs(int ms) { clock_.WaitMs(ms); }

void TfrmMain::BeginTick() {
  // A game started with Pause checked waits paused in its first tick.
  UpdatePauseCovers();
  if (network_) network_->BeginTick();
}

void TfrmMain::WaitForEvent() {
  clock_.WaitForEvent();
  // The pause wait also ends when the game does (Stop, the other side left).
  UpdatePauseCovers();
}

bool TfrmMain::PauseChecked() { return menu_.Pause1->isChecked(); }
void TfrmMain::SetPauseChecked(bool checked) { menu_.Pause1->setChecked(checked); }
bool TfrmMain::SoundChecked() { return menu_.Sound1->isChecked(); }
bool TfrmMain::MusicChecked() { return menu_.Music1->isChecked(); }

// ---- Host: presentation ------------------------------------------------------------

void TfrmMain::RedrawWell(int p) {
  wells_->RedrawWell(p);
  // The wells are redrawn as a game ends, however it ends.
  UpdatePauseCovers();
}

void TfrmMain::ShrinkCell(int p, int col, int row, int step) { wells_->ShrinkCell(p, col, row, step); }
void TfrmMain::PresentWell(int p) { wells_->PresentWell(p); }
void TfrmMain::ShowLevel(int p, int shownLevel) { wells_->ShowLevel(p, shownLevel); }
void TfrmMain::ShowScore(int p, int score) { wells_->ShowScore(p, score); }
void TfrmMain::ShowQuota(int p, int color, int quota) { wells_->ShowQuota(p, color, quota); }

void TfrmMain::ShowResult(int p, TOutcome outcome) {
  const QString text = outcome == TOutcome::Win ? QStringLiteral("You Win!") : QStringLiteral("You Lose!");
  wells_->SetResult(p, network_ && network_->Active() ? network_->ResultText(p, outcome) : text);
}

void TfrmMain::ShowResultLabels() { wells_->ShowResults(true); }

// ---- Host: sound ---------------------------------------------------------------------

void TfrmMain::PlaySoundEffect(TSoundEffect effect) { sound_->PlaySoundEffect(SoundEffectFile(effect)); }

void TfrmMain::StartLevelTune(int level) { music_->Start(level); }
void TfrmMain::StopMusic() { music_->Stop(); }
void TfrmMain::PlayMusic() { music_->Play(); }

void TfrmMain::Music1Click() {
  // The menu has flipped the check mark already.
  if (!music_->MusicCommand(menu_.Music1->isChecked())) StartLevelTune(game_->State().Level[0]);
}

// ---- Host: dialogs -----------------------------------------------------------------

std::optional<TGameSetup> TfrmMain::ShowStartDialog() {
  if (quitting_) return std::nullopt;
  // A network game ends for both players: asked first.
  if (network_ && !network_->ConfirmLeave()) return std::nullopt;
  ShowModal(dialogs_.StartGame());
  // The window may have been closed while the dialog was up; Start then starts no
  // game, which would run on in a closed window without ever waiting.
  const std::optional<TGameSetup> chosen = dialogs_.StartGame().Chosen();
  if (quitting_ || !chosen) return std::nullopt;
  // A network game in progress ends; the other side is told.
  if (network_) network_->LocalNewGame();
  // A new game: the last two-player game's result goes.
  wells_->ShowResults(false);
  return chosen;
}

int TfrmMain::LowestTopScore() { return dialogs_.Top10().Table().Rows().back().Score; }

std::string TfrmMain::ShowCongratulations() {
  // Closed with its close box, the dialog keeps the name it had.
  if (!quitting_) ShowModal(dialogs_.Win());
  return dialogs_.Win().PlayerName();
}

// A failed save throws: the game's end stops here and the Top 10 is not shown.
void TfrmMain::AddScore(const std::string& name, int level, int score) {
  dialogs_.Top10().AddScore(name, level, score);
}

void TfrmMain::ShowTop10() {
  if (!quitting_) ShowModal(dialogs_.Top10());
}

void TfrmMain::ShowGameOverDialog() {
  if (!quitting_) ShowModal(dialogs_.Lose());
}

}  // namespace glintrow
