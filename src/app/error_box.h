// The standard error box: every error that a command or event handler does not
// handle itself ends that handler and is shown here; the program goes on.
#pragma once

#include <QString>
#include <exception>
#include <string>

class QWidget;

namespace glintrow {

// The message as the box shows it: a full stop is added when the last character
// comes after '.' in character order (a letter or digit), not after '.' or '!'.
QString ErrorBoxText(const std::string& message);

// Caption "Glintrow 2.0", the error icon, one OK button; modal. The message is plain
// text. Centred on parent's window when that is shown, else on the screen.
void ShowErrorBox(QWidget* parent, const std::string& message);

// Runs a handler and shows what it throws in the error box.
template <typename Handler>
void RunGuarded(QWidget* parent, Handler&& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowErrorBox(parent, error.what());
  }
}

}  // namespace glintrow
