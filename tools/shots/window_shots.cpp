// Draws the main window and each of its dialogs offscreen from a fixed state and
// writes them as PNG files, with one line per picture: its name and a hash of its
// pixels. Two builds that print the same lines look the same, pixel for pixel.
//
//   glintrow-window-shots GAME_FOLDER OUTPUT_FOLDER
#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/frm_about.h"
#include "app/frm_controls.h"
#include "app/frm_how2play.h"
#include "app/frm_lose.h"
#include "app/main_window.h"
#include "app/frm_network_game.h"
#include "app/network_game.h"
#include "app/paths.h"
#include "app/frm_start_game.h"
#include "app/frm_top10.h"
#include "app/frm_win.h"
#include "engine/text.h"

namespace {

using namespace glintrow;

// Hashes the picture's pixels, not the PNG file, and keeps the first 16 hex digits of the SHA-1,
// 64 of its 160 bits. The size is no part of the hash, so main prints width and height beside it.
QString Hash(const QImage& image) {
  // One fixed format of four bytes a pixel keeps the hash from depending on the format the grab
  // came in.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  QCryptographicHash hash(QCryptographicHash::Sha1);
  for (int y = 0; y < rgb.height(); ++y)
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 4));
  return QString::fromLatin1(hash.result().toHex().left(16));
}

// A game some way in: both wells partly filled, a pair falling in each, quotas moved.
void SetUpGame(TfrmMain& window) {
  // The state is written directly with fixed numbers, so every run draws the same wells.
  GameState& s = window.State();
  s.GameMode = gmSinglePlayer;
  s.Board[0] = ParseWell({
      "b0 .. .. .. .. .. .. ..",
      "b1 b2 .. .. .. .. w3 ..",
      "b3 b0 b1 .. x4 b5 b1 b2",
      "b4 b5 b0 b1 b2 b3 b4 b5",
  });
  s.Board[1] = ParseWell({
      ".. .. .. .. .. .. d2 ..",
      ".. .. b1 b1 .. .. b2 b3",
      "b2 b3 b4 b5 b0 b1 b2 b3",
  });
  for (int p = 0; p < PlayerCount; ++p) {
    // The 7 puts the pair between two rows, with the partner exactly one cell above the pivot.
    // Colours follow the player: 0 and 2 on the left, 1 and 3 on the right.
    s.CurrentPair[p].Pivot = {.Col = 3, .Y = 5 * CellSize + 7, .Kind = gkBlock, .Color = p};
    s.CurrentPair[p].Partner = {.Col = 3, .Y = 4 * CellSize + 7, .Kind = gkWheel, .Color = 2 + p};
    s.NextPair[p].Pivot = {.Col = SpawnCol, .Y = CellSize, .Kind = gkBlock, .Color = 4};
    s.NextPair[p].Partner = {.Col = SpawnCol, .Y = 0, .Kind = gkDrip, .Color = 5};
    // Level, score and quotas are shown through the host, not set in the state: levels 3 and 4,
    // scores 1234 and 2468.
    window.GameHost().ShowLevel(p, 3 + p);
    window.GameHost().ShowScore(p, 1234 * (p + 1));
    for (int c = 0; c < ColorCount; ++c) window.GameHost().ShowQuota(p, c, 10 + c - p);
    window.RedrawWell(p);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: glintrow-window-shots GAME_FOLDER OUTPUT_FOLDER\n");
    return 2;
  }
  // Both are set before QApplication is made, since Qt picks its platform plugin there. A value
  // already in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
  QApplication app(argc, argv);
  const QString out = QString::fromLocal8Bit(argv[2]);
  QDir().mkpath(out);
  SetGameLocationsForTests({argv[1], "", ""});

  TfrmMain window;
  window.show();
  QApplication::processEvents();
  int failures = 0;
  // Shows the widget if it is hidden, lets the pending events run, then grabs it. A picture that
  // cannot be written is counted and the rest are still drawn; the count decides the exit code.
  auto shoot = [&](const QString& name, QWidget& widget) {
    widget.ensurePolished();
    if (!widget.isVisible()) {
      widget.show();
      QApplication::processEvents();
    }
    const QImage image = widget.grab().toImage();
    if (image.isNull() || !image.save(out + "/" + name + ".png", "PNG")) {
      std::fprintf(stderr, "glintrow-window-shots: cannot write %s\n", qPrintable(name));
      ++failures;
      return;
    }
    std::printf("%-12s %dx%d %s\n", qPrintable(name), image.width(), image.height(),
                qPrintable(Hash(image)));
  };

  // The order matters: each of these shots starts from what the one before left. The pause is
  // taken back before the result is shown, or that picture would be a paused one.
  shoot("idle", window);
  SetUpGame(window);
  shoot("game", window);
  window.SetPauseChecked(true);
  shoot("paused", window);
  window.SetPauseChecked(false);
  window.State().GameMode = gmTwoPlayer;
  window.GameHost().ShowResult(0, TOutcome::Win);
  window.GameHost().ShowResult(1, TOutcome::Lose);
  window.GameHost().ShowResultLabels();
  shoot("result", window);

  const std::vector<std::pair<QString, std::function<QWidget&()>>> dialogs = {
      {"startgame", [&]() -> QWidget& { return window.Dialogs().StartGame(); }},
      {"top10", [&]() -> QWidget& { return window.Dialogs().Top10(); }},
      {"win", [&]() -> QWidget& { return window.Dialogs().Win(); }},
      {"lose", [&]() -> QWidget& { return window.Dialogs().Lose(); }},
      {"about", [&]() -> QWidget& { return window.Dialogs().About(); }},
      {"howtoplay", [&]() -> QWidget& { return window.Dialogs().HowToPlay(); }},
      {"controls", [&]() -> QWidget& { return window.Dialogs().Controls(); }},
  };
  for (const auto& [name, open] : dialogs) {
    // The dialog is shown by shoot and not executed, so no modal loop holds up the run. It is
    // hidden again before the next one opens.
    QWidget& dialog = open();
    shoot(name, dialog);
    dialog.hide();
  }
  return failures == 0 ? 0 : 1;
}
