// Watching a kept game in the main window: it ends with the wells just as the played
// game left them, its keys and slider move it, the game's keys never reach a game,
// and commands or a closing window end it cleanly.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/frm_start_game.h"
#include "app/game_recording.h"
#include "app/main_window.h"
#include "app/replay_viewer.h"
#include "engine/state_hash.h"
#include "replay/replay_folder.h"
#include "support/app_support.h"
#include "support/fake_hosts.h"
#include "support/game_folder.h"

namespace glintrow {
namespace {

using testing::After;
using testing::App;
using testing::SilentHost;
using testing::TempGameFolder;
using testing::WhenModal;
using testing::WhenShown;
using testing::WhenTrue;

// Between the game and the window: the sounds taken out; while a clear animation runs
// it sends the players' keys, so the recording holds keys that came mid-animation.
class QuietHost : public SilentHost {
 public:
  void ShrinkCell(int p, int col, int row, int step) override {
    SilentHost::ShrinkCell(p, col, row, step);
    if (!keysInClears || step != 0) return;
    ++keysSentInClears;
    for (const int key : {Qt::Key_Left, Qt::Key_W}) {
      QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
      QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
    }
  }
  // The frames as last drawn, to compare with what a repaint shows.
  void RedrawWell(int p) override {
    SilentHost::RedrawWell(p);
    lastDrawn[p] = window->Renderer().Window(p).copy();
  }
  std::array<QImage, PlayerCount> lastDrawn;
  // The recorded game runs faster than the game's pace, to keep the tests short.
  void WaitMs(int ms) override { SilentHost::WaitMs(hurried && ms > 0 ? 2 : ms); }
  TfrmMain* window = nullptr;  // the window made over this
  bool hurried = false;
  bool keysInClears = false;
  int keysSentInClears = 0;
};

// The real window over `quiet`, which outlives it.
std::unique_ptr<TfrmMain> QuietWindow(QuietHost& quiet) {
  auto window = std::make_unique<TfrmMain>(&quiet);
  quiet.window = window.get();
  return window;
}

struct PlayedGame {
  replay::Replay replay;
  std::array<QImage, PlayerCount> lastFrame;
  std::array<QString, PlayerCount> score;
  std::array<QString, PlayerCount> result;
  bool resultShown = false;
  int keysSentInClears = 0;
};

// One two-player game at the fastest level, both players pressing keys until a well
// fills up, played once for the whole program and kept for every test.
class PlayedGameEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    App().setQuitOnLastWindowClosed(false);
    folder_ = std::make_unique<TempGameFolder>();
    QuietHost quiet;
    auto window = QuietWindow(quiet);
    window->show();
    window->CurrentGame().Rng().Seed(7);
    quiet.keysInClears = true;
    quiet.hurried = true;
    QCoreApplication::processEvents();
    QObject scope;
    WhenShown<TfrmStartGame>(&scope, [](TfrmStartGame* dialog) {
      dialog->cbGameMode->setCurrentIndex(gmTwoPlayer);
      dialog->cbGameLevel->setCurrentIndex(dialog->cbGameLevel->count() - 1);
      dialog->btnStart->click();
    });
    // Mostly drops, so that a well fills up soon.
    const Qt::Key keys[] = {Qt::Key_Down, Qt::Key_S, Qt::Key_Down, Qt::Key_W,
                            Qt::Key_Down, Qt::Key_D, Qt::Key_Down, Qt::Key_Up};
    for (int i = 0; i < 2000; ++i)
      After(&scope, 50 + 10 * i, [w = window.get(), key = keys[i % 8]] { QTest::keyClick(w, key); });
    // Bounded: a game that never ends is stopped, and the check below says so.
    After(&scope, 60000, [w = window.get()] { w->Menu().Stop1->trigger(); });
    window->Menu().Start1->trigger();
    played = std::make_unique<PlayedGame>();
    for (int p = 0; p < PlayerCount; ++p) {
      played->lastFrame[p] = window->Renderer().Window(p).copy();
      played->score[p] = window->Wells().ScoreLabel(p).text();
      played->result[p] = window->Wells().ResultLabel(p).text();
    }
    played->resultShown = window->Wells().ResultLabel(0).isVisible();
    played->keysSentInClears = quiet.keysSentInClears;
    const auto kept = replay::ReplayFolder(GameRecording::Folder()).List(replay::ReplayFolder::TopRows{});
    if (kept.size() == 1 && kept[0].replay) played->replay = *kept[0].replay;
    std::printf("the recorded game: %lld ticks in %u ms, %d keys sent in clear animations\n",
                static_cast<long long>(played->replay.ticks), played->replay.durationMs, played->keysSentInClears);
  }
  void TearDown() override {
    played.reset();
    folder_.reset();
  }

