#include "support/abuse_script.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/frm_about.h"
#include "app/controls.h"
#include "app/frm_controls.h"
#include "app/frm_how2play.h"
#include "app/links.h"
#include "app/frm_lose.h"
#include "app/main_window.h"
#include "app/frm_start_game.h"
#include "app/frm_top10.h"
#include "app/frm_win.h"
#include "render/jpeg.h"
#include "sim.h"
#include "support/app_support.h"

namespace glintrow::testing {

std::vector<QString> MakePictureFiles(const QString& folder, std::mt19937& rng) {
  auto path = [&](const char* name) { return folder + QLatin1Char('/') + name; };
  QImage picture(320, 240, QImage::Format_RGB32);
  picture.fill(QColor(30, 120, 60));
  const QByteArray jpeg = EncodeJpeg(picture);
  auto write = [](const QString& name, const QByteArray& bytes) {
    QFile file(name);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
  };
  write(path("good.jpg"), jpeg);
  write(path("anim.gif"), jpeg);                        // a JPEG under a GIF name
  write(path("half.jpg"), jpeg.left(jpeg.size() / 2));  // cut short
  write(path("empty.jpg"), {});
  QByteArray noise(4096, '\0');
  for (char& c : noise) c = static_cast<char>(rng() & 0xff);
  write(path("noise.jpg"), noise);
  write(path("noise.bmp"), noise);
  write(path("noise.jpeg"), QByteArray("\xff\xd8\xff") + noise);
  return {path("good.jpg"),   path("anim.gif"),    path("half.jpg"),
          path("empty.jpg"),  path("noise.jpg"),   path("noise.bmp"),
          path("noise.jpeg"), path("missing.jpg"), folder};
}

AbusedWindow::AbusedWindow() {
  clock.start();
  window.installEventFilter(&closeNote_);
  window.CurrentGame().SetObserver(&checker_);
  // No browser here: every link fails at once and says so in the error box.
  previousOpener_ = SetLinkOpenerForTests([](const QUrl&) { return false; });
  // The monkey's keys reach the menus as a player's do: Alt, then arrows and Enter,
  // can pick Game/Exit. Whether such a run of keys lands depends on the machine's
  // speed (a box that is up swallows some of them), and a run that ended there never
  // reached the moment it was meant to close at. The runs close the window
  // themselves; Exit is the same close().
  window.Menu().Exit1->setEnabled(false);
}

AbusedWindow::~AbusedWindow() {
  window.CurrentGame().SetObserver(nullptr);
  window.removeEventFilter(&closeNote_);
  SetLinkOpenerForTests(previousOpener_);
}

bool AbusedWindow::CloseNote::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::Close && a_.closedAtMs < 0) a_.closedAtMs = a_.clock.elapsed();
  return false;
}

std::optional<TGameSetup> AbusedWindow::Watch::ShowStartDialog() {
  ++a_.startDialogs;
  if (a_.closed) ++a_.dialogsAfterClose;
  return HostLayer::ShowStartDialog();
}

std::string AbusedWindow::Watch::ShowCongratulations() {
  if (a_.closed) ++a_.dialogsAfterClose;
  return HostLayer::ShowCongratulations();
}

void AbusedWindow::Watch::ShowTop10() {
  if (a_.closed) ++a_.dialogsAfterClose;
  HostLayer::ShowTop10();
}

void AbusedWindow::Watch::ShowGameOverDialog() {
  if (a_.closed) ++a_.dialogsAfterClose;
  HostLayer::ShowGameOverDialog();
}

void AbusedWindow::Watch::ShrinkCell(int p, int col, int row, int step) {
  HostLayer::ShrinkCell(p, col, row, step);
  ++a_.shrinks;
  if (a_.closeInClear && !a_.closed && a_.shrinks >= 4) {
    a_.closed = true;
    a_.closedInClear = true;
    a_.window.close();
  }
  if (a_.shrinks % 7 == 0) {
    a_.window.repaint();
    a_.window.Wells().WellBox(p).update();
  }
}

void AbusedWindow::TickChecker::OnTickEnd() {
  if (fault.empty()) fault = sim::CheckState(game);
}

void Monkey::Start() {
  clock_.start();
  Later(0, [this] { Step(); });
  Later(0, [this] { Answer(); });
  Later(0, [this] { Command(w_.window.Menu().Start1); });
}

void Monkey::Note(std::string what) {
  log.push_back(std::to_string(clock_.elapsed()) + "ms " + what);
  if (log.size() > 40) log.erase(log.begin());
}

void Monkey::Command(QAction* action) {
  ++commands;
  Note(action->text().toStdString());
  if (action == w_.window.Menu().Start1 && w_.startsRunning() > 0) ++nestedStarts;
  action->trigger();
}

