// A throw-away copy of the game's folder for tests that read or write SCORE.DAT,
// and a way to act on a modal window of one type as soon as it is up.
#pragma once

#include <QApplication>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <ostream>
#include <string>

#include "store/score_table.h"

namespace glintrow {

// Rows of the Top 10 table in failure messages.
inline void PrintTo(const TScore& row, std::ostream* out) {
  *out << '{' << '"' << row.Name << "\", " << row.Level << ", " << row.Score << '}';
}

}  // namespace glintrow

namespace glintrow::testing {

// Copies the built game's files (pictures, sounds, tunes, help page) into a
// temporary folder and points the game at it; SCORE.DAT starts absent. The game
// goes back to the folder it used before when this ends.
class TempGameFolder {
 public:
  TempGameFolder();
  ~TempGameFolder();
  TempGameFolder(const TempGameFolder&) = delete;
  TempGameFolder& operator=(const TempGameFolder&) = delete;

  QString Path() const { return dir_.path(); }
  std::string Settings() const;  // the folder's SCORE.DAT

 private:
  QTemporaryDir dir_;
  QString previous_;
};

// Runs step with the active modal window as soon as it is a T (polling every few
// milliseconds); gives up after about ten seconds.
template <typename T>
void WhenShown(QObject* owner, std::function<void(T*)> step, int triesLeft = 2000) {
  QTimer::singleShot(5, owner, [owner, step = std::move(step), triesLeft]() mutable {
    auto* modal = dynamic_cast<T*>(QApplication::activeModalWidget());
    if (modal && modal->isVisible())
      step(modal);
    else if (triesLeft > 0)
      WhenShown<T>(owner, std::move(step), triesLeft - 1);
  });
}

}  // namespace glintrow::testing
