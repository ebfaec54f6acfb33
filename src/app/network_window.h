// What a network game needs of the main window: the game, the pause check mark, the
// wells' panel and the window boxes are shown over. The main window implements it;
// a test can hand a network game a fake instead.
#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace glintrow {

class Game;
class GameRecording;
class WellsPanel;

class NetworkWindow {
 public:
  virtual ~NetworkWindow() = default;
  // The window the network game's boxes belong to.
  virtual QWidget& BoxParent() = 0;
  virtual Game& CurrentGame() = 0;
  // The window has closed or the program is quitting.
  virtual bool Quitting() const = 0;
  virtual bool PauseChecked() = 0;
  virtual void SetPauseChecked(bool checked) = 0;
  // Calls `handler` (as long as `receiver` lives) whenever the pause check mark
  // changes, however it changed.
  virtual void WhenPauseToggled(QObject* receiver, std::function<void(bool)> handler) = 0;
  virtual void RedrawWell(int p) = 0;
  virtual WellsPanel& Wells() = 0;
  // Records every game played here; a network game adds the players' names.
  virtual GameRecording& Recording() = 0;
  // Gives the window the keyboard back after a box closed.
  virtual void Reactivate() = 0;
};

}  // namespace glintrow
