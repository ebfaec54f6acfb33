// Game/Replays...: the kept games, one of which the viewer plays in the wells.
#include "app/frm_top10.h"
#include "app/main_window.h"
#include "app/replay_viewer.h"
#include "app/replays_dialog.h"

namespace glintrow {

void TfrmMain::Replays1Click() {
  dialogs_.Replays().Refresh(dialogs_.Top10().Table().Rows());
  dialogs_.Replays().OnWatch([this](const replay::Replay& replay) { viewer_->Watch(replay); });
  ShowModal(dialogs_.Replays());
}

}  // namespace glintrow
