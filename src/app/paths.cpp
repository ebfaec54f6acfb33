#include "app/paths.h"

#include <QCoreApplication>

namespace glintrow {

namespace {
QString& Override() {
  static QString folder;
  return folder;
}
}  // namespace

QString AppFolder() {
  if (!Override().isEmpty()) return Override();
  return QCoreApplication::applicationDirPath();
}

QString AppFile(const QString& name) { return AppFolder() + QLatin1Char('/') + name; }

std::string SettingsPath() { return AppFile(QStringLiteral("SCORE.DAT")).toStdString(); }

void SetAppFolderForTests(const QString& folder) { Override() = folder; }

}  // namespace glintrow
