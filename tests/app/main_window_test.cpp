#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <chrono>
#include <memory>

#include "app/controls.h"
#include "app/frm_start_game.h"
#include "support/app_support.h"

namespace glintrow {
namespace {

using testing::After;
using testing::App;
using testing::WhenModal;
using testing::WhenTrue;

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() {
    App().setQuitOnLastWindowClosed(false);
    window = std::make_unique<TfrmMain>();
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    QCoreApplication::processEvents();
  }

  GameState& S() { return window->State(); }

  // Presses a key through the window system, as a player would: shortcuts first,
  // then the window that has the focus.
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window->windowHandle(), key, modifiers);
  }

  // Accepts the Start Game dialog with these choices as soon as it is open.
  void AcceptStartWhenOpen(int mode, int difficulty, int level) {
    WhenModal(window.get(), [=](QWidget* modal) {
      auto* dialog = dynamic_cast<TfrmStartGame*>(modal);
      ASSERT_NE(dialog, nullptr);
      dialog->cbGameMode->setCurrentIndex(mode);
      dialog->cbGameDiff->setCurrentIndex(difficulty);
      dialog->cbGameLevel->setCurrentIndex(level);
      dialog->btnStart->click();
    });
  }

  // Starts a game through Game/Start and its dialog, runs `during` inside the game
  // once the first pairs fall and the window has the keyboard again, and returns
  // when the game has ended. A watchdog stops a game that `during` failed to end.
  void PlayGame(int mode, int difficulty, int level, std::function<void()> during) {
    QObject scope;
    AcceptStartWhenOpen(mode, difficulty, level);
    const int startTick = S().TickCounter;
    WhenTrue(
        &scope,
        [this, startTick] {
          return !QApplication::activeModalWidget() && S().TickCounter > startTick + 2 &&
                 QApplication::focusWidget() == window.get();
        },
        during);
    After(&scope, 20000, [this] {
      ADD_FAILURE() << "the game did not end";
      window->Menu().Stop1->trigger();
    });
    window->Menu().Start1->trigger();
  }

  std::unique_ptr<TfrmMain> window;
};

TEST_F(MainWindowTest, ClientAreaOpensAt608By454UnderTheMenuBarAndStaysInTheMiddle) {
  QWidget* client = &window->Wells();
  auto place = [&] { return QRect(client->mapTo(window.get(), QPoint(0, 0)), client->size()); };
  EXPECT_EQ(client->size(), QSize(608, 454));
  EXPECT_EQ(place().top(), window->menuBar()->geometry().bottom() + 1);
  EXPECT_EQ(place().left(), 0);
  EXPECT_EQ(window->size(), QSize(608, 454 + window->menuBar()->height()));
  EXPECT_TRUE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
  const QSize before = window->size();
  // Larger: the layout grows as far as whole screen pixels a cell allow (708 x 534:
  // 27 pixels a cell, 9/8 of the design), in the middle of the space under the menu bar.
  window->resize(before + QSize(100, 80));
  QCoreApplication::processEvents();
  EXPECT_EQ(window->size(), before + QSize(100, 80));
  EXPECT_EQ(client->size(), QSize(684, 511));
  EXPECT_EQ(place().topLeft(), QPoint(12, window->menuBar()->geometry().bottom() + 1 + 11));
  // Never smaller than the design.
  window->resize(before - QSize(100, 80));
  QCoreApplication::processEvents();
  EXPECT_EQ(window->size(), before);
  EXPECT_EQ(place().topLeft(), QPoint(0, window->menuBar()->geometry().bottom() + 1));
  EXPECT_EQ(window->windowTitle(), "Glintrow 2.0");
}

