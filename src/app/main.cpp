// Glintrow: two wells of falling gem pairs in one window.
#include <QApplication>
#include <QTimer>

#include "app/desktop.h"
#include "app/error_box.h"
#include "app/fonts.h"
#include "app/main_window.h"
#include "app/paths.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("glintrow"));
  glintrow::SetDesktopIdentity();
  glintrow::InstallFontSubstitutions();
  glintrow::TfrmMain window;
  glintrow::CloseOnTerminate(&window);
  window.show();
  // The game still plays; the player learns why nothing is kept.
  if (const std::string problem = glintrow::SavingProblem(); !problem.empty()) {
    glintrow::ShowErrorBox(&window, problem);
  }
  // Gamepads once the window is up: opening SDL's controllers takes 20-30 ms, which
  // need not hold up the first paint.
  QTimer::singleShot(250, &window, [&window] { window.Input().StartPads(); });
  return QApplication::exec();
}
