// The music player on SDL's silent dummy driver, which still runs the audio thread in real
// time, so tunes play, end and notify as they would on a sound card. Every behaviour is
// checked twice: with the tune synthesized live and with the tune played from its rendering.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "audio/audio_device.h"
#include "audio/media_player.h"
#include "audio/rendered_tune.h"
#include "support/audio_support.h"

namespace glintrow {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

enum class Playing { kLive, kRendered };

class MediaPlayerTest : public testing::TestWithParam<Playing> {
 protected:
  MediaPlayerTest() {
    player.SetOnNotify([this] {
      modeWhenNotified = player.Mode();  // the lock is free while the handler runs
      notified();
    });
  }

  void SetUp() override {
#ifndef GLINTROW_TUNES_RENDERED
    if (Rendered()) GTEST_SKIP() << "this build renders no tunes";
#endif
  }

  bool Rendered() const { return GetParam() == Playing::kRendered; }

  // A level tune of the game, long enough that it never ends during a test: played from
  // the game folder, where its rendering lies beside it, or alone in a folder of its own.
  std::string GameTune(const std::string& name) const {
    if (Rendered()) return (test::GameDir() / name).string();
    std::filesystem::copy_file(test::GameDir() / name, dir.Path() / name,
                               std::filesystem::copy_options::overwrite_existing);
    return dir.File(name);
  }
  std::string LongTune() const { return GameTune("m01.mid"); }
  // One second: four quarter notes at 240 bpm.
  std::string ShortTune() {
    std::string path = dir.File("short.mid");
    const std::vector<std::uint8_t> midi = test::ShortTune(4, 240);
    test::WriteBytes(path, midi);
    if (Rendered()) test::WriteBytes(RenderingPathFor(path), test::RenderToOgg(midi));
    return path;
  }
  // The player plays the way this test asks for.
  void ExpectPath() const { EXPECT_EQ(player.PlaysRendering(), Rendered()); }