TEST_F(MainWindowTest, ControlsSitWhereTheLayoutPutsThem) {
  QWidget* client = &window->Wells();
  auto at = [client](const QWidget* w) { return QRect(w->mapTo(client, QPoint(0, 0)), w->size()); };
  EXPECT_EQ(at(&window->Wells().WellBox(0)), QRect(106, 10, 192, 433));
  EXPECT_EQ(at(&window->Wells().WellBox(1)), QRect(310, 10, 192, 433));
  EXPECT_EQ(at(&window->Wells().NextBox(0)), QRect(36, 44, 24, 48));
  EXPECT_EQ(at(&window->Wells().NextBox(1)), QRect(546, 44, 24, 48));
  EXPECT_EQ(at(&window->Wells().LevelLabel(0)), QRect(12, 144, 73, 23));
  EXPECT_EQ(at(&window->Wells().ScoreLabel(1)), QRect(522, 216, 73, 23));
  EXPECT_EQ(at(&window->Wells().QuotaLabel(0, gcYellow)), QRect(40, 292, 41, 24));
  EXPECT_EQ(at(&window->Wells().QuotaLabel(1, gcBlue)), QRect(550, 412, 41, 24));
  EXPECT_EQ(at(&window->Wells().ResultLabel(0)).topLeft(), QPoint(148, 112));
  for (int p = 0; p < PlayerCount; ++p) {
    EXPECT_FALSE(window->Wells().ResultLabel(p).isVisible()) << "result labels hidden at start-up";
    EXPECT_EQ(window->Wells().LevelLabel(p).text(), "0");
    EXPECT_EQ(window->Wells().ScoreLabel(p).text(), "0");
    for (int c = 0; c < ColorCount; ++c) EXPECT_EQ(window->Wells().QuotaLabel(p, c).text(), "0");
  }
  // The wells show their pictures, not garbage, before the first game.
  EXPECT_EQ(window->Renderer().Slide(0).height(), 432);
  EXPECT_GE(window->Renderer().Slide(0).width(), 192);
}

TEST_F(MainWindowTest, MenuHasItsCaptionsShortcutsAndCheckMarks) {
  struct Item {
    const char* caption;
    QKeySequence shortcut;
    bool checkable, checked;
  };
  const std::vector<std::pair<QString, std::vector<Item>>> menus = {
      {"Game",
       {{"Start", Qt::Key_F2, false, false},
        {"Stop", Qt::Key_F3, false, false},
        {"Pause", Qt::Key_F4, true, false},
        {"-", {}, false, false},
        {"Top 10 Players...", {}, false, false},
        {"-", {}, false, false},
        {"E&xit", {}, false, false},
        {"-", {}, false, false},
        {"Network Game...", {}, false, false},
        {"Replays...", {}, false, false}}},
      {"Options",
       {{"&Sound", Qt::Key_F8, true, true},
        {"&Music", Qt::Key_F9, true, true},
        {"-", {}, false, false},
        {"Change Left Window Picture...", {}, false, false},
        {"Change Right Window Picture...", {}, false, false},
        {"Change to Default Pictures", {}, false, false},
        {"-", {}, false, false},
        {"Controls...", {}, false, false},
        {"-", {}, false, false},
        {"Gem Symbols", {}, true, false},
        {"Full Screen", Qt::Key_F11, true, false}}},
      {"Help",
       {{"Content", {}, false, false},
        {"How To Play ...", {}, false, false},
        {"-", {}, false, false},
        {"&About...", {}, false, false}}},
  };
  const QList<QAction*> bar = window->menuBar()->actions();
  ASSERT_EQ(bar.size(), static_cast<qsizetype>(menus.size()));
  for (std::size_t m = 0; m < menus.size(); ++m) {
    EXPECT_EQ(bar[m]->text(), menus[m].first);
    const QList<QAction*> items = bar[m]->menu()->actions();
    ASSERT_EQ(items.size(), static_cast<qsizetype>(menus[m].second.size()))
        << menus[m].first.toStdString();
    for (qsizetype i = 0; i < items.size(); ++i) {
      const Item& want = menus[m].second[static_cast<std::size_t>(i)];
      SCOPED_TRACE(want.caption);
      if (QString(want.caption) == "-") {
        EXPECT_TRUE(items[i]->isSeparator());
        continue;
      }
      EXPECT_EQ(items[i]->text(), want.caption);
      EXPECT_EQ(items[i]->shortcut(), want.shortcut);
      EXPECT_EQ(items[i]->isCheckable(), want.checkable);
      EXPECT_EQ(items[i]->isChecked(), want.checked);
    }
  }
}

