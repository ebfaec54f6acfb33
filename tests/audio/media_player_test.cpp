// The music player on SDL's silent dummy driver, which still runs the audio thread in real
// time, so tunes play, end and notify as they would on a sound card.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "audio/audio_device.h"
#include "audio/media_player.h"
#include "support/audio_support.h"

namespace glintrow {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class MediaPlayerTest : public testing::Test {
 protected:
  MediaPlayerTest() {
    player.SetOnNotify([this] {
      modeWhenNotified = player.Mode();  // the lock is free while the handler runs
      notified();
    });
  }

  // A tune long enough that it never ends during a test.
  std::string LongTune() const { return (test::GameDir() / "m01.mid").string(); }
  // One second: four quarter notes at 240 bpm.
  std::string ShortTune() {
    std::string path = dir.File("short.mid");
    test::WriteBytes(path, test::ShortTune(4, 240));
    return path;
  }

  // What the handler touches outlives the player, which may call it until it is destroyed.
  test::NotifyCounter notified;
  std::atomic<TMPModes> modeWhenNotified{TMPModes::mpNotReady};
  test::TempDir dir;
  AudioDevice device;
  MediaPlayer player{device};
};

TEST_F(MediaPlayerTest, WithNothingOpenEveryOperationDoesNothing) {
  EXPECT_EQ(player.Mode(), TMPModes::mpNotReady);
  for (auto op : {&MediaPlayer::Play, &MediaPlayer::Stop, &MediaPlayer::Pause, &MediaPlayer::PauseToggle,
                  &MediaPlayer::Resume, &MediaPlayer::SeekToStart, &MediaPlayer::Close}) {
    (player.*op)();
    EXPECT_EQ(player.Mode(), TMPModes::mpNotReady);
  }
  EXPECT_EQ(player.Position(), 0);
  EXPECT_EQ(player.Length(), 0);
  EXPECT_EQ(player.FileName(), "");
  EXPECT_EQ(notified.Count(), 0);
}

TEST_F(MediaPlayerTest, OpenReportsWhatIsWrongWithTheFile) {
  std::filesystem::create_directory(dir.Path() / "folder.mid");
  test::WriteBytes(dir.Path() / "text.mid", {'n', 'o', 't', ' ', 'm', 'u', 's', 'i', 'c', '\n'});
  const std::vector<std::uint8_t> whole = test::ShortTune(4, 240);
  test::WriteBytes(dir.Path() / "cut.mid", {whole.begin(), whole.end() - 10});
  test::WriteBytes(dir.Path() / "empty.mid", test::ShortTune(0, 240));
  const struct {
    std::string file;
    std::string says;
  } cases[] = {{"missing.mid", "does not exist"},
               {"folder.mid", "cannot be read"},
               {"text.mid", "not a standard MIDI file"},
               {"cut.mid", "not a standard MIDI file"},
               {"empty.mid", "holds no music"}};
  for (const auto& c : cases) {
    player.Open(LongTune());
    try {
      player.Open(dir.File(c.file));
      ADD_FAILURE() << c.file << " opened";
    } catch (const std::runtime_error& e) {
      std::string text = e.what();
      EXPECT_NE(text.find(dir.File(c.file)), std::string::npos) << text;
      EXPECT_NE(text.find(c.says), std::string::npos) << text;
    }
    // The tune that was open was closed first, as a new Open always does.
    EXPECT_EQ(player.Mode(), TMPModes::mpNotReady) << c.file;
    EXPECT_EQ(player.FileName(), "");
  }
}

// A FIFO in a tune's place used to block Open for good, and a huge tune file was read
// and parsed whole. Each case runs in a child that an alarm ends if it hangs.
TEST(MediaPlayerFiles, FifosAndHugeFilesAreRefusedAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  test::TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("m01.mid").c_str(), 0600), 0);
  std::vector<std::uint8_t> huge = test::ShortTune(4, 240);
  huge.resize(MaxTuneFileBytes + 1);  // a valid tune, then padding no player needs
  test::WriteBytes(dir.Path() / "huge.mid", huge);
  const struct {
    const char* file;
    const char* says;
  } cases[] = {{"m01.mid", "cannot be read"}, {"huge.mid", "larger than a tune can be"}};
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          ::alarm(60);
          AudioDevice device;
          MediaPlayer player{device};
          int status = 1;
          try {
            player.Open(dir.File(c.file));
          } catch (const MediaPlayerError& e) {
            const std::string text = e.what();
            status = text.find(dir.File(c.file)) != std::string::npos &&
                             text.find(c.says) != std::string::npos
                         ? 0
                         : 2;
          }
          std::exit(status);
        },
        ::testing::ExitedWithCode(0), "")
        << c.file;
  }
}

