// The window's size and state: full screen, maximised, or the size the player gave it,
// kept in SCORE.DAT's Display section from one run to the next.
#include <QResizeEvent>
#include <QShowEvent>

#include "app/dialog_base.h"
#include "app/main_window.h"

namespace glintrow {

void TfrmMain::showEvent(QShowEvent* event) {
  if (!centred_ && !event->spontaneous()) {
    centred_ = true;
    RestorePlacement();
    CentreOnScreen(this);
  }
  QMainWindow::showEvent(event);
  if (!event->spontaneous()) setFocus(Qt::ActiveWindowFocusReason);
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (!(windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized)))
    normalSize_ = event->size();
}

void TfrmMain::FullScreen1Click() {
  // The menu has flipped the check mark; the window's state sets it again below.
  const bool leaving = isFullScreen();
  setWindowState(windowState() ^ Qt::WindowFullScreen);
  // Not every window system gives back the size the window had before.
  if (leaving && !isMaximized() && normalSize_.isValid()) resize(normalSize_);
  menu_.FullScreen1->setChecked(isFullScreen());
}

DisplaySettings TfrmMain::Placement() const {
  DisplaySettings d = display_;
  d.fullScreen = windowState() & Qt::WindowFullScreen;
  d.maximized = windowState() & Qt::WindowMaximized;
  // The size it goes back to from maximised or full screen; none while it has the
  // design's own size.
  const QSize size = normalSize_.isValid() ? normalSize_ : this->size();
  const bool designSize = size == sizeHint().expandedTo(minimumSizeHint());
  d.width = designSize ? 0 : size.width();
  d.height = designSize ? 0 : size.height();
  return d;
}

void TfrmMain::RestorePlacement() {
  if (display_.width > 0 && display_.height > 0)
    resize(QSize(display_.width, display_.height).expandedTo(minimumSizeHint()));
  normalSize_ = size();
  Qt::WindowStates state = windowState();
  if (display_.maximized) state |= Qt::WindowMaximized;
  if (display_.fullScreen) state |= Qt::WindowFullScreen;
  if (state != windowState()) setWindowState(state);
  menu_.FullScreen1->setChecked(isFullScreen());
}

void TfrmMain::SavePlacement() {
  const DisplaySettings now = Placement();
  // Nothing is written while the window is as the file has it: a player who never
  // resizes it never gets the section.
  if (now.width == display_.width && now.height == display_.height &&
      now.maximized == display_.maximized && now.fullScreen == display_.fullScreen)
    return;
  settings_.SaveWindowPlacement(now);
  display_ = now;
}

}  // namespace glintrow
