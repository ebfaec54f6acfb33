// Glintrow: two wells of falling gem pairs in one window.
#include <QApplication>

#include "app/fonts.h"
#include "app/main_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("glintrow"));
  glintrow::InstallFontSubstitutions();
  glintrow::TfrmMain window;
  window.show();
  return QApplication::exec();
}
