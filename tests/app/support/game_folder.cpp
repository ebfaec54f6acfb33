/*
 * The constructor notes the app folder in use, fills a temporary one, and only then switches the
 * game to it. The destructor switches back, so nested instances must end in reverse order.
 */
#include "support/game_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/paths.h"

namespace glintrow::testing {

TempGameFolder::TempGameFolder() : previous_(AppFolder()) {
  // Test programs are built in <build>/tests/app, the game in <build>/game.
  const QDir game(QCoreApplication::applicationDirPath() + QStringLiteral("/../../game"));
  for (const QFileInfo& file : game.entryInfoList(QDir::Files)) {
    if (file.fileName() == QStringLiteral("SCORE.DAT") || file.isExecutable()) continue;
    QFile::copy(file.filePath(), dir_.filePath(file.fileName()));
  }
  SetAppFolderForTests(dir_.path());
}

// Runs before dir_ is destroyed, so the game has left the temporary folder when QTemporaryDir
// deletes it.
TempGameFolder::~TempGameFolder() { SetAppFolderForTests(previous_); }

std::string TempGameFolder::Settings() const {
  return dir_.filePath(QStringLiteral("SCORE.DAT")).toStdString();
}

}  // namespace glintrow::testing
