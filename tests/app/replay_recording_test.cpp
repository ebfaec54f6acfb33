// Games played in the window are recorded: their replay lands in the replays folder
// beside SCORE.DAT when they end, however they end, and replays to the same game.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <memory>

#include "app/game_recording.h"
#include "app/main_window.h"
#include "app/frm_start_game.h"
#include "replay/player.h"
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
using testing::WhenShown;

class WindowRecordingTest : public ::testing::Test {
 protected:
  // Closing the window is part of these tests; it must not make the shared application quit and
  // end event loops that later tests run.
  WindowRecordingTest() { app.setQuitOnLastWindowClosed(false); }

  std::vector<replay::ReplayFolder::Entry> Replays() {
    return replay::ReplayFolder(GameRecording::Folder()).List(replay::ReplayFolder::TopRows{});
  }

  // Starts a two-player game, presses keys for both wells while it runs, and ends
  // it with `end` after a while.
  void PlayAndEnd(std::function<void()> end) {
    window = std::make_unique<TfrmMain>(&silent);
    window->show();
    QCoreApplication::processEvents();
    QObject scope;
    WhenShown<TfrmStartGame>(&scope, [](TfrmStartGame* dialog) {
      dialog->cbGameMode->setCurrentIndex(gmTwoPlayer);
      dialog->btnStart->click();
    });
    const Qt::Key keys[] = {Qt::Key_Left, Qt::Key_A, Qt::Key_Up, Qt::Key_D, Qt::Key_Right, Qt::Key_W};
    for (int i = 0; i < 12; ++i)
      After(&scope, 200 + 60 * i, [this, key = keys[i % 6]] { QTest::keyClick(window.get(), key); });
    After(&scope, 1200, end);
    After(&scope, 20000, [this] { window->Menu().Stop1->trigger(); });
    window->Menu().Start1->trigger();
  }

  QApplication& app = App();
  TempGameFolder folder;
  SilentHost silent;  // outlives the window made over it
  std::unique_ptr<TfrmMain> window;
};

TEST_F(WindowRecordingTest, AStoppedGameIsSavedAndReplays) {
  PlayAndEnd([this] { window->Menu().Stop1->trigger(); });
  const auto replays = Replays();
  ASSERT_EQ(replays.size(), 1u);
  // Checked before the dereference below; an entry that could not be read carries its reason in
  // problem.
  ASSERT_TRUE(replays[0].replay) << replays[0].problem;
  const replay::Replay& r = *replays[0].replay;
  EXPECT_EQ(r.setup.GameMode, gmTwoPlayer);
  EXPECT_EQ(r.ending, replay::Ending::Stopped);
  EXPECT_GT(r.ticks, 10);
  int actions = 0;
  for (const auto& e : r.events) actions += e.kind == replay::EventKind::Action;
  // Without recorded key presses the replay would match without showing that input is kept.
  EXPECT_GT(actions, 0);
  replay::ReplayPlayer player(r);
  player.RunToEnd();
  EXPECT_FALSE(player.FirstMismatch()) << player.FirstMismatch()->what << " at tick " << player.FirstMismatch()->tick;
  // No mismatch alone would also hold for a replay that ended early, so the tick count must agree
  // too.
  EXPECT_EQ(player.Tick(), r.ticks);
}

TEST_F(WindowRecordingTest, AGameCutShortByClosingTheWindowIsSaved) {
  PlayAndEnd([this] { window->close(); });
  // The window is destroyed before the folder is read, so the replay has to be on disk without it.
  window.reset();
  const auto replays = Replays();
  ASSERT_EQ(replays.size(), 1u);
  ASSERT_TRUE(replays[0].replay) << replays[0].problem;
  replay::ReplayPlayer player(*replays[0].replay);
  player.RunToEnd();
  EXPECT_FALSE(player.FirstMismatch());
}

}  // namespace
}  // namespace glintrow
