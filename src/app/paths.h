// Where the game's own files live, and where its scores are saved. Everything starts from the
// executable's own path as bytes (/proc/self/exe), never from the current folder.
#pragma once

#include <QString>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <string>

namespace glintrow {

// The folder of the game's own files (pictures, sounds, tunes, help page), without a trailing
// separator: the executable's folder when they are beside it (the build tree, a portable copy),
// else ../share/games/glintrow from there (an installed game). When the executable's folder
// cannot be found, the folder the game was built to be installed in.
QString AppFolder();
// AppFolder() + "/" + name.
QString AppFile(const QString& name);
// The same file as a file: URL for other programs (a browser), exact for any folder name.
QUrl AppFileUrl(const QString& name);

// SCORE.DAT: beside the executable when the game's files are there and the folder is writable,
// else in $XDG_DATA_HOME/glintrow/ (~/.local/share/glintrow/). Empty when nothing can be saved.
std::string SettingsPath();
// Why nothing will be saved (shown once at start-up), or empty.
std::string SavingProblem();

// Call before each write of `file`: makes its folder on the first save. False for an empty path
// (nothing is saved); a folder that cannot be made is left for the write to report.
bool ReadyToSave(const std::filesystem::path& file);

// Tests point the game at a folder of their own, so they never touch the real files; SCORE.DAT
// goes there too.
void SetAppFolderForTests(const QString& folder);

// ---- The rules, for tests ---------------------------------------------------------------

struct GameLocations {
  std::string dataFolder;    // bytes, no trailing separator; empty when not found
  std::string settingsFile;  // bytes; empty when nothing can be saved
  std::string problem;       // shown at start-up when not empty
};

struct LocateInput {
  std::string executable;   // the executable's full path as bytes; empty when unknown
  std::string xdgDataHome;  // $XDG_DATA_HOME
  std::string home;         // $HOME, or the account's home folder
  std::string installedData;  // where an installed game keeps its files
  std::function<bool(const std::string& folder)> writable;
};

GameLocations LocateGame(const LocateInput& in);

// Lets tests replace the whole answer (e.g. a game that saves nothing).
void SetGameLocationsForTests(const GameLocations& locations);

}  // namespace glintrow
