// The end of a game through the real window: the Top 10 entry with its dialogs in
// "Single Player", the Game Over dialog that leads to the next Start, the result
// labels of "Two Player"; and the settings that outlive the window.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

#include "app/game_sound.h"
#include "app/frm_lose.h"
#include "app/main_window.h"
#include "app/frm_start_game.h"
#include "app/frm_top10.h"
#include "app/frm_win.h"
#include "store/inifile.h"
#include "store/score_table.h"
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
using testing::WhenTrue;

// The real window's sound taken out: the applause is noted (the effects of play come
// and go at the computer's pace), tunes stay silent.
class QuietHost : public SilentHost {
 public:
  void PlaySoundEffect(TSoundEffect effect) override {
    if (effect == TSoundEffect::Clap) events.push_back(SoundEffectFile(effect));
  }
  std::vector<std::string> events;  // sounds and dialogs, in order
};

class EndGameTest : public ::testing::Test {
 protected:
  EndGameTest() { app.setQuitOnLastWindowClosed(false); }

  // Made after the test has put SCORE.DAT in place, as the program reads it at start.
  TfrmMain& Open() {
    window.reset();
    quiet = std::make_unique<QuietHost>();
    window = std::make_unique<TfrmMain>(quiet.get());
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    QCoreApplication::processEvents();
    return *window;
  }

  GameState& S() { return window->State(); }

  // Fills the column where new pairs enter with plain gems: the well is full at the
  // end of this tick.
  void FillWell(int p) {
    for (int row = 1; row < BoardRows; ++row) {
      TCell& cell = S().Board[p](SpawnCol, row);
      cell.Kind = gkBlock;
      cell.Color = static_cast<TGemColor>(row % ColorCount);
    }
  }

  // Starts a game through Game/Start and its dialog and fills well p once the
  // pairs fall, again and again until that well's game is over (a special gem may
  // clear part of the column first); returns when Start returns. A watchdog stops
  // a game that hangs.
  void PlayUntilWellFills(int mode, int p) {
    QObject scope;
    WhenShown<TfrmStartGame>(&scope, [mode](TfrmStartGame* dialog) {
      dialog->cbGameMode->setCurrentIndex(mode);
      dialog->cbGameDiff->setCurrentIndex(0);
      dialog->cbGameLevel->setCurrentIndex(0);
      dialog->btnStart->click();
    });
    QTimer filler;
    QObject::connect(&filler, &QTimer::timeout, [this, p] {
      if (!S().GameOver[p]) FillWell(p);
    });
    After(&scope, 300, [&filler] { filler.start(50); });
    After(&scope, 20000, [this] {
      ADD_FAILURE() << "the game did not end";
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      window->Menu().Stop1->trigger();
    });
    window->Menu().Start1->trigger();
  }

  QApplication& app = App();  // before the folder, which asks where the program is
  TempGameFolder folder;
  std::unique_ptr<QuietHost> quiet;  // outlives the window made over it
  std::unique_ptr<TfrmMain> window;
};

TEST_F(EndGameTest, AResultThatEntersTheTableAsksTheNameAndShowsTheTop10) {
  Open();
  ASSERT_EQ(window->GameHost().LowestTopScore(), -9) << "no file: a fresh table";
  TScore entry;  // as the game ended: level counted from 1
  WhenShown<TfrmWin>(window.get(), [this, &entry](TfrmWin* dialog) {
    quiet->events.push_back("Congratulations");
    entry = TScore{"Ann", S().Level[0] + 1, S().Score[0]};
    WhenShown<TfrmTop10>(window.get(), [this, &entry](TfrmTop10* top10) {
      quiet->events.push_back("Top 10");
      EXPECT_EQ(top10->Table().Rows()[0], entry) << "any score beats -9";
      top10->btnOK->click();
    });
    dialog->edName->setText("Ann");
    dialog->btnOK->click();
  });
  PlayUntilWellFills(gmSinglePlayer, 0);

  EXPECT_EQ(quiet->events, (std::vector<std::string>{"CLAP.WAV", "Congratulations", "Top 10"}));
  EXPECT_TRUE(S().GameOver[0]);
  EXPECT_EQ(entry.Level, 1);
  ScoreTable saved;
  saved.LoadScores(folder.Settings());
  EXPECT_EQ(saved.Rows()[0], entry);

  // The window's shortcuts still work after the dialogs.
  QTest::keyClick(window->windowHandle(), Qt::Key_F8);
  EXPECT_FALSE(window->Menu().Sound1->isChecked());

  // The entry is there again after a restart.
  window.reset();
  Open();
  EXPECT_EQ(window->Dialogs().Top10().Table().Rows()[0], entry);
  EXPECT_EQ(window->GameHost().LowestTopScore(), -9);
}

TEST_F(EndGameTest, AResultBelowTheTableShowsGameOverAndOffersTheNextGame) {
  ScoreTable full;
  for (int i = 0; i < ScoreRows; ++i) full.InsertScore("Pro", 5, 1000);
  full.SaveScores(folder.Settings());
  Open();
  ASSERT_EQ(window->GameHost().LowestTopScore(), 1000);

  WhenShown<TfrmLose>(window.get(), [this](TfrmLose* lose) {
    quiet->events.push_back("Game Over");
    WhenShown<TfrmStartGame>(window.get(), [this](TfrmStartGame* start) {
      quiet->events.push_back("Start Game");
      start->btnCancel->click();
    });
    lose->btnOK->click();
  });
  PlayUntilWellFills(gmSinglePlayer, 0);

  EXPECT_EQ(quiet->events, (std::vector<std::string>{"Game Over", "Start Game"}));
  ScoreTable saved;
  saved.LoadScores(folder.Settings());
  EXPECT_EQ(saved.Rows(), full.Rows()) << "the table is left alone";
}

