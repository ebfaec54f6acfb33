// The level tune and the effects as the window drives them (SDL's dummy driver).
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <fstream>

#include "app/game_sound.h"
#include "app/main_window.h"
#include "app/paths.h"
#include "app/frm_start_game.h"
#include "audio/midi_file.h"
#include "support/app_support.h"
#include "support/game_folder.h"

namespace glintrow {
namespace {

using testing::After;
using testing::App;
using testing::WhenModal;

TEST(Tunes, LevelPicksItsTuneModuloTen) {
  const std::vector<std::pair<int, std::string>> cases = {
      {0, "m01.mid"}, {2, "m03.mid"}, {9, "m10.mid"}, {10, "m01.mid"}, {37, "m08.mid"}};
  for (const auto& [level, name] : cases) EXPECT_EQ(GameSound::TuneName(level), name) << level;
}

// A window whose files come from a folder of the test's own, holding the tunes
// given (real ones copied from the build, or short ones written here).
class SoundWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    folder_ = std::make_unique<testing::TempGameFolder>();
  }
  void TearDown() override {
    window_.reset();
    folder_.reset();
  }

  QString File(const char* name) const { return folder_->Path() + QLatin1Char('/') + name; }
  void RemoveTunes() {
    for (int i = 1; i <= 10; ++i) QFile::remove(File(QString::asprintf("m%02d.mid", i).toLatin1()));
  }
  // A tune of one short note, a fraction of a second long.
  void WriteShortTune(const char* name) {
    MidiTrackWriter track;
    track.Tempo(0, 500000);
    track.Note(0, 96, 0, 72, 100);  // an eighth at 120 bpm: 0.25 s
    track.EndOfTrack(96);
    const auto bytes = EncodeMidiFile(192, {track});
    QFile::remove(File(name));
    std::ofstream out(File(name).toStdString(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  TfrmMain& Window() {
    if (!window_) window_ = std::make_unique<TfrmMain>();
    return *window_;
  }
  MediaPlayer& Player() { return Window().Sound().MediaPlayer1(); }
  static void Spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }

  // The game's files (tunes, pictures) in a folder of the test's own.
  std::unique_ptr<testing::TempGameFolder> folder_;
  std::unique_ptr<TfrmMain> window_;
};

TEST_F(SoundWindowTest, GameStartPlaysPlayerZerosTuneAndTheCommandsActOnIt) {
  TfrmMain& window = Window();
  GameState& s = window.State();
  Rules rules(s, window.GameHost());
  s.GameMode = gmTwoPlayer;
  // A game started at level 3 opens m03.mid; player 1's level never touches it.
  rules.SetLevel(0, 2);
  EXPECT_TRUE(QString::fromStdString(Player().FileName()).endsWith("m03.mid"));
  EXPECT_EQ(Player().Mode(), TMPModes::mpPlaying);
  rules.SetLevel(1, 5);
  EXPECT_TRUE(QString::fromStdString(Player().FileName()).endsWith("m03.mid"));

  // Music off pauses, on resumes the same tune.
  window.Menu().Music1->trigger();
  EXPECT_FALSE(window.Menu().Music1->isChecked());
  EXPECT_EQ(Player().Mode(), TMPModes::mpPaused);
  window.Menu().Music1->trigger();
  EXPECT_EQ(Player().Mode(), TMPModes::mpPlaying);
  EXPECT_TRUE(QString::fromStdString(Player().FileName()).endsWith("m03.mid"));

  // Pause stops the tune and it stays silent while paused; lifting the pause plays on.
  window.Menu().Pause1->trigger();
  EXPECT_TRUE(window.Menu().Pause1->isChecked());
  EXPECT_EQ(Player().Mode(), TMPModes::mpStopped);
  Spin(100);  // the stop's own report arrives and must not restart the tune
  EXPECT_EQ(Player().Mode(), TMPModes::mpStopped);
  window.Menu().Pause1->trigger();
  EXPECT_EQ(Player().Mode(), TMPModes::mpPlaying);

  // Stop ends the game: the tune stops and is not started again.
  window.Menu().Stop1->trigger();
  Spin(100);
  EXPECT_EQ(Player().Mode(), TMPModes::mpStopped);
}

TEST_F(SoundWindowTest, TheTuneLoopsAtItsEndButNotAfterTheGameIsOver) {
  WriteShortTune("m01.mid");
  TfrmMain& window = Window();
  Rules(window.State(), window.GameHost()).SetLevel(0, 0);
  ASSERT_EQ(Player().Mode(), TMPModes::mpPlaying);
  Spin(900);  // several times the tune's length
  EXPECT_EQ(Player().Mode(), TMPModes::mpPlaying) << "the tune started again at its end";

  window.State().GameOver[0] = true;
  Spin(900);
  EXPECT_EQ(Player().Mode(), TMPModes::mpStopped) << "no restart once a game is over";
}

TEST_F(SoundWindowTest, AMissingTuneShowsTheDeviceTextAndMusicKeepsItsNewState) {
  RemoveTunes();
  TfrmMain& window = Window();
  window.Menu().Music1->setChecked(false);
  QString shown;
  WhenModal(&window, [&](QWidget* dialog) {
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
      shown = box->text();
      box->accept();
    }
  });
  window.Menu().Music1->trigger();  // turned on: opens the tune of level 0, which is missing
  EXPECT_TRUE(window.Menu().Music1->isChecked());
  EXPECT_TRUE(shown.contains(QStringLiteral("m01.mid"))) << shown.toStdString();
  EXPECT_EQ(Player().Mode(), TMPModes::mpNotReady);
}

// With Music on, a missing m01.mid refused every Start and left the panels half set
// (left Level 1, right Level 0); a missing later tune ended a running game at its
// level-up. Now the box comes once and the game goes on without the tune.
TEST_F(SoundWindowTest, AMissingTuneIsReportedOnceAndTheGameGoesOn) {
  RemoveTunes();
  TfrmMain& window = Window();
  window.show();
  ASSERT_TRUE(window.Menu().Music1->isChecked());
  // Starts every game asked for and counts the error boxes, all along.
  int boxes = 0;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* start = dynamic_cast<TfrmStartGame*>(modal); start && start->isVisible()) {
      start->btnStart->click();
    } else if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->isVisible()) {
      ++boxes;
      box->accept();
    }
  });
  answer.start(10);

  // Once the game runs with no box up: a level-up to a tune that is missing as well,
  // then, once that box is answered, Stop.
  int stage = 0;
  bool running = false;
  QString leftAfterLevelUp;
  QTimer steps;
  QObject::connect(&steps, &QTimer::timeout, [&] {
    if (QApplication::activeModalWidget() || window.State().GameOver[0]) return;
    running = true;
    if (stage++ == 0) {
      Rules(window.State(), window.GameHost()).SetLevel(0, 1);
      leftAfterLevelUp = window.Wells().LevelLabel(0).text();
    } else {
      window.Menu().Stop1->trigger();
    }
  });
  steps.start(50);
  window.Menu().Start1->trigger();
  EXPECT_TRUE(running) << "the game ran on after the box";
  EXPECT_EQ(boxes, 2) << "one box for m01.mid at the start, one for m02.mid at the level-up";
  EXPECT_EQ(leftAfterLevelUp, QStringLiteral("2"));
  EXPECT_EQ(window.Wells().LevelLabel(1).text(), QStringLiteral("1")) << "both panels were set";

  // A second game meets the same missing tunes without another box.
  stage = 1;
  running = false;
  window.Menu().Start1->trigger();
  EXPECT_TRUE(running);
  EXPECT_EQ(boxes, 2);
  EXPECT_EQ(window.Wells().LevelLabel(1).text(), QStringLiteral("1"));
}