void Monkey::Step() {
  const qint64 now = clock_.elapsed();
  if (now >= o_.watchdogMs && !watchdogFired) {
    watchdogFired = true;
    ADD_FAILURE() << "seed " << o_.seed << ": still running after " << now << " ms";
    winding_ = true;
  }
  if (!w_.closed && o_.closeAtMs >= 0 && now >= o_.closeAtMs) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!o_.closeOnlyWithModal || modal || now >= o_.closeAtMs + 3000) {
      closedWithModal = modal != nullptr;
      Note(modal ? "close with a box up" : "close");
      w_.closed = true;
      w_.window.close();
    }
  }
  // With untilClear the script runs on until a clear animation has run, so that
  // every seed abuses one; and on until it has pressed its keys.
  const bool enough = (!o_.untilClear || w_.shrinks > 0) && keys >= o_.minKeys;
  if (now >= o_.scriptMs && (enough || now >= o_.scriptLimitMs)) winding_ = true;
  if (winding_) {
    WindDown();
    return;
  }
  // The next step comes whatever this one does (a nested game, a dialog).
  Later(Rand(4), [this] { Step(); });
  const bool modal = QApplication::activeModalWidget() != nullptr;
  const int roll = Rand(1000);
  if (roll < 940) {
    Key();
  } else if (roll < 985) {
    Paint();
  } else if (modal || w_.closed) {
    // A player reaches the menu only while no box is up.
  } else if (roll < 995) {
    RandomCommand();
  } else {
    // A player comes back from a pause, and starts again once a game is over.
    if (w_.window.Menu().Pause1->isChecked())
      Later(0, [this] { Command(w_.window.Menu().Pause1); });
    else if (w_.startsRunning() == 0)
      Later(0, [this] { Command(w_.window.Menu().Start1); });
  }
}

void Monkey::Key() {
  static const int kPlayKeys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down,
                                  Qt::Key_A,    Qt::Key_D,     Qt::Key_W,  Qt::Key_S};
  static const int kOtherKeys[] = {Qt::Key_Space, Qt::Key_Return, Qt::Key_Q,
                                   Qt::Key_1,     Qt::Key_F1,     Qt::Key_F8,
                                   Qt::Key_F9,    Qt::Key_Tab,    Qt::Key_Alt};
  // Mostly the game's keys; now and then another; rarely Start (F2), Stop
  // (F3) or Pause (F4 or Escape), which would otherwise end or freeze every
  // game within a second.
  int key = kPlayKeys[Rand(std::size(kPlayKeys))];
  if (Chance(4)) key = kOtherKeys[Rand(std::size(kOtherKeys))];
  if (Rand(10000) < 3)
    key = std::array{Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_Escape}[Rand(4)];
  // F2 starts a game in a game; keep the nesting shallow.
  if (key == Qt::Key_F2 && w_.startsRunning() >= 2) key = Qt::Key_Down;
  const Qt::KeyboardModifiers mods =
      Chance(10) ? Qt::KeyboardModifiers(Qt::ShiftModifier) : Qt::NoModifier;
  ++keys;
  if (Chance(70) && w_.window.windowHandle()) {
    // Through the window system: blocked by an open box, shortcuts work.
    const bool repeat = Chance(10);
    QTest::keyPress(w_.window.windowHandle(), Qt::Key(key), mods);
    if (!repeat) QTest::keyRelease(w_.window.windowHandle(), Qt::Key(key), mods);
  } else if (!QApplication::activeModalWidget()) {
    QKeyEvent press(QEvent::KeyPress, key, mods, QString(), Chance(10));
    QApplication::sendEvent(&w_.window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(&w_.window, &release);
  }
}

void Monkey::Paint() {
  ++paints;
  switch (Rand(4)) {
    case 0:
      w_.window.repaint();
      break;
    case 1:
      w_.window.update();
      break;
    case 2:
      w_.window.Wells().WellBox(Rand(2)).repaint();
      break;
    default:
      w_.window.Wells().NextBox(Rand(2)).update();
      break;
  }
}

void Monkey::RandomCommand() {
  QAction* const all[] = {w_.window.Menu().Start1,
                          w_.window.Menu().Stop1,
                          w_.window.Menu().Pause1,
                          w_.window.Menu().Sound1,
                          w_.window.Menu().Music1,
                          w_.window.Menu().Top101,
                          w_.window.Menu().BackgroundPicture1,
                          w_.window.Menu().ChangeRightWindowPicture1,
                          w_.window.Menu().SettoDefault1,
                          w_.window.Menu().Content1,
                          w_.window.Menu().HowToPlayer1,
                          w_.window.Menu().About1};
  QAction* action = all[Rand(std::size(all))];
  if (action == w_.window.Menu().Start1 && w_.startsRunning() >= 3) action = w_.window.Menu().Pause1;
  // Stop ends the games at once; keep it rarer so that games get played.
  if (action == w_.window.Menu().Stop1 && !Chance(15)) action = w_.window.Menu().Sound1;
  Later(0, [this, action] {
    // A box may have come up meanwhile, and it shuts the menu.
    if (!QApplication::activeModalWidget() && !w_.closed) Command(action);
  });
}

