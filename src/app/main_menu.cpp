/*
 * Fills the three menus from top to bottom and keeps a pointer to each menu and item, through
 * which TfrmMain connects the commands and reads or sets the check marks. Build has to run before
 * any of that, as the pointers are null until then. No command is attached here: an item gets only
 * its caption, shortcut and check state.
 */
#include "app/main_menu.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace glintrow {
namespace {

QAction* AddItem(QMenu* menu, const QString& caption, QKeySequence shortcut = {},
                 bool checkable = false, bool checked = false) {
  QAction* action = menu->addAction(caption);
  action->setShortcut(shortcut);
  action->setShortcutContext(Qt::WindowShortcut);
  action->setCheckable(checkable);
  action->setChecked(checked);
  return action;
}

}  // namespace

void MainMenu::Build(QMainWindow& window) {
  QMenuBar* bar = window.menuBar();
  // Keeps the bar inside the window even on desktops that would show it in a global menu bar.
  bar->setNativeMenuBar(false);
  Game1 = bar->addMenu(QStringLiteral("Game"));
  Start1 = AddItem(Game1, QStringLiteral("Start"), Qt::Key_F2);
  Stop1 = AddItem(Game1, QStringLiteral("Stop"), Qt::Key_F3);
  Pause1 = AddItem(Game1, QStringLiteral("Pause"), Qt::Key_F4, true, false);
  // A held F4 pauses once, as a held Esc does; its repeats would flip it back and forth.
  Pause1->setAutoRepeat(false);
  Game1->addSeparator();
  Top101 = AddItem(Game1, QStringLiteral("Top 10 Players..."));
  Game1->addSeparator();
  Exit1 = AddItem(Game1, QStringLiteral("E&xit"));
  Game1->addSeparator();
  NetworkGame1 = AddItem(Game1, QStringLiteral("Network Game..."));
  Replays1 = AddItem(Game1, QStringLiteral("Replays..."));

  Options1 = bar->addMenu(QStringLiteral("Options"));
  // Sound and Music start checked only until TfrmMain::InitMainWindow puts in the stored settings.
  Sound1 = AddItem(Options1, QStringLiteral("&Sound"), Qt::Key_F8, true, true);
  Music1 = AddItem(Options1, QStringLiteral("&Music"), Qt::Key_F9, true, true);
  Options1->addSeparator();
  BackgroundPicture1 = AddItem(Options1, QStringLiteral("Change Left Window Picture..."));
  ChangeRightWindowPicture1 = AddItem(Options1, QStringLiteral("Change Right Window Picture..."));
  SettoDefault1 = AddItem(Options1, QStringLiteral("Change to Default Pictures"));
  Options1->addSeparator();
  Controls1 = AddItem(Options1, QStringLiteral("Controls..."));
  Options1->addSeparator();
  GemSymbols1 = AddItem(Options1, QStringLiteral("Gem Symbols"), {}, true, false);
  FullScreen1 = AddItem(Options1, QStringLiteral("Full Screen"), Qt::Key_F11, true, false);
  // Otherwise a held F11 would switch full screen on and off at each key repeat.
  FullScreen1->setAutoRepeat(false);

  Help1 = bar->addMenu(QStringLiteral("Help"));
  Content1 = AddItem(Help1, QStringLiteral("Content"));
  HowToPlayer1 = AddItem(Help1, QStringLiteral("How To Play ..."));
  Help1->addSeparator();
  About1 = AddItem(Help1, QStringLiteral("&About..."));

  // Has to follow the last item: actions() returns the list as it stands, so an item added to a
  // menu later would not reach the window.
  window.addActions(Game1->actions());
  window.addActions(Options1->actions());
  window.addActions(Help1->actions());
}

}  // namespace glintrow
