#include "app/window_keyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <utility>

#include "app/game_input.h"

namespace glintrow {

WindowKeyboard::WindowKeyboard(QMainWindow& window, GameInput& input, Hooks hooks)
    : window_(window), input_(input), hooks_(std::move(hooks)) {}

bool WindowKeyboard::eventFilter(QObject* watched, QEvent* event) {
  // A menu closed with Esc leaves the menu bar with the keyboard, to be walked with
  // the arrows; during a game the game's keys go to the game instead.
  if (watched == window_.menuBar() && hooks_.gameInPlay() && !QApplication::activePopupWidget()) {
    if (event->type() == QEvent::FocusIn) {
      QMetaObject::invokeMethod(this, [this] { TakeKeyboardFromMenuBar(); }, Qt::QueuedConnection);
    } else if (event->type() == QEvent::KeyPress) {
      TakeKeyboardFromMenuBar();
      hooks_.keyPress(static_cast<QKeyEvent*>(event));
      return true;
    }
  }
  if (event->type() == QEvent::KeyRelease && watched != &window_) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!key->isAutoRepeat()) input_.KeyRelease(key->key(), key->nativeScanCode(), false);
  }
  // A box takes the keyboard as it opens: the keys held now get no release here. The
  // window hears of its lost activation only later, when the window system says so.
  if (event->type() == QEvent::Show && watched != &window_ && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->isModal()) {
    input_.ReleaseKeyboard();
    hooks_.boxOpened();
  }
  return false;
}

void WindowKeyboard::TakeKeyboardFromMenuBar() {
  if (!hooks_.quitting() && hooks_.gameInPlay() && window_.menuBar()->hasFocus() &&
      !QApplication::activePopupWidget())
    window_.setFocus(Qt::OtherFocusReason);
}

}  // namespace glintrow