void Monkey::Answer() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal != seen_) {
    seen_ = modal;
    due_ = clock_.elapsed() + (Winding() ? 0 : Rand(40));
  }
  if (modal && modal->isVisible() && clock_.elapsed() >= due_ && modal != answering_) {
    answering_ = modal;
    QPointer<QWidget> box(modal);
    Later(0, [this, box] {
      if (box && box->isVisible()) AnswerBox(box);
      if (answering_ == box.data()) answering_ = nullptr;
    });
  }
  if (!finished_) Later(3, [this] { Answer(); });
}

void Monkey::AnswerBox(QWidget* modal) {
  ++answered;
  if (auto* start = dynamic_cast<TfrmStartGame*>(modal)) {
    if (Winding() || Chance(25)) {
      Note("start dialog: cancel");
      if (Chance(50))
        start->btnCancel->click();
      else
        start->reject();
      return;
    }
    start->cbGameMode->setCurrentIndex(Rand(start->cbGameMode->count()));
    start->cbGameDiff->setCurrentIndex(Rand(start->cbGameDiff->count()));
    start->cbGameLevel->setCurrentIndex(Rand(start->cbGameLevel->count()));
    Note("start dialog: start");
    start->btnStart->click();
  } else if (auto* files = dynamic_cast<QFileDialog*>(modal)) {
    if (Winding() || Chance(20) || o_.pictures.empty()) {
      Note("file dialog: cancel");
      files->reject();
      return;
    }
    const QString file = o_.pictures[Rand(o_.pictures.size())];
    Note("file dialog: " + file.section(QLatin1Char('/'), -1).toStdString());
    ChooseFile(files, file);
  } else if (auto* win = dynamic_cast<TfrmWin*>(modal)) {
    static const char* kNames[] = {"Ann", "", "   ", "Zoë the Great", "\t", "B"};
    const char* name = Winding() ? "End" : kNames[Rand(std::size(kNames))];
    Note(std::string("name: '") + name + "'");
    win->edName->setText(QString::fromUtf8(name));
    win->btnOK->click();  // a blank name brings a warning box, answered in turn
  } else if (auto* top10 = dynamic_cast<TfrmTop10*>(modal)) {
    Note("top 10: ok");
    if (!Winding() && Chance(10)) top10->btnClear->click();
    top10->btnOK->click();
  } else if (auto* lose = dynamic_cast<TfrmLose*>(modal)) {
    Note("game over: ok");
    lose->btnOK->click();
  } else if (auto* about = dynamic_cast<TfrmAbout*>(modal)) {
    Note("about: ok");
    if (Chance(30)) QTest::mouseClick(about->lbSiteURL, Qt::LeftButton);
    if (Chance(30)) QTest::mouseClick(about->lbEmail, Qt::LeftButton);
    about->btnOK->click();
  } else if (auto* how = dynamic_cast<TfrmHow2Play*>(modal)) {
    Note("how to play: ok");
    how->Button1->click();
  } else if (auto* controls = dynamic_cast<TfrmControls*>(modal)) {
    Note("controls: cancel");
    controls->reject();
  } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    Note("message: " + box->text().toStdString());
    boxTexts.push_back(box->text().toStdString());
    box->accept();
  } else {
    Note(std::string("unknown box: ") + modal->metaObject()->className());
    unknownBoxes.push_back(modal->metaObject()->className());
    modal->close();
  }
}

void Monkey::WindDown() {
  const bool idle = w_.startsRunning() == 0 && !QApplication::activeModalWidget();
  if (idle) {
    finished_ = true;
    done_();
    return;
  }
  if (clock_.elapsed() >= o_.watchdogMs + 20000) {
    ADD_FAILURE() << "seed " << o_.seed << ": the games would not end (" << w_.startsRunning()
                  << " Start commands running, game over " << w_.window.State().GameOver[0] << ' '
                  << w_.window.State().GameOver[1] << ", paused " << w_.window.Menu().Pause1->isChecked() << ")";
    finished_ = true;
    done_();
    return;
  }
  // Stop waits for two redraws; sent faster than that, Stops would nest
  // without end.
  if (w_.startsRunning() > 0 && !QApplication::activeModalWidget() &&
      clock_.elapsed() >= lastStop_ + 250) {
    lastStop_ = clock_.elapsed();
    Later(0, [this] { Command(w_.window.Menu().Stop1); });
  }
  if (clock_.elapsed() >= o_.watchdogMs && !watchdogFired) {
    watchdogFired = true;
    ADD_FAILURE() << "seed " << o_.seed << ": still running after " << clock_.elapsed();
  }
  Later(20, [this] { WindDown(); });
}

}  // namespace glintrow::testing
