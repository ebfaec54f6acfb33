// Helpers for driving the real main window in tests: the application object, and
// steps that run later, inside whatever wait or dialog the game is in by then.
#pragma once

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <functional>

class QFileDialog;

namespace glintrow::testing {

// The one application object of the test program (offscreen platform).
QApplication& App();

// Runs step after ms milliseconds, while `owner` still exists.
inline void After(QObject* owner, int ms, std::function<void()> step) {
  QTimer::singleShot(ms, owner, std::move(step));
}

// Runs step as soon as ready() holds (polling every few milliseconds), or after
// timeoutMs if it never does, so that the step's own checks report what is wrong.
// Waiting on a condition instead of a fixed time keeps tests sound on a loaded machine.
void WhenTrue(QObject* owner, std::function<bool()> ready, std::function<void()> step,
              int timeoutMs = 10000);

// Runs step as soon as a modal dialog is open (polling every few milliseconds),
// with that dialog; gives up after about five seconds.
void WhenModal(QObject* owner, std::function<void(QWidget*)> step, int triesLeft = 1000);

// Chooses file in an open file dialog as a player would: its type's filter, the name
// typed into the name field, then Open.
void ChooseFile(QFileDialog* dialog, const QString& file);

}  // namespace glintrow::testing