TEST_F(MainWindowTest, KeyTableGivesEachDefaultKeyItsPlayerAndAction) {
  using A = PairAction;
  const std::pair<int, std::optional<GameKey>> keys[] = {
      {Qt::Key_Left, GameKey::Act(0, A::Left)},  {Qt::Key_Up, GameKey::Act(0, A::Rotate)},
      {Qt::Key_Right, GameKey::Act(0, A::Right)}, {Qt::Key_Down, GameKey::Act(0, A::Drop)},
      {Qt::Key_A, GameKey::Act(1, A::Left)},     {Qt::Key_D, GameKey::Act(1, A::Right)},
      {Qt::Key_S, GameKey::Act(1, A::Drop)},     {Qt::Key_W, GameKey::Act(1, A::Rotate)},
      {Qt::Key_Escape, GameKey::Pause()},        {Qt::Key_Space, {}},
      {Qt::Key_Q, {}},                           {Qt::Key_F2, {}},
      {Qt::Key_Return, {}},
  };
  for (const auto& [qt, key] : keys) EXPECT_EQ(DefaultGameKey(qt), key) << "Qt key " << qt;
}

TEST_F(MainWindowTest, GameStartedThroughTheDialogIsPlayedWithTheKeys) {
  PlayGame(gmTwoPlayer, 1, 2, [this] {
    EXPECT_EQ(S().GameMode, gmTwoPlayer);
    EXPECT_EQ(S().Difficulty, 30);
    EXPECT_EQ(S().StartLevel, 2);
    EXPECT_EQ(window->Wells().LevelLabel(0).text(), "3");
    EXPECT_EQ(window->Wells().LevelLabel(1).text(), "3");
    EXPECT_EQ(QApplication::focusWidget(), window.get()) << "keys go to the main window";

    const TPair start0 = S().CurrentPair[0];
    const TPair start1 = S().CurrentPair[1];
    Press(Qt::Key_Left);
    EXPECT_EQ(S().CurrentPair[0].Pivot.Col, start0.Pivot.Col - 1);
    Press(Qt::Key_Right, Qt::ShiftModifier);  // modifiers play no part
    EXPECT_EQ(S().CurrentPair[0].Pivot.Col, start0.Pivot.Col);
    Press(Qt::Key_A);
    EXPECT_EQ(S().CurrentPair[1].Pivot.Col, start1.Pivot.Col - 1);
    Press(Qt::Key_D);
    EXPECT_EQ(S().CurrentPair[1].Pivot.Col, start1.Pivot.Col);
    // The game repeats its keys itself: the window system's repeats are dropped.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(window.get(), &repeat);
    EXPECT_EQ(S().CurrentPair[1].Pivot.Col, start1.Pivot.Col);

    const TFallingGem partner0 = S().CurrentPair[0].Partner;
    Press(Qt::Key_Up);
    EXPECT_NE(S().CurrentPair[0].Partner, partner0) << "Up rotates";
    const TFallingGem partner1 = S().CurrentPair[1].Partner;
    Press(Qt::Key_W);
    EXPECT_NE(S().CurrentPair[1].Partner, partner1) << "W rotates";
    Press(Qt::Key_Down);
    EXPECT_EQ(S().FallSpeed[0], DropSpeed);
    Press(Qt::Key_S);
    EXPECT_EQ(S().FallSpeed[1], DropSpeed);

    Press(Qt::Key_Escape);
    EXPECT_TRUE(window->Menu().Pause1->isChecked()) << "Escape pauses";
    Press(Qt::Key_Escape);
    EXPECT_FALSE(window->Menu().Pause1->isChecked());
    Press(Qt::Key_F3);  // Stop
  });
  EXPECT_TRUE(S().GameOver[0] && S().GameOver[1]);
}

TEST_F(MainWindowTest, StopEndsTheGameAndEmptiesBothWells) {
  bool stopped = false;
  PlayGame(gmSinglePlayer, 0, 0, [&] {
    S().Board[0](0, 17).Kind = gkBlock;
    S().Board[1](3, 17).Kind = gkBlock;
    window->Menu().Stop1->trigger();
    stopped = true;
  });
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(S().GameOver[0] && S().GameOver[1]);
  EXPECT_FALSE(S().Board[0](0, 17).Occupied());
  EXPECT_FALSE(S().Board[1](3, 17).Occupied());
  // Both wells show the bare background: no gems, no falling pair.
  for (int p = 0; p < PlayerCount; ++p)
    EXPECT_EQ(window->Renderer().Window(p), window->Renderer().View(p)) << "well " << p;
}

