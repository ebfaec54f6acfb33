// Game/Replays...: the list, Watch, Delete and Open File..., and the box that names
// a file that cannot be read and why.
#include <gtest/gtest.h>

#include <QAction>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/game_recording.h"
#include "app/main_window.h"
#include "app/replays_dialog.h"
#include "replay/replay_file.h"
#include "support/app_support.h"
#include "support/game_folder.h"

namespace glintrow {
namespace {

using testing::App;
using testing::TempGameFolder;
using testing::WhenShown;
namespace fs = std::filesystem;

// Start times lie a minute apart, so each game gets its own time for its file name and its own
// place in the list. Levels count from zero, so {2, 3} is shown as "3/4", and 125000 ms is 125 s,
// shown as "2:05".
replay::Replay Game(int minute, int mode) {
  replay::Replay r;
  r.startedUnixSeconds = 1700000000 + 60 * minute;
  r.setup.GameMode = mode;
  r.setup.Difficulty = DifficultyNormal;
  r.ending = replay::Ending::Played;
  r.durationMs = 125000;
  r.levels = {2, 3};
  r.scores = {450, 700};
  r.lost = {true, false};
  r.ticks = 100;
  return r;
}

class ChoosingDialog : public TfrmReplays {
 public:
  using TfrmReplays::TfrmReplays;
  // Set this before clicking btnOpen: it stands in for the file dialog's answer, so no real dialog
  // opens.
  QString chosen;

 protected:
  QString ChooseFile() override { return chosen; }
};

class ReplaysDialogTest : public ::testing::Test {
 protected:
  // The files go in before the dialog is built and refreshed, so the first listing already holds
  // all four. By start time the rows come out as network (minute 3), two player (minute 2), single
  // player (minute 1), then the junk file.
  void SetUp() override {
    fs::create_directories(Folder());
    single_ = Game(1, gmSinglePlayer);
    // The same name, level and score go into rows[0] below; that match is what the "Top 10" text
    // in this game's row is tested with.
    single_.topTen = replay::TopTenEntry{"Ann", 3, 450};
    Put(single_);
    replay::Replay two = Game(2, gmTwoPlayer);
    Put(two);
    network_ = Game(3, gmTwoPlayer);
    network_.network = true;
    // The tags belong to the name and must reach the list as plain characters.
    network_.names = {"<b>Ann</b>", "Bob"};
    network_.lost = {false, true};
    Put(network_);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // Refresh reads the folder.
    std::ofstream(Folder() / ("1999-01-01 00-00-00" + std::string(replay::ReplaySuffix))) << "junk";
    dialog = std::make_unique<ChoosingDialog>(Folder(), tile, nullptr);
    replay::ReplayFolder::TopRows rows{};
    rows[0] = TScore{"Ann", 3, 450};
    dialog->Refresh(rows);
    dialog->OnWatch([this](const replay::Replay& r) { watched.push_back(r); });
  }
  fs::path Folder() const { return GameRecording::Folder(); }
  void Put(const replay::Replay& r) {
    replay::WriteReplayFile(Folder() / (replay::ReplayFileStem(r.startedUnixSeconds) + replay::ReplaySuffix), r);
  }
  QStringList Row(int i) const {
    QStringList texts;
    const QTreeWidgetItem* item = dialog->lvReplays->topLevelItem(i);
    for (int c = 0; c < item->columnCount(); ++c) texts << item->text(c);
    return texts;
  }
  // Clicks `button` and returns the text of the error box it brings up.
  QString ErrorBoxOf(QPushButton* button) {
    QString text;
    // This has to be set up before the click, because the box is answered while click() is still
    // running. If no box appears, the returned text stays empty and the caller's comparison fails.
    WhenShown<QMessageBox>(dialog.get(), [&text](QMessageBox* box) {
      text = box->text();
      box->accept();
    });
    button->click();
    return text;
  }

