// Glintrow: two wells of falling gem pairs in one window.
#include <QApplication>
#include <QTimer>

#include "app/fonts.h"
#include "app/main_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("glintrow"));
  glintrow::InstallFontSubstitutions();
  glintrow::TfrmMain window;
  window.show();
  // Gamepads after the first paint: opening SDL's controllers need not hold up the window.
  QTimer::singleShot(0, &window, [&window] { window.Input().StartPads(); });
  return QApplication::exec();
}
