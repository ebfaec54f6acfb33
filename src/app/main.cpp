// Glintrow: two wells of falling gem pairs in one window.
#include <fontconfig/fontconfig.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/desktop.h"
#include "app/error_box.h"
#include "app/fonts.h"
#include "app/main_window.h"
#include "app/paths.h"

namespace {

QtMessageHandler qtHandler = nullptr;

// Without a display Qt gives up with a fatal message that suggests reinstalling the
// program; say what is wrong instead, and end with status 1 rather than an abort.
void StartupMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"))) {
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr,
                 "glintrow: no display could be opened (DISPLAY is %s%s%s). The game needs a "
                 "graphical desktop.\n",
                 display ? "\"" : "not set", display ? display : "", display ? "\"" : "");
    std::fflush(stderr);
    std::_Exit(1);
  }
  if (qtHandler) qtHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  // Reading the font configuration takes a few milliseconds, and the window's first
  // text needs it: done on another core while Qt connects to the display, it is ready
  // by then.
  std::thread fonts([] { FcInit(); });
  // The menu bar is the window's own, as the layout has it, also where the desktop
  // would take menus into a panel of its own; asking the desktop (over D-Bus) took
  // 2-3 ms of the first sight.
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
  qtHandler = qInstallMessageHandler(StartupMessages);
  QApplication app(argc, argv);
  fonts.join();
  qInstallMessageHandler(qtHandler);
  QApplication::setApplicationName(QStringLiteral("glintrow"));
  glintrow::SetDesktopIdentity();
  glintrow::InstallFontSubstitutions();
  glintrow::TfrmMain window;
  glintrow::CloseOnTerminate(&window);
  // Once the window is on the screen: the icon, the sound output (a sound system that fails
  // before the silent one is tried takes 100 ms to let go), the sound font (loaded in the
  // background if a tune needs it) and the gamepads (opening SDL's controllers takes 20-30 ms)
  // need not hold up its first sight, nor compete with it for the cores.
  window.AfterFirstPaint([&window] {
    glintrow::SetWindowIcon();
    window.Sound().Open();
    window.Sound().PreloadMusic();
    window.Input().StartPads();
  });
  window.show();
  // The game still plays; the player learns why nothing is kept.
  if (const std::string problem = glintrow::SavingProblem(); !problem.empty()) {
    glintrow::ShowErrorBox(&window, problem);
  }
  return QApplication::exec();
}