  // Members are initialised in this order, so the QApplication exists before SetUp builds a
  // widget. They are destroyed in reverse, so the dialog goes before its tile and the game folder.
  QApplication& app = App();
  TempGameFolder folder;
  QImage tile{8, 8, QImage::Format_RGB32};
  std::unique_ptr<ChoosingDialog> dialog;
  replay::Replay single_, network_;
  std::vector<replay::Replay> watched;
};

TEST_F(ReplaysDialogTest, ListsTheGamesNewestFirst) {
  ASSERT_EQ(dialog->lvReplays->topLevelItemCount(), 4);
  // The result column follows from `lost`: {true, false} means the left player lost, hence "Right
  // won", while the network game's {false, true} gives the win to the first name. A single player
  // row shows just the first level and score.
  const struct {
    int row;
    QStringList expected;  // every column but the date
  } rows[] = {
      {0, {"Network", "<b>Ann</b> v Bob", "3/4", "450/700", "2:05", "<b>Ann</b> won", ""}},
      {1, {"Two Player", "Normal", "3/4", "450/700", "2:05", "Right won", ""}},
      {2, {"Single Player", "Normal", "3", "450", "2:05", "Game over", "Top 10"}},
      {3, {"", "", "", "", "", "Cannot be read", ""}},
  };
  for (const auto& r : rows) EXPECT_EQ(Row(r.row).mid(1), r.expected) << "row " << r.row;
  // The unreadable file has its file name where the other rows have a date.
  EXPECT_EQ(Row(3)[0], QStringLiteral("1999-01-01 00-00-00.glreplay"));
}

TEST_F(ReplaysDialogTest, WatchHandsOverTheChosenReplay) {
  dialog->lvReplays->setCurrentItem(dialog->lvReplays->topLevelItem(2));
  dialog->btnWatch->click();
  ASSERT_EQ(watched.size(), 1u);
  EXPECT_EQ(watched[0], single_);
}

TEST_F(ReplaysDialogTest, AFileThatCannotBeReadIsNamedWithTheReason) {
  dialog->lvReplays->setCurrentItem(dialog->lvReplays->topLevelItem(3));
  EXPECT_EQ(ErrorBoxOf(dialog->btnWatch), QStringLiteral("1999-01-01 00-00-00.glreplay: It is not a Glintrow replay."));

  // Open File...: a file cut short, then a good one from anywhere.
  const fs::path cut = fs::path(folder.Path().toStdString()) / "cut.glreplay";
  // Dropping the last five bytes leaves a valid beginning with a missing end, so the reason must
  // be CutShort and not the "not a replay" text that the junk file gets.
  const std::string bytes = replay::EncodeReplay(network_);
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() - 5);
  dialog->chosen = QString::fromStdString(cut.string());
  EXPECT_EQ(ErrorBoxOf(dialog->btnOpen),
            QStringLiteral("cut.glreplay: ") + QString::fromStdString(replay::ProblemText(replay::ReadProblem::CutShort)));
  // Neither the junk file nor the cut one may reach the OnWatch callback.
  EXPECT_TRUE(watched.empty());
  // Opening without append empties the file first, so the same path, still held in `chosen`, now
  // has the whole replay.
  std::ofstream(cut, std::ios::binary) << bytes;
  dialog->btnOpen->click();
  ASSERT_EQ(watched.size(), 1u);
  EXPECT_EQ(watched[0], network_);
}

TEST_F(ReplaysDialogTest, DeleteAsksThenRemovesTheFile) {
  dialog->lvReplays->setCurrentItem(dialog->lvReplays->topLevelItem(1));
  // Answering No must leave all four rows. The handler is set up anew before the second click,
  // this time to answer Yes.
  WhenShown<QMessageBox>(dialog.get(), [](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
  dialog->btnDelete->click();
  EXPECT_EQ(dialog->lvReplays->topLevelItemCount(), 4);
  WhenShown<QMessageBox>(dialog.get(), [](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
  dialog->btnDelete->click();
  EXPECT_EQ(dialog->lvReplays->topLevelItemCount(), 3);
  // With the two player game gone, the single player game moves up from row 2 to row 1.
  EXPECT_EQ(Row(1)[1], QStringLiteral("Single Player"));
}

}  // namespace
}  // namespace glintrow