TEST_F(MediaPlayerTest, ModesFollowTheOperations) {
  player.Open(LongTune());
  EXPECT_EQ(player.FileName(), LongTune());
  EXPECT_GT(player.Length(), 45000);
  const struct {
    void (MediaPlayer::*op)();
    TMPModes mode;
  } steps[] = {
      {&MediaPlayer::Play, TMPModes::mpPlaying},      {&MediaPlayer::Pause, TMPModes::mpPaused},
      {&MediaPlayer::Pause, TMPModes::mpPaused},      {&MediaPlayer::PauseToggle, TMPModes::mpPlaying},
      {&MediaPlayer::PauseToggle, TMPModes::mpPaused}, {&MediaPlayer::Resume, TMPModes::mpPlaying},
      {&MediaPlayer::Resume, TMPModes::mpPlaying},    {&MediaPlayer::Stop, TMPModes::mpStopped},
      {&MediaPlayer::Pause, TMPModes::mpStopped},     {&MediaPlayer::PauseToggle, TMPModes::mpStopped},
      {&MediaPlayer::Resume, TMPModes::mpPlaying},  // nothing to resume: plays
      {&MediaPlayer::SeekToStart, TMPModes::mpStopped}, {&MediaPlayer::Play, TMPModes::mpPlaying},
      {&MediaPlayer::Close, TMPModes::mpNotReady},
  };
  int i = 0;
  for (const auto& step : steps) {
    (player.*step.op)();
    EXPECT_EQ(player.Mode(), step.mode) << "step " << i;
    ++i;
  }
}

TEST_F(MediaPlayerTest, StopAndPauseKeepThePositionAndPlayGoesOnFromIt) {
  player.Open(LongTune());
  for (auto hold : {&MediaPlayer::Stop, &MediaPlayer::Pause}) {
    player.Play();
    std::this_thread::sleep_for(400ms);
    (player.*hold)();
    int held = player.Position();
    EXPECT_GT(held, 150);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(player.Position(), held);
    hold == &MediaPlayer::Stop ? player.Play() : player.Resume();
    std::this_thread::sleep_for(300ms);
    EXPECT_GT(player.Position(), held + 100);
    EXPECT_LT(player.Position(), held + 2000) << "went on from somewhere else";
  }
  player.SeekToStart();
  EXPECT_EQ(player.Position(), 0);
}

TEST_F(MediaPlayerTest, NotifiesOnceWhenTheLastNoteHasPlayed) {
  player.Open(ShortTune());
  ASSERT_EQ(player.Length(), 1000);
  auto start = Clock::now();
  player.Play();
  ASSERT_TRUE(notified.WaitFor(1, 5s));
  double after = std::chrono::duration<double>(notified.LastAt() - start).count();
  // The last note rings on for three more seconds: the end must come with the bar line, not
  // with the silence (the bound leaves room for a busy machine).
  EXPECT_GE(after, 0.9);
  EXPECT_LT(after, 2.2);
  EXPECT_EQ(modeWhenNotified.load(), TMPModes::mpStopped);
  EXPECT_EQ(player.Mode(), TMPModes::mpStopped);
  EXPECT_EQ(player.Position(), player.Length());
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(notified.Count(), 1);
}

TEST_F(MediaPlayerTest, SeekToStartAndPlayLoopsTheTune) {
  player.Open(ShortTune());
  player.Play();
  ASSERT_TRUE(notified.WaitFor(1, 5s));
  player.SeekToStart();  // the request has already ended: no second notification
  EXPECT_EQ(notified.Count(), 1);
  player.Play();
  EXPECT_EQ(player.Mode(), TMPModes::mpPlaying);
  ASSERT_TRUE(notified.WaitFor(2, 5s));
  EXPECT_EQ(player.Mode(), TMPModes::mpStopped);
}

