/*
 * Each accessor builds its dialog behind a null check, so the first call constructs it and later
 * calls return the same object with the state it has kept. Nothing here deletes a dialog or resets
 * a pointer, so the references handed out are good only while the parent window keeps its
 * children.
 */
#include "app/window_dialogs.h"

#include "app/frm_about.h"
#include "app/frm_controls.h"
#include "app/frm_how2play.h"
#include "app/key_bindings.h"
#include "app/frm_lose.h"
#include "app/paths.h"
#include "app/frm_start_game.h"
#include "app/frm_top10.h"
#include "app/frm_win.h"
#include "app/game_recording.h"
#include "app/replays_dialog.h"
#include "render/sprites.h"

namespace glintrow {

// The sprites are kept by reference and read whenever a dialog is first asked for, so they must
// outlive this object.
WindowDialogs::WindowDialogs(QWidget* parent, const Sprites& sprites) : parent_(parent), sprites_(sprites) {}

TfrmStartGame& WindowDialogs::StartGame() {
  if (!frmStartGame_) frmStartGame_ = new TfrmStartGame(sprites_.BackdropTile(), parent_);
  return *frmStartGame_;
}

TfrmTop10& WindowDialogs::Top10() {
  if (!frmTop10_) frmTop10_ = new TfrmTop10(SettingsPath(), sprites_.BackdropTile(), parent_);
  return *frmTop10_;
}

TfrmWin& WindowDialogs::Win() {
  if (!frmWin_) frmWin_ = new TfrmWin(sprites_.BackdropTile(), parent_);
  return *frmWin_;
}

TfrmLose& WindowDialogs::Lose() {
  if (!frmLose_) frmLose_ = new TfrmLose(sprites_.BackdropTile(), parent_);
  return *frmLose_;
}

TfrmAbout& WindowDialogs::About() {
  if (!frmAbout_) frmAbout_ = new TfrmAbout(sprites_, parent_);
  return *frmAbout_;
}

TfrmHow2Play& WindowDialogs::HowToPlay() {
  if (!frmHow2Play_) frmHow2Play_ = new TfrmHow2Play(sprites_.BackdropTile(), parent_);
  return *frmHow2Play_;
}

TfrmControls& WindowDialogs::Controls() {
  if (!frmControls_) frmControls_ = new TfrmControls(sprites_.BackdropTile(), PlatformHasKeyPositions(), parent_);
  return *frmControls_;
}

TfrmReplays& WindowDialogs::Replays() {
  // The folder is looked up once, as the dialog is made; later calls do not pass it again.
  if (!frmReplays_) frmReplays_ = new TfrmReplays(GameRecording::Folder(), sprites_.BackdropTile(), parent_);
  return *frmReplays_;
}

}  // namespace glintrow
