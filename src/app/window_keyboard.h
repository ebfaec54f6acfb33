// Who hears the keyboard while the main window is up. During a game the game's keys
// go to the game, never to the menu bar; a key let go while a menu or a box has the
// keyboard still reaches the game's key state; a box opening lets go of every held
// key (the keyboard is the box's now, and no release would come).
#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;
class QMainWindow;

namespace glintrow {

class GameInput;

class WindowKeyboard : public QObject {
 public:
  struct Hooks {
    std::function<bool()> gameInPlay;  // a game runs and neither well is over
    std::function<bool()> quitting;
    std::function<void(QKeyEvent*)> keyPress;  // the window's own key handler
    std::function<void()> boxOpened;  // a modal box has just opened
  };
  // Watches every object's events (install it on the application); lives no longer
  // than the window.
  WindowKeyboard(QMainWindow& window, GameInput& input, Hooks hooks);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Losing the focus ends the menu bar's keyboard walk.
  void TakeKeyboardFromMenuBar();

  QMainWindow& window_;
  GameInput& input_;
  Hooks hooks_;
};

}  // namespace glintrow