  static std::unique_ptr<PlayedGame> played;

 private:
  std::unique_ptr<TempGameFolder> folder_;
};

std::unique_ptr<PlayedGame> PlayedGameEnvironment::played;
const auto* const kPlayedGame = ::testing::AddGlobalTestEnvironment(new PlayedGameEnvironment);

class ReplayViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(played_->replay.ending, replay::Ending::Played) << "the recorded game did not fill a well";
    window = QuietWindow(quiet);
    window->show();
    QCoreApplication::processEvents();
  }

  ReplayViewer& Viewer() { return window->Viewer(); }

  // Watches the recorded game (or `replay`), running `steps` once it has begun, and
  // returns once watching has ended, or after 60 seconds.
  void Watch(std::function<void()> steps, const replay::Replay* replay = nullptr) {
    QEventLoop loop;
    QObject scope;
    Viewer().Watch(replay ? *replay : played_->replay);
    WhenTrue(&scope, [this] { return Viewer().Tick() > 0 || !Viewer().Watching(); }, std::move(steps));
    WhenTrue(&scope, [this] { return !Viewer().Watching(); }, [&loop] { loop.quit(); }, 60000);
    loop.exec();
  }

  // Runs check and then next once cond holds (bounded).
  void Then(std::function<bool()> cond, std::function<void()> next) { WhenTrue(window.get(), cond, next); }

  void Key(int key) { QTest::keyClick(window.get(), static_cast<Qt::Key>(key)); }

  const std::unique_ptr<PlayedGame>& played_ = PlayedGameEnvironment::played;
  QuietHost quiet;
  std::unique_ptr<TfrmMain> window;
};

// To the end by playing it fast or by one seek: the wells come out as the played
// game's last frame, pixel for pixel, and the counters agree.
class WatchToTheEnd : public ReplayViewerTest, public ::testing::WithParamInterface<int> {};

TEST_P(WatchToTheEnd, LeavesTheWellsAsThePlayedGameLeftThem) {
  const int endKey = GetParam();
  Watch([&] {
    if (endKey == Qt::Key_Up)
      for (int i = 0; i < 3; ++i) Key(Qt::Key_Up);
    else
      Key(endKey);
    Then([this] { return Viewer().AtEnd(); }, [this] { Key(Qt::Key_Escape); });
  });
  EXPECT_FALSE(Viewer().Watching());
  EXPECT_EQ(window->Wells().ReplayCaption(), QString());
  for (int p = 0; p < PlayerCount; ++p) {
    EXPECT_TRUE(window->Renderer().Window(p) == played_->lastFrame[p]) << "well " << p;
    EXPECT_EQ(window->Wells().ScoreLabel(p).text(), played_->score[p]) << "well " << p;
    EXPECT_EQ(window->Wells().ResultLabel(p).text(), played_->result[p]) << "well " << p;
  }
  // Who won shows, as when it was played.
  EXPECT_TRUE(played_->resultShown);
  EXPECT_TRUE(window->Wells().ResultLabel(0).isVisible());
}

INSTANTIATE_TEST_SUITE_P(Keys, WatchToTheEnd, ::testing::Values(Qt::Key_Up, Qt::Key_End),
                         [](const auto& info) { return info.param == Qt::Key_Up ? "At8x" : "SeekingToTheEnd"; });