// The output rests while the game is silent; what plays next wakes it, and the tune then
// plays to its end as always (its end is found by the hook, so the hook is back too).
TEST_F(MediaPlayerTest, ATuneAfterTheOutputRestedPlaysToItsEnd) {
  player.Open(ShortTune());
  EXPECT_TRUE(player.IsSilent());
  device.Rest();
  ASSERT_TRUE(device.IsResting());
  player.Play();
  EXPECT_FALSE(device.IsResting());
  EXPECT_FALSE(player.IsSilent());
  ASSERT_TRUE(notified.WaitFor(1, 5s));
  EXPECT_EQ(player.Mode(), TMPModes::mpStopped);

  // Resting between the opening and the playing of a tune, and twice over.
  player.Open(ShortTune());
  device.Rest();
  device.Rest();
  player.Resume();  // stopped: plays
  ASSERT_TRUE(notified.WaitFor(2, 5s));
}

TEST_F(MediaPlayerTest, PlayAtTheEndEndsAtOnce) {
  player.Open(ShortTune());
  player.Play();
  ASSERT_TRUE(notified.WaitFor(1, 5s));
  player.Play();  // no rewind by itself
  EXPECT_EQ(notified.Count(), 2);
  EXPECT_EQ(player.Mode(), TMPModes::mpStopped);
}

TEST_F(MediaPlayerTest, NotifiesOnceWhenAPlayRequestIsCutShort) {
  const std::string other = (test::GameDir() / "m02.mid").string();
  const struct {
    const char* name;
    std::function<void(MediaPlayer&)> act;
    int notifications;
    TMPModes mode;
  } cases[] = {
      {"stop", [](MediaPlayer& p) { p.Stop(); }, 1, TMPModes::mpStopped},
      {"seek", [](MediaPlayer& p) { p.SeekToStart(); }, 1, TMPModes::mpStopped},
      {"close", [](MediaPlayer& p) { p.Close(); }, 1, TMPModes::mpNotReady},
      {"open another", [&other](MediaPlayer& p) { p.Open(other); }, 1, TMPModes::mpStopped},
      {"play again", [](MediaPlayer& p) { p.Play(); }, 1, TMPModes::mpPlaying},
      {"pause", [](MediaPlayer& p) { p.Pause(); }, 0, TMPModes::mpPaused},
      {"pause, resume", [](MediaPlayer& p) { p.Pause(); p.Resume(); }, 0, TMPModes::mpPlaying},
      {"pause, stop", [](MediaPlayer& p) { p.Pause(); p.Stop(); }, 1, TMPModes::mpStopped},
      {"stop, stop", [](MediaPlayer& p) { p.Stop(); p.Stop(); }, 1, TMPModes::mpStopped},
      {"pause, seek", [](MediaPlayer& p) { p.Pause(); p.SeekToStart(); }, 1, TMPModes::mpStopped},
  };
  for (const auto& c : cases) {
    player.Open(LongTune());
    player.Play();
    std::this_thread::sleep_for(50ms);
    int before = notified.Count();
    c.act(player);
    // The notification of a request that an operation cut short comes with the operation.
    EXPECT_EQ(notified.Count() - before, c.notifications) << c.name;
    EXPECT_EQ(player.Mode(), c.mode) << c.name;
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(notified.Count() - before, c.notifications) << c.name << ", later";
    player.Close();
  }
}

TEST(MediaPlayerSetup, NoSoundFontGivesAClearError) {
  test::TempDir dir;
  AudioDevice device;
  MediaPlayer player(device, dir.File("none.sf2"));
  try {
    player.Open((test::GameDir() / "m01.mid").string());
    FAIL() << "opened without a sound font";
  } catch (const MediaPlayerError& e) {
    EXPECT_NE(std::string(e.what()).find("sound font"), std::string::npos) << e.what();
  }
  EXPECT_EQ(player.Mode(), TMPModes::mpNotReady);
}

}  // namespace
}  // namespace glintrow