  // What the handler touches outlives the player, which may call it until it is destroyed.
  test::NotifyCounter notified;
  std::atomic<TMPModes> modeWhenNotified{TMPModes::mpNotReady};
  test::TempDir dir;
  AudioDevice device;
  MediaPlayer player{device};
};

TEST_P(MediaPlayerTest, WithNothingOpenEveryOperationDoesNothing) {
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

TEST_P(MediaPlayerTest, OpenReportsWhatIsWrongWithTheFile) {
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
    ExpectPath();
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

TEST_P(MediaPlayerTest, ModesFollowTheOperations) {
  player.Open(LongTune());
  ExpectPath();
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

TEST_P(MediaPlayerTest, StopAndPauseKeepThePositionAndPlayGoesOnFromIt) {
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

TEST_P(MediaPlayerTest, NotifiesOnceWhenTheLastNoteHasPlayed) {
  player.Open(ShortTune());
  ExpectPath();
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

TEST_P(MediaPlayerTest, SeekToStartAndPlayLoopsTheTune) {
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
TEST_P(MediaPlayerTest, ATuneAfterTheOutputRestedPlaysToItsEnd) {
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

TEST_P(MediaPlayerTest, PlayAtTheEndEndsAtOnce) {
  player.Open(ShortTune());
  player.Play();
  ASSERT_TRUE(notified.WaitFor(1, 5s));
  player.Play();  // no rewind by itself
  EXPECT_EQ(notified.Count(), 2);
  EXPECT_EQ(player.Mode(), TMPModes::mpStopped);
}

TEST_P(MediaPlayerTest, NotifiesOnceWhenAPlayRequestIsCutShort) {
  const std::string other = GameTune("m02.mid");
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

INSTANTIATE_TEST_SUITE_P(Both, MediaPlayerTest, testing::Values(Playing::kLive, Playing::kRendered),
                         [](const auto& info) { return info.param == Playing::kLive ? "Live" : "Rendered"; });

// The music hook is the player's: once the player is gone no output may call it, whether the
// output was playing, resting or had failed to wake. A hook left behind would run in the
// next window's output and lock a mutex that no longer exists.
TEST(MediaPlayerSetup, NoHookOutlivesThePlayer) {
  for (bool rest : {false, true}) {
    SCOPED_TRACE(rest ? "resting" : "playing");
    AudioDevice device;
    ASSERT_TRUE(device.IsOpen());
    {
      MediaPlayer player(device);
      EXPECT_NE(Mix_GetMusicHookData(), nullptr);
      if (rest) device.Rest();
    }
    EXPECT_EQ(Mix_GetMusicHookData(), nullptr);
  }
}

// A tune of its own in a folder of its own: no rendering beside it.
std::string LoneTune(const test::TempDir& dir, const std::vector<std::uint8_t>& midi) {
  std::string path = dir.File("lone.mid");
  test::WriteBytes(path, midi);
  return path;
}

TEST(MediaPlayerSetup, NoSoundFontGivesAClearError) {
  test::TempDir dir;
  AudioDevice device;
  MediaPlayer player(device, dir.File("none.sf2"));
  try {
    player.Open(LoneTune(dir, test::ReadBytes(test::GameDir() / "m01.mid")));
    FAIL() << "opened without a sound font";
  } catch (const MediaPlayerError& e) {
    EXPECT_NE(std::string(e.what()).find("sound font"), std::string::npos) << e.what();
  }
  EXPECT_EQ(player.Mode(), TMPModes::mpNotReady);
}

// The font is megabytes of samples: a tune with a rendering plays without it, and it is
// loaded only for a tune that has none.
TEST(MediaPlayerSetup, ARenderedTuneNeedsNoSoundFont) {
  test::TempDir dir;
  const std::vector<std::uint8_t> midi = test::ShortTune(4, 240);
  const std::string rendered = dir.File("short.mid");
  test::WriteBytes(rendered, midi);
  test::WriteBytes(RenderingPathFor(rendered), test::RenderToOgg(midi));
  test::TempDir other;
  const std::string live = LoneTune(other, midi);

  AudioDevice device;
  MediaPlayer player(device, dir.File("none.sf2"));
  test::NotifyCounter notified;
  player.SetOnNotify([&notified] { notified(); });
  player.Preload({rendered, rendered});
  EXPECT_FALSE(player.SoundFontLoaded());
  player.Open(rendered);
  EXPECT_TRUE(player.PlaysRendering());
  EXPECT_FALSE(player.SoundFontLoaded());
  player.Play();
  EXPECT_TRUE(notified.WaitFor(1, 5s));
  EXPECT_THROW(player.Open(live), MediaPlayerError);  // this one needs the font, and there is none

  // With one tune unrendered the font is on its way at once.
  AudioDevice device2;
  MediaPlayer withFont(device2);
  withFont.Preload({rendered, live});
  EXPECT_TRUE(withFont.SoundFontLoaded());
}

// A rendering plays only beside the very bytes it was made from: a player's own tune in
// the game folder is synthesized, whatever lies beside it.
TEST(MediaPlayerSetup, ARenderingPlaysOnlyBesideItsOwnTune) {
  const std::vector<std::uint8_t> midi = test::ShortTune(4, 240);
  const std::vector<std::uint8_t> ogg = test::RenderToOgg(midi);
  std::vector<std::uint8_t> otherMidi = midi;
  otherMidi[otherMidi.size() - 5] ^= 1;  // one note a semitone away
  std::vector<std::uint8_t> half(ogg.begin(), ogg.begin() + static_cast<std::ptrdiff_t>(ogg.size() / 2));
  std::vector<std::uint8_t> noise(ogg.size());
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
  std::vector<std::uint8_t> headerOnly(ogg.begin(), ogg.begin() + 4000);
  const struct {
    const char* name;
    std::vector<std::uint8_t> midi;
    std::function<void(const std::string&)> place;  // puts something at the rendering's path
    bool rendered;
  } cases[] = {
      {"its own rendering", midi, [&](const std::string& p) { test::WriteBytes(p, ogg); }, true},
      {"no rendering", midi, [](const std::string&) {}, false},
      {"the rendering of other bytes", otherMidi, [&](const std::string& p) { test::WriteBytes(p, ogg); }, false},
      {"half a rendering", midi, [&](const std::string& p) { test::WriteBytes(p, half); }, false},
      {"its headers only", midi, [&](const std::string& p) { test::WriteBytes(p, headerOnly); }, false},
      {"noise", midi, [&](const std::string& p) { test::WriteBytes(p, noise); }, false},
      {"a folder", midi, [](const std::string& p) { std::filesystem::create_directory(p); }, false},
      {"a FIFO", midi, [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, false},
  };
  AudioDevice device;
  MediaPlayer player(device);
  for (const auto& c : cases) {
    test::TempDir dir;
    const std::string path = dir.File("m01.mid");
    test::WriteBytes(path, c.midi);
    c.place(RenderingPathFor(path));
    player.Open(path);
    EXPECT_EQ(player.PlaysRendering(), c.rendered) << c.name;
    player.Play();
    EXPECT_EQ(player.Mode(), TMPModes::mpPlaying) << c.name;
    player.Close();
  }
}

}  // namespace
}  // namespace glintrow
