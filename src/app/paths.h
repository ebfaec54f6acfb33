// Where the game's own files live: the executable's folder, never the current one.
#pragma once

#include <QString>
#include <string>

namespace glintrow {

// The executable's folder, without a trailing separator.
QString AppFolder();
// AppFolder() + "/" + name.
QString AppFile(const QString& name);
// The settings and Top 10 file, SCORE.DAT beside the executable.
std::string SettingsPath();

// Tests point the game at a folder of their own, so they never touch the real files.
void SetAppFolderForTests(const QString& folder);

}  // namespace glintrow