TEST_F(EndGameTest, AFailedSaveOfTheNewEntryEndsTheGameWithTheErrorBox) {
  ASSERT_TRUE(QDir(folder.Path()).mkdir("SCORE.DAT"));  // neither readable nor writable
  Open();
  QString error;
  WhenShown<TfrmWin>(window.get(), [this, &error](TfrmWin* dialog) {
    WhenShown<QMessageBox>(window.get(), [&error](QMessageBox* box) {
      error = box->text();
      box->button(QMessageBox::Ok)->click();
    });
    dialog->edName->setText("Ann");
    dialog->btnOK->click();
  });
  WhenShown<TfrmTop10>(window.get(), [this](TfrmTop10* top10) {
    quiet->events.push_back("Top 10");
    top10->close();
  });
  PlayUntilWellFills(gmSinglePlayer, 0);

  EXPECT_EQ(error, QString::fromStdString("Unable to write to " + folder.Settings() + "."));
  EXPECT_EQ(quiet->events, std::vector<std::string>{"CLAP.WAV"}) << "no Top 10 after the error";
  EXPECT_EQ(window->Dialogs().Top10().Table().Rows()[0].Name, "Ann") << "kept in memory";
}

TEST_F(EndGameTest, ATwoPlayerGameEndsWithTheResultOverEachWell) {
  Open();
  struct Case {
    int fullWell;
    const char* left;
    const char* right;
  };
  for (const Case& c : {Case{0, "You Lose!", "You Win!"}, Case{1, "You Win!", "You Lose!"}}) {
    SCOPED_TRACE("well " + std::to_string(c.fullWell) + " full");
    PlayUntilWellFills(gmTwoPlayer, c.fullWell);
    EXPECT_TRUE(S().GameOver[c.fullWell]);
    EXPECT_EQ(window->Wells().ResultLabel(0).text(), c.left);
    EXPECT_EQ(window->Wells().ResultLabel(1).text(), c.right);
    EXPECT_TRUE(window->Wells().ResultLabel(0).isVisible() && window->Wells().ResultLabel(1).isVisible());
    EXPECT_TRUE(quiet->events.empty()) << "no sound, no dialog";
  }
  // The next game, of either kind, starts without the last one's result. Cancelling
  // the Start dialog leaves it.
  QObject scope;
  WhenShown<TfrmStartGame>(&scope, [](TfrmStartGame* dialog) { dialog->btnCancel->click(); });
  window->Menu().Start1->trigger();
  EXPECT_TRUE(window->Wells().ResultLabel(0).isVisible() && window->Wells().ResultLabel(1).isVisible());
  WhenShown<TfrmStartGame>(&scope, [](TfrmStartGame* dialog) {
    dialog->cbGameMode->setCurrentIndex(gmSinglePlayer);
    dialog->btnStart->click();
  });
  bool shownInGame = true;
  // Ticks run only in a game: once two have passed, the new game is under way.
  const int tickBefore = S().TickCounter;
  WhenTrue(
      &scope,
      [&] {
        return !QApplication::activeModalWidget() && !S().GameOver[0] &&
               S().TickCounter > tickBefore + 2;
      },
      [&] {
        shownInGame = window->Wells().ResultLabel(0).isVisible() || window->Wells().ResultLabel(1).isVisible();
        window->Menu().Stop1->trigger();
      });
  window->Menu().Start1->trigger();
  EXPECT_FALSE(shownInGame);
}

TEST_F(EndGameTest, SoundAndMusicAreWrittenAtCloseAndReadAtStart) {
  Open();
  EXPECT_TRUE(window->Menu().Sound1->isChecked() && window->Menu().Music1->isChecked()) << "no file: both on";
  struct Case {
    bool sound, music;
  };
  for (const Case& c : {Case{false, true}, Case{true, false}, Case{false, false}}) {
    SCOPED_TRACE(std::to_string(c.sound) + std::to_string(c.music));
    if (window->Menu().Sound1->isChecked() != c.sound) window->Menu().Sound1->trigger();
    if (window->Menu().Music1->isChecked() != c.music) window->Menu().Music1->trigger();
    window->close();
    IniFile ini(folder.Settings());
    EXPECT_EQ(ini.ReadString("Settings", "Sound", "?"), c.sound ? "1" : "0");
    EXPECT_EQ(ini.ReadString("Settings", "Music", "?"), c.music ? "1" : "0");
    Open();
    EXPECT_EQ(window->Menu().Sound1->isChecked(), c.sound);
    EXPECT_EQ(window->Menu().Music1->isChecked(), c.music);
  }
}

TEST_F(EndGameTest, AFailedWriteAtCloseShowsTheErrorAndTheWindowStillCloses) {
  ASSERT_TRUE(QDir(folder.Path()).mkdir("SCORE.DAT"));
  Open();
  QString error;
  WhenShown<QMessageBox>(window.get(), [&error](QMessageBox* box) {
    error = box->text();
    box->button(QMessageBox::Ok)->click();
  });
  window->close();
  EXPECT_EQ(error, QString::fromStdString("Unable to write to " + folder.Settings() + "."));
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(window->Quitting());
}

}  // namespace
}  // namespace glintrow
