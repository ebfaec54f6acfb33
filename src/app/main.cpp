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
  // Gamepads once the window is up: opening SDL's controllers takes 20-30 ms, which
  // need not hold up the first paint.
  QTimer::singleShot(250, &window, [&window] { window.Input().StartPads(); });
  return QApplication::exec();
}
