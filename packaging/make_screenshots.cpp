// Makes the screenshots the package ships for its AppStream data, with the game's own
// window drawn offscreen: a "Single Player" game some seconds in, and the Network Game
// dialog over a running game. The left player's keys come from a fixed seed, so every
// build takes the same kind of picture.
//
//   glintrow_make_screenshots GAME_FOLDER OUTPUT_FOLDER
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <iterator>
#include <random>

#include "app/host_layer.h"
#include "app/main_window.h"
#include "app/paths.h"
#include "engine/types.h"

namespace {

using glintrow::TfrmMain;

// Long enough for both wells to hold a few rows and the quotas to have moved.
constexpr int kPlayMs = 9000;
constexpr int kKeyEveryMs = 180;
// Gives up if the game never gets going (a start-up box, say), so a build never hangs.
constexpr int kGiveUpMs = 60000;

// No dialog: the game the screenshots show.
class ChosenGame : public glintrow::HostLayer {
 public:
  std::optional<glintrow::TGameSetup> ShowStartDialog() override {
    return glintrow::TGameSetup{glintrow::gmSinglePlayer, glintrow::DifficultyForIndex(1), 2};
  }
};

void Key(QWidget* window, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(window, &press);
  QApplication::sendEvent(window, &release);
}

bool Save(const QImage& image, const QString& path) {
  if (image.isNull() || !image.save(path, "PNG")) {
    std::fprintf(stderr, "glintrow_make_screenshots: cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: glintrow_make_screenshots GAME_FOLDER OUTPUT_FOLDER\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
  QApplication app(argc, argv);
  const QString out = QString::fromLocal8Bit(argv[2]);
  QDir().mkpath(out);
  // The built game's files; nothing is saved, so the build tree's SCORE.DAT stays as it is.
  glintrow::SetGameLocationsForTests({argv[1], "", ""});

  ChosenGame chosenGame;
  TfrmMain window(&chosenGame);
  window.show();
  int status = 1;
  std::mt19937 random(2026);
  const int keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Left, Qt::Key_Right};
  QTimer presser;
  presser.setInterval(kKeyEveryMs);
  QObject::connect(&presser, &QTimer::timeout, &window, [&] {
    Key(&window, keys[random() % std::size(keys)]);
  });

  QTimer::singleShot(kPlayMs, &window, [&] {
    presser.stop();
    if (!window.CurrentGame().Running()) {
      std::fprintf(stderr, "glintrow_make_screenshots: the game is not running\n");
      window.close();
      return;
    }
    const QImage game = window.grab().toImage();
    if (!Save(game, out + QStringLiteral("/game.png"))) {
      window.close();
      return;
    }
    // The dialog is modal: it is drawn over the window once it is up, then left.
    QTimer::singleShot(300, &window, [&, game] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (dialog) {
        QImage both = game;
        QPainter painter(&both);
        painter.drawPixmap(dialog->geometry().topLeft() - window.geometry().topLeft(),
                           dialog->grab());
        painter.end();
        if (Save(both, out + QStringLiteral("/network.png"))) status = 0;
        dialog->close();
      } else {
        std::fprintf(stderr, "glintrow_make_screenshots: no Network Game dialog\n");
      }
      window.close();
    });
    window.Menu().NetworkGame1->trigger();
  });
  QTimer::singleShot(kGiveUpMs, &window, [&] { window.close(); });

  // The game runs inside Start, pumping events as it waits.
  QTimer::singleShot(0, &window, [&] {
    presser.start();
    window.Menu().Start1->trigger();
  });
  app.exec();
  return status;
}
