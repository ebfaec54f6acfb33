// The window's keys: the game's keys go to its input, which repeats held keys itself;
// a replay being watched takes every key first.
#include <QKeyEvent>

#include "app/main_window.h"
#include "app/replay_viewer.h"

namespace glintrow {

void TfrmMain::keyPressEvent(QKeyEvent* event) {
  event->accept();
  if (viewer_->KeyPress(event->key(), event->isAutoRepeat())) return;
  Command([this, event] { FormKeyDown(*event); });
}

void TfrmMain::FormKeyDown(const QKeyEvent& event) {
  // Modifiers play no part. The game repeats its held keys itself, every one of
  // them at once; the window system's repeats are dropped.
  input_->KeyPress(event.key(), event.nativeScanCode(), event.isAutoRepeat());
}

void TfrmMain::keyReleaseEvent(QKeyEvent* event) {
  event->accept();
  input_->KeyRelease(event->key(), event->nativeScanCode(), event->isAutoRepeat());
}

void TfrmMain::changeEvent(QEvent* event) {
  // A box or another window took the keyboard: no release will come for the keys
  // held now.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) input_->ReleaseKeyboard();
  // The check mark follows the window, however it entered or left full screen.
  if (event->type() == QEvent::WindowStateChange) menu_.FullScreen1->setChecked(isFullScreen());
  QMainWindow::changeEvent(event);
}

}  // namespace glintrow
