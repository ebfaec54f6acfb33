// The main window's dialogs, each made the first time it is needed: making them all
// at start-up would hold up the window's first sight by tens of milliseconds.
#pragma once

#include <QImage>

class QWidget;

namespace glintrow {

class Sprites;
class TfrmAbout;
class TfrmControls;
class TfrmHow2Play;
class TfrmLose;
class TfrmReplays;
class TfrmStartGame;
class TfrmTop10;
class TfrmWin;

class WindowDialogs {
 public:
  // The dialogs belong to `parent` and share its sprites' backdrop.
  WindowDialogs(QWidget* parent, const Sprites& sprites);

  TfrmStartGame& StartGame();
  // Loads the Top 10 table when made.
  TfrmTop10& Top10();
  TfrmWin& Win();  // Congratulations; holds the player name
  TfrmLose& Lose();  // Game Over
  TfrmAbout& About();
  TfrmHow2Play& HowToPlay();
  TfrmControls& Controls();
  // The kept games, from the replays folder.
  TfrmReplays& Replays();

 private:
  QWidget* parent_;
  const Sprites& sprites_;
  TfrmStartGame* frmStartGame_ = nullptr;
  TfrmTop10* frmTop10_ = nullptr;
  TfrmWin* frmWin_ = nullptr;
  TfrmLose* frmLose_ = nullptr;
  TfrmAbout* frmAbout_ = nullptr;
  TfrmHow2Play* frmHow2Play_ = nullptr;
  TfrmControls* frmControls_ = nullptr;
  TfrmReplays* frmReplays_ = nullptr;
};

}  // namespace glintrow