// A single-player game lost with the last pair stuck at the top of the well: the rules
// draw it there, then end the game. The frame stays as drawn while the caption goes
// and the window repaints, as it stays in a played game.
TEST_F(ReplayViewerTest, AnEndedReplayKeepsItsLastFrameThroughRepaints) {
  const replay::Replay lost =
      replay::ReadReplayFile(std::filesystem::path(GLINTROW_REPLAY_CORPUS) / "single-normal-level6-stuck.glreplay");
  ASSERT_EQ(lost.ending, replay::Ending::Played);
  Watch([&] {
    Key(Qt::Key_End);
    Then([this] { return Viewer().AtEnd(); }, [this] { Key(Qt::Key_Escape); });
  }, &lost);
  window->repaint();
  QCoreApplication::processEvents();
  for (int p = 0; p < PlayerCount; ++p) {
    ASSERT_FALSE(quiet.lastDrawn[p].isNull());
    EXPECT_TRUE(window->Renderer().Window(p) == quiet.lastDrawn[p]) << "well " << p;
  }
  // The case in point: drawn afresh, the full well would have lost its pair.
  window->Renderer().ComposeWell(0);
  EXPECT_FALSE(window->Renderer().Window(0) == quiet.lastDrawn[0]);
}

TEST_F(ReplayViewerTest, TheRecordedGameHadKeysDuringAClearAnimation) {
  // Not a check of the viewer: it says whether the game above covered that case.
  EXPECT_GT(played_->keysSentInClears, 0);
}

TEST_F(ReplayViewerTest, KeysPauseChangeSpeedAndMoveThroughTheReplay) {
  const std::int64_t ticks = played_->replay.ticks;
  std::int64_t pausedAt = -1;
  std::vector<QString> captions;
  Watch([&] {
    Key(Qt::Key_Space);
    captions.push_back(Viewer().Caption());
    pausedAt = Viewer().Tick();
    After(window.get(), 100, [&] {
      // Paused: not one tick more, however long it stays.
      EXPECT_EQ(Viewer().Tick(), pausedAt);
      Key(Qt::Key_Up);
      captions.push_back(Viewer().Caption());
      Key(Qt::Key_Plus);
      Key(Qt::Key_Up);
      Key(Qt::Key_Up);  // 8x is the fastest
      captions.push_back(Viewer().Caption());
      Key(Qt::Key_Minus);
      Key(Qt::Key_Space);
      captions.push_back(Viewer().Caption());
      Key(Qt::Key_Space);
      // Paused again, every move lands just where it was sent.
      pausedAt = Viewer().Tick();
      const std::int64_t ahead = std::min(pausedAt + ReplayViewer::kJumpTicks, ticks);
      const std::int64_t back = std::max<std::int64_t>(0, ahead - ReplayViewer::kJumpTicks);
      Key(Qt::Key_Right);
      Then([&, ahead] { return Viewer().Tick() == ahead; }, [&, ahead, back] {
        EXPECT_EQ(Viewer().Tick(), ahead);
        Key(Qt::Key_Left);
        Then([&, back] { return Viewer().Tick() == back; }, [&, back] {
          EXPECT_EQ(Viewer().Tick(), back);
          Viewer().Slider().setValue(static_cast<int>(ticks / 2));
          Then([&] { return Viewer().Tick() == ticks / 2; }, [&] {
            EXPECT_EQ(Viewer().Tick(), ticks / 2);
            EXPECT_TRUE(Viewer().Paused());
            const QImage before = window->Renderer().Window(0).copy();
            Key(Qt::Key_Escape);
            // Esc leaves the wells as they are.
            EXPECT_TRUE(window->Renderer().Window(0) == before);
          });
        });
      });
    });
  });
  EXPECT_FALSE(Viewer().Watching());
  EXPECT_EQ(captions, (std::vector<QString>{"Replay - paused", "Replay 2x - paused", "Replay 8x - paused", "Replay 4x"}));
  EXPECT_EQ(Viewer().Tick(), 0);  // nothing left of it
  EXPECT_FALSE(window->Menu().Pause1->isChecked());
}

