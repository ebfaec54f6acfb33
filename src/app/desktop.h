// What ties the running game to the desktop: its icon, its menu entry, and an orderly end when
// the session asks it to quit.
#pragma once

#include <QString>

class QWidget;

namespace glintrow {

// The caption of the main window and of every message box.
inline const QString kAppTitle = QStringLiteral("Glintrow 2.0");

// The desktop file's id (io.github.glintrow.Glintrow), as the menu entry and icons are named.
const char* DesktopAppId();

// The desktop file name, so task bars match the game's windows to its menu entry.
void SetDesktopIdentity();
// The game's own icon (drawn by the sprite code) on every window. Drawing it takes a few
// milliseconds, so the game sets it once its window is up. Needs a QGuiApplication.
void SetWindowIcon();

// SIGTERM (a logout, `kill`) closes `window` as its close box does, so the settings are saved
// and the program ends normally. Call once, before the event loop runs.
void CloseOnTerminate(QWidget* window);

}  // namespace glintrow