TEST_F(MainWindowTest, PauseHoldsTheFallButNotTheKeys) {
  PlayGame(gmTwoPlayer, 0, 0, [this] {
    Press(Qt::Key_F4);
    EXPECT_TRUE(window->Menu().Pause1->isChecked());
    const int y = S().CurrentPair[0].Pivot.Y;
    const int col = S().CurrentPair[0].Pivot.Col;
    After(window.get(), 200, [this, y, col] {
      EXPECT_EQ(S().CurrentPair[0].Pivot.Y, y) << "nothing falls while paused";
      Press(Qt::Key_Left);
      EXPECT_EQ(S().CurrentPair[0].Pivot.Col, col - 1) << "keys still act while paused";
      window->Menu().Pause1->trigger();
      EXPECT_FALSE(window->Menu().Pause1->isChecked());
      WhenTrue(
          window.get(), [this, y] { return S().CurrentPair[0].Pivot.Y > y; },
          [this, y] {
            EXPECT_GT(S().CurrentPair[0].Pivot.Y, y) << "the fall goes on";
            window->Menu().Stop1->trigger();
          });
    });
  });
}

// Red pixels of the "Paused" caption inside well p, as the screen shows it.
int PausedCaptionPixels(TfrmMain& window, int p) {
  const QImage shot = window.grab().toImage();
  const QRect well(window.Wells().WellBox(p).mapTo(&window, QPoint(0, 0)), window.Wells().WellBox(p).size());
  int count = 0;
  for (int y = well.top(); y <= well.bottom(); ++y)
    for (int x = well.left(); x <= well.right(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (c.red() > 220 && c.green() < 40 && c.blue() < 40) ++count;
    }
  return count;
}

TEST_F(MainWindowTest, APauseCoversBothWellsUntilItIsLifted) {
  for (int p = 0; p < PlayerCount; ++p) {
    EXPECT_FALSE(window->Wells().PauseCoverOf(p).isVisible());
    EXPECT_EQ(window->Wells().PauseCoverOf(p).parentWidget(), window->Wells().WellBox(p).parentWidget());
    EXPECT_EQ(window->Wells().PauseCoverOf(p).geometry(), window->Wells().WellBox(p).geometry());
  }
  auto covered = [this](bool paused) {
    for (int p = 0; p < PlayerCount; ++p) {
      EXPECT_EQ(window->Wells().PauseCoverOf(p).isVisible(), paused) << "well " << p;
      if (paused) {
        EXPECT_GT(PausedCaptionPixels(*window, p), 30) << "well " << p;
      }
    }
  };
  PlayGame(gmTwoPlayer, 0, 0, [&] {
    Press(Qt::Key_Escape);
    EXPECT_TRUE(window->Menu().Pause1->isChecked());
    covered(true);
    Press(Qt::Key_Left);  // the pair still moves, unseen
    covered(true);
    Press(Qt::Key_Escape);
    covered(false);
    window->Menu().Pause1->trigger();
    covered(true);
    Press(Qt::Key_F4);
    covered(false);
    window->Menu().Stop1->trigger();
  });
}

// With no game in play the check mark flips, but the final wells stay in sight; a
// game started with Pause checked shows the cover until it ends.
TEST_F(MainWindowTest, TheCoverShowsOnlyWhileAGameIsInPlay) {
  auto coverShown = [this] {
    return window->Wells().PauseCoverOf(0).isVisible() || window->Wells().PauseCoverOf(1).isVisible();
  };
  for (Qt::Key key : {Qt::Key_Escape, Qt::Key_F4}) {
    SCOPED_TRACE(key == Qt::Key_Escape ? "Esc" : "F4");
    const bool before = window->Menu().Pause1->isChecked();
    Press(key);
    EXPECT_NE(window->Menu().Pause1->isChecked(), before) << "the check mark flips";
    EXPECT_FALSE(coverShown()) << "before the first game";
  }
  window->Menu().Pause1->trigger();
  ASSERT_TRUE(window->Menu().Pause1->isChecked());
  EXPECT_FALSE(coverShown());

  // A paused game waits in its first tick, covered.
  QObject scope;
  AcceptStartWhenOpen(gmTwoPlayer, 0, 0);
  bool sawCover = false;
  WhenTrue(
      &scope, [this] { return window->CurrentGame().Running() && !QApplication::activeModalWidget(); },
      [&] {
        sawCover = window->Wells().PauseCoverOf(0).isVisible() && window->Wells().PauseCoverOf(1).isVisible();
        window->Menu().Stop1->trigger();
        EXPECT_TRUE(window->Menu().Pause1->isChecked()) << "Stop keeps the check mark";
        EXPECT_FALSE(coverShown()) << "the stopped game's wells are in sight";
      });
  After(&scope, 20000, [this] {
    ADD_FAILURE() << "the game did not end";
    window->Menu().Stop1->trigger();
  });
  window->Menu().Start1->trigger();
  EXPECT_TRUE(sawCover);
  EXPECT_FALSE(coverShown());
  Press(Qt::Key_Escape);
  Press(Qt::Key_Escape);
  EXPECT_TRUE(window->Menu().Pause1->isChecked());
  EXPECT_FALSE(coverShown()) << "after a game";
  window->Menu().Pause1->trigger();
}

// A menu opened with the mouse and closed with Esc leaves the menu bar with the
// keyboard; during a game the arrows still move the pair, and open no menu.
TEST_F(MainWindowTest, AfterAMenuClosedWithEscTheGameKeysReachTheGame) {
  PlayGame(gmTwoPlayer, 0, 0, [this] {
    QMenuBar* bar = window->menuBar();
    for (QMenu* menu : {window->Menu().Game1, window->Menu().Options1}) {
      SCOPED_TRACE(menu->title().toStdString());
      // The offscreen platform leaves a closed menu the active window; a desktop gives
      // the window back.
      QApplication::setActiveWindow(window.get());
      window->setFocus();
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
      ASSERT_TRUE(menu->isVisible()) << "the mouse opened the menu";
      QTest::keyClick(menu, Qt::Key_Escape);
      ASSERT_FALSE(menu->isVisible());
      EXPECT_FALSE(window->Menu().Pause1->isChecked()) << "the Esc closed the menu only";

      const int col = S().CurrentPair[0].Pivot.Col;
      Press(Qt::Key_Left);
      EXPECT_EQ(S().CurrentPair[0].Pivot.Col, col - 1) << "Left moved the pair";
      Press(Qt::Key_Up);  // as Down, Up opens the lit menu of a menu bar walked by keys
      EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "Up opened a menu";
      EXPECT_FALSE(bar->hasFocus());
    }
    window->Menu().Stop1->trigger();
  });
}

TEST_F(MainWindowTest, AHeldF4PausesOnceAsAHeldEscDoes) {
  PlayGame(gmTwoPlayer, 0, 0, [&] {
    // The first press, then the window system's repeats while it is held.
    QWindow* handle = window->windowHandle();
    QTest::simulateEvent(handle, true, Qt::Key_F4, Qt::NoModifier, QString(), false);
    for (int i = 0; i < 5; ++i) QTest::simulateEvent(handle, true, Qt::Key_F4, Qt::NoModifier, QString(), true);
    QTest::simulateEvent(handle, false, Qt::Key_F4, Qt::NoModifier, QString(), false);
    EXPECT_TRUE(window->Menu().Pause1->isChecked());
    Press(Qt::Key_F4);
    EXPECT_FALSE(window->Menu().Pause1->isChecked());
    window->Menu().Stop1->trigger();
  });
}

// The window can be closed while the Start Game dialog is up (the window system's
// close); pressing Start afterwards must not begin a game in the closed window.
TEST_F(MainWindowTest, StartChosenAfterTheWindowClosedStartsNoGame) {
  const std::int32_t ticks = S().TickCounter;
  WhenModal(window.get(), [this](QWidget* modal) {
    auto* dialog = dynamic_cast<TfrmStartGame*>(modal);
    ASSERT_NE(dialog, nullptr);
    window->close();
    dialog->btnStart->click();
  });
  window->Menu().Start1->trigger();
  EXPECT_EQ(S().TickCounter, ticks) << "no tick of a game ran";
  EXPECT_TRUE(S().GameOver[0] && S().GameOver[1]);
}

TEST_F(MainWindowTest, StopEndsAPausedGame) {
  PlayGame(gmSinglePlayer, 0, 0, [this] {
    window->Menu().Pause1->trigger();
    After(window.get(), 100, [this] { window->Menu().Stop1->trigger(); });
  });
  EXPECT_TRUE(S().GameOver[0]);
  window->Menu().Pause1->trigger();  // the check mark stays between games; lift it
  EXPECT_FALSE(window->Menu().Pause1->isChecked());
}

TEST_F(MainWindowTest, StartDuringAGameRunsTheNewGameInItsPlaceOrGoesOnWhenCancelled) {
  int nestedChecks = 0;
  PlayGame(gmSinglePlayer, 0, 0, [&] {
    // Cancelled: the running game goes on unchanged.
    WhenModal(window.get(),
              [](QWidget* modal) { dynamic_cast<TfrmStartGame*>(modal)->btnCancel->click(); });
    Press(Qt::Key_F2);
    EXPECT_FALSE(S().GameOver[0]);
    EXPECT_EQ(S().GameMode, gmSinglePlayer);

    // Confirmed: this game ends and the new one runs in its place.
    AcceptStartWhenOpen(gmTwoPlayer, 2, 4);
    WhenTrue(
        window.get(),
        [&] {
          // The new game has begun: its level, and the old game's flags cleared.
          return S().GameMode == gmTwoPlayer && S().Level[0] == 4 && !S().GameOver[0] &&
                 !QApplication::activeModalWidget();
        },
        [&] {
          EXPECT_EQ(S().GameMode, gmTwoPlayer);
          EXPECT_EQ(S().Difficulty, 50);
          EXPECT_EQ(window->Wells().LevelLabel(0).text(), "5");
          EXPECT_FALSE(S().GameOver[0]);
          ++nestedChecks;
          window->Menu().Stop1->trigger();
        });
    Press(Qt::Key_F2);  // returns at once: the new game begins once this one has ended
    ++nestedChecks;
  });
  // The new game ran inside the same Start command until its Stop.
  EXPECT_EQ(nestedChecks, 2);
  EXPECT_TRUE(S().GameOver[0]);
}

TEST_F(MainWindowTest, ShortcutsStillWorkAfterTheStartDialogCloses) {
  int shown = 0;
  auto cancel = [&](QWidget* modal) {
    ++shown;
    dynamic_cast<TfrmStartGame*>(modal)->btnCancel->click();
  };
  WhenModal(window.get(), cancel);
  Press(Qt::Key_F2);
  WhenModal(window.get(), cancel);
  Press(Qt::Key_F2);
  EXPECT_EQ(shown, 2);
  Press(Qt::Key_F8);
  EXPECT_FALSE(window->Menu().Sound1->isChecked());
  Press(Qt::Key_F9);
  EXPECT_FALSE(window->Menu().Music1->isChecked());
  Press(Qt::Key_F8);
  Press(Qt::Key_F9);
  EXPECT_TRUE(window->Menu().Sound1->isChecked() && window->Menu().Music1->isChecked());
}

TEST_F(MainWindowTest, WaitHandlesEventsUntilItsTimeIsUp) {
  using Clock = std::chrono::steady_clock;
  bool handled = false;
  After(window.get(), 5, [&] { handled = true; });
  const auto start = Clock::now();
  window->GameHost().WaitMs(40);
  EXPECT_TRUE(handled);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(40));

  bool woke = false;
  After(window.get(), 5, [&] { woke = true; });
  while (!woke) window->GameHost().WaitForEvent();  // returns after each event it handles
  EXPECT_TRUE(woke);
}

