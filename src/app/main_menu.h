// The main window's menu bar: Game, Options and Help, each item named after its
// caption with a digit, as the game's design names them.
#pragma once

class QAction;
class QMainWindow;
class QMenu;

namespace glintrow {

struct MainMenu {
  // Fills the window's menu bar; the actions also live in the window, so their
  // shortcuts work while the menus are closed.
  void Build(QMainWindow& window);

  QMenu* Game1 = nullptr;
  QMenu* Options1 = nullptr;
  QMenu* Help1 = nullptr;
  QAction* Start1 = nullptr;
  QAction* Stop1 = nullptr;
  QAction* Pause1 = nullptr;
  QAction* Top101 = nullptr;
  QAction* Exit1 = nullptr;
  QAction* NetworkGame1 = nullptr;
  QAction* Replays1 = nullptr;
  QAction* Sound1 = nullptr;
  QAction* Music1 = nullptr;
  QAction* BackgroundPicture1 = nullptr;
  QAction* ChangeRightWindowPicture1 = nullptr;
  QAction* SettoDefault1 = nullptr;
  QAction* Controls1 = nullptr;
  QAction* GemSymbols1 = nullptr;
  QAction* FullScreen1 = nullptr;
  QAction* Content1 = nullptr;
  QAction* HowToPlayer1 = nullptr;
  QAction* About1 = nullptr;
};

}  // namespace glintrow