TEST_F(ReplayViewerTest, TheGamesKeysDoNotReachTheGameWhileWatching) {
  Watch([&] {
    Key(Qt::Key_Space);
    Then([&] { return Viewer().Paused(); }, [&] {
      const std::uint64_t before = HashState(window->State());
      for (const int key : {Qt::Key_W, Qt::Key_A, Qt::Key_S, Qt::Key_D, Qt::Key_Q, Qt::Key_F})
        Key(key);
      QCoreApplication::processEvents();
      EXPECT_EQ(HashState(window->State()), before);
      EXPECT_FALSE(window->CurrentGame().Running());
      // Pause (F4) pauses the replay, not the next game.
      window->Menu().Pause1->trigger();
      EXPECT_FALSE(Viewer().Paused());
      window->Menu().Pause1->trigger();
      EXPECT_TRUE(Viewer().Paused());
      EXPECT_FALSE(window->Menu().Pause1->isChecked());
      Key(Qt::Key_Escape);
    });
  });
  EXPECT_FALSE(window->Menu().Pause1->isChecked());
}

TEST_F(ReplayViewerTest, WatchingDuringAGameStopsTheGameFirst) {
  QObject scope;
  WhenShown<TfrmStartGame>(&scope, [](TfrmStartGame* dialog) {
    dialog->cbGameMode->setCurrentIndex(gmTwoPlayer);
    dialog->btnStart->click();
  });
  After(&scope, 300, [this] { Viewer().Watch(played_->replay); });
  After(&scope, 20000, [this] { window->Menu().Stop1->trigger(); });  // bounded
  window->Menu().Start1->trigger();
  // The game's loop has unwound; the replay begins after it, never inside it.
  bool gameRanInside = true;
  QEventLoop loop;
  WhenTrue(&scope, [this] { return Viewer().Tick() > 0; }, [&] {
    gameRanInside = window->CurrentGame().Running();
    Key(Qt::Key_Escape);
  });
  WhenTrue(&scope, [this] { return !Viewer().Watching(); }, [&loop] { loop.quit(); }, 20000);
  loop.exec();
  EXPECT_FALSE(gameRanInside);
  EXPECT_FALSE(Viewer().Watching());
}

// Start and Network Game... end the replay before their dialog shows: no game runs
// inside a replay.
class CommandWhileWatching : public ReplayViewerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CommandWhileWatching, EndsTheReplayFirst) {
  const bool start = GetParam();
  bool watchingWhenShown = true;
  bool shown = false;
  Watch([&] {
    WhenModal(window.get(), [&](QWidget* dialog) {
      shown = true;
      watchingWhenShown = Viewer().Watching();
      // Closed without starting anything.
      static_cast<QDialog*>(dialog)->reject();
    });
    (start ? window->Menu().Start1 : window->Menu().NetworkGame1)->trigger();
  });
  // The dialog may come just after watching ended: wait for it (bounded).
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown; }, 10000));
  EXPECT_FALSE(watchingWhenShown);
  EXPECT_FALSE(window->CurrentGame().Running());
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandWhileWatching, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Start" : "NetworkGame"; });

TEST_F(ReplayViewerTest, ClosingTheWindowWhileWatchingEndsIt) {
  Watch([&] { After(window.get(), 150, [&] { window->close(); }); });
  EXPECT_FALSE(Viewer().Watching());
  window.reset();
}

TEST_F(ReplayViewerTest, AReplayThatGoesAnotherWayStopsWhereItDidAndSaysSo) {
  ASSERT_GT(played_->replay.tickHashes.size(), 1u);
  replay::Replay changed = played_->replay;
  changed.tickHashes[1] ^= 1;
  QString said;
  std::int64_t stoppedAt = -1;
  Watch(
      [&] {
        Key(Qt::Key_End);
        WhenShown<QMessageBox>(window.get(), [&](QMessageBox* box) {
          said = box->text();
          stoppedAt = Viewer().Tick();
          box->accept();
        });
      },
      &changed);
  EXPECT_FALSE(Viewer().Watching());
  EXPECT_EQ(stoppedAt, 2 * replay::HashEvery);
  EXPECT_TRUE(said.contains(QStringLiteral("tick %1").arg(2 * replay::HashEvery))) << said.toStdString();
}

}  // namespace
}  // namespace glintrow