// A clock that wraps around soon.
class WrappingClock : public GameClock {
 public:
  WrappingClock() : GameClock([] { return false; }, [] {}) {}
  // The clock reads 2^32 - us now.
  void WrapIn(std::uint32_t us) { offset_ = 0u - us - GameClock::WaitClockUs(); }

 protected:
  std::uint32_t WaitClockUs() const override { return GameClock::WaitClockUs() + offset_; }

 private:
  std::uint32_t offset_ = 0;
};

TEST(WaitClockTest, AWaitAcrossTheClocksWrapLastsItsTime) {
  using Clock = std::chrono::steady_clock;
  App();
  WrappingClock clock;
  clock.WrapIn(10000);
  const auto start = Clock::now();
  clock.WaitMs(30);
  const auto waited = Clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(30));
  EXPECT_LT(waited, std::chrono::seconds(5));
}

TEST_F(MainWindowTest, PaintFromTheWindowSystemShowsTheStateAsItIs) {
  S().Board[0](2, 5).Kind = gkBlock;
  S().Board[0](2, 5).Color = gcRed;
  window->Wells().WellBox(0).repaint();  // as an expose would
  const QImage& well = window->Renderer().Window(0);
  EXPECT_NE(well.copy(CellRect(2, 5)), window->Renderer().View(0).copy(CellRect(2, 5)));
  // The clear animation's present shows the pixels as they stand, without recomposing.
  window->GameHost().ShrinkCell(0, 2, 5, 2);
  const QImage shrunk = well.copy();
  window->GameHost().PresentWell(0);
  EXPECT_EQ(window->Renderer().Window(0), shrunk);
}

}  // namespace
}  // namespace glintrow