// The window opens no sound output of its own accord (the first sight would wait for a
// sound system that fails first); the first effect opens it and is heard.
TEST_F(SoundWindowTest, TheOutputOpensWithTheFirstSound) {
  TfrmMain& window = Window();
  Spin(0);
  EXPECT_FALSE(window.Sound().IsOpen());
  window.Sound().PlaySoundEffect("DROP.WAV");
  EXPECT_TRUE(window.Sound().IsOpen());
  EXPECT_TRUE(window.Sound().Effects().IsPlaying());
}

// At the menu nothing sounds, so the output rests and the sound thread stops waking;
// the next effect opens it again and is heard.
TEST_F(SoundWindowTest, TheOutputRestsWhileSilentAndTheNextEffectWakesIt) {
  TfrmMain& window = Window();
  Spin(0);
  bool rested = false;
  QEventLoop loop;
  testing::WhenTrue(&window, [&] { return window.Sound().Device().IsResting(); },
                    [&] {
                      rested = window.Sound().Device().IsResting();
                      window.Sound().PlaySoundEffect("DROP.WAV");
                      loop.quit();
                    });
  loop.exec();
  ASSERT_TRUE(rested);
  EXPECT_FALSE(window.Sound().Device().IsResting());
  EXPECT_TRUE(window.Sound().Effects().IsPlaying());
}

TEST_F(SoundWindowTest, SoundOffKeepsEveryEffectSilent) {
  TfrmMain& window = Window();
  window.Menu().Sound1->trigger();
  ASSERT_FALSE(window.Menu().Sound1->isChecked());
  window.State().Board[0](3, 17) = {gkDiamond, 0, 0, false, false, false};
  window.State().Board[0](3, 16) = {gkBlock, 0, 0, false, false, false};
  Rules rules(window.State(), window.GameHost());
  rules.ResolveMatches(0);  // would play the diamond's sound
  rules.SetLevel(1, 4);     // would play the level fanfare
  EXPECT_FALSE(window.Sound().Effects().IsPlaying());
}

}  // namespace
}  // namespace glintrow
