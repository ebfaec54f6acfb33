// What ties the running game to the desktop: its icon, its menu entry, and an orderly end when
// the session asks it to quit.
#pragma once

class QWidget;

namespace glintrow {

// The desktop file's id (io.github.glintrow.Glintrow), as the menu entry and icons are named.
const char* DesktopAppId();

// The window icon (drawn by the sprite code) and the desktop file name, so task bars show the
// game's own icon and match its windows to the menu entry. Needs a QGuiApplication.
void SetDesktopIdentity();

// SIGTERM (a logout, `kill`) closes `window` as its close box does, so the settings are saved
// and the program ends normally. Call once, before the event loop runs.
void CloseOnTerminate(QWidget* window);

}  // namespace glintrow
