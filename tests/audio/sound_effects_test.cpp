// Effects and the sound output, on SDL's dummy driver and with no driver at all.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "audio/audio_device.h"
#include "audio/media_player.h"
#include "audio/sound_effects.h"
#include "support/audio_support.h"

namespace glintrow {
namespace {

using namespace std::chrono_literals;

std::string GameFile(const char* name) { return (test::GameDir() / name).string(); }

// Sets SDL_AUDIODRIVER for one test and puts the old value back.
class DriverVariable {
 public:
  // Declare this before the AudioDevice it is meant for: the device then opens under the new
  // value, and, as locals are destroyed in reverse order, it is gone before the old value returns.
  explicit DriverVariable(const char* value) {
    // The text is copied because the pointer from getenv may no longer be valid once setenv has
    // replaced the value.
    if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old;
    setenv("SDL_AUDIODRIVER", value, 1);
  }
  ~DriverVariable() {
    // An empty optional means the variable was not set at all, so it is removed again rather than
    // left behind with a value.
    if (old_) {
      setenv("SDL_AUDIODRIVER", old_->c_str(), 1);
    } else {
      unsetenv("SDL_AUDIODRIVER");
    }
  }

 private:
  std::optional<std::string> old_;
};

TEST(SoundEffects, PlaysAFileAndKeepsItDecoded) {
  AudioDevice device;
  SoundEffects effects(device);
  effects.PlaySoundEffect(GameFile("DROP.WAV"));
  EXPECT_TRUE(effects.IsPlaying());
  EXPECT_FALSE(effects.LastWasStandIn());
  effects.PlaySoundEffect(GameFile("DROP.WAV"));
  effects.PlaySoundEffect(GameFile("DIAMOND.WAV"));
  // Three plays of two different files: the second DROP.WAV adds no entry.
  EXPECT_EQ(effects.CachedCount(), 2u);
}

TEST(SoundEffects, MissingOrBrokenFilePlaysTheStandIn) {
  test::TempDir dir;
  // Seven bytes, so the file starts like a WAV but ends before even the 12-byte RIFF header is
  // complete.
  test::WriteBytes(dir.Path() / "BROKEN.WAV", {'R', 'I', 'F', 'F', 1, 2, 3});
  AudioDevice device;
  SoundEffects effects(device);
  for (const char* name : {"MISSING.WAV", "BROKEN.WAV"}) {
    EXPECT_NO_THROW(effects.PlaySoundEffect(dir.File(name)));
    EXPECT_TRUE(effects.LastWasStandIn()) << name;
    EXPECT_TRUE(effects.IsPlaying()) << name;
  }
  // Neither failure leaves an entry behind, which is what lets the same path load below once a
  // real file is there.
  EXPECT_EQ(effects.CachedCount(), 0u);
  // A file that turns up later is played then.
  test::WriteBytes(dir.Path() / "MISSING.WAV", test::ReadBytes(test::GameDir() / "DROP.WAV"));
  effects.PlaySoundEffect(dir.File("MISSING.WAV"));
  EXPECT_FALSE(effects.LastWasStandIn());
}

// SDL's own file reading blocked for good on a FIFO named like an effect.
TEST(SoundEffects, AFifoPlaysTheStandInAtOnce) {
  // In this style the child starts the test program afresh and runs this test from its top, so the
  // lines before EXPECT_EXIT run in both processes.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  test::TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("DROP.WAV").c_str(), 0600), 0);
  // A hang ends by the alarm's signal, which is not an exit with code 0, so it fails the test just
  // as a wrong status does.
  EXPECT_EXIT(
      {
        ::alarm(60);
        AudioDevice device;
        SoundEffects effects(device);
        effects.PlaySoundEffect(dir.File("DROP.WAV"));
        std::exit(effects.LastWasStandIn() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(SoundEffects, ANewEffectCutsOffTheOneStillPlaying) {
  AudioDevice device;
  SoundEffects effects(device);
  effects.PlaySoundEffect(GameFile("CLAP.WAV"));  // nearly two seconds
  effects.PlaySoundEffect(GameFile("DROP.WAV"));  // a quarter of a second
  // The wait lies between the two lengths: after 900 ms DROP.WAV has ended, while CLAP.WAV would
  // still sound had it not been cut off.
  std::this_thread::sleep_for(900ms);
  EXPECT_FALSE(effects.IsPlaying());
}

TEST(AudioDevice, RestsUntilTheNextEffectWithEverythingStillLoaded) {
  AudioDevice device;
  SoundEffects effects(device);
  effects.PlaySoundEffect(GameFile("CLAP.WAV"));
  device.Rest();
  EXPECT_TRUE(device.IsResting());
  EXPECT_FALSE(effects.IsPlaying());
  effects.PlaySoundEffect(GameFile("CLAP.WAV"));  // the decoded copy, played again
  EXPECT_FALSE(device.IsResting());
  EXPECT_TRUE(effects.IsPlaying());
  // Still one entry after two plays, so resting did not drop the decoded effect.
  EXPECT_EQ(effects.CachedCount(), 1u);
  device.Rest();  // and destroyed while resting
}

// SDL's disk driver records what would sound; waking would start its file again.
TEST(AudioDevice, ARecordingNeverRests) {
  DriverVariable driver("disk");
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  {
    AudioDevice device;
    // On another driver resting could be allowed, and the check below would then say nothing about
    // recordings.
    ASSERT_EQ(device.DriverName(), "disk");
    device.Rest();
    EXPECT_FALSE(device.IsResting());
  }
  unsetenv("SDL_DISKAUDIOFILE");
}

TEST(AudioDevice, FallsBackOnTheSilentDriverWhenTheDefaultOneFails) {
  DriverVariable driver("no-such-driver");
  AudioDevice device;
  EXPECT_TRUE(device.IsOpen());
  // Open and silent at once: the fallback counts as a working output, and effects play on it as
  // usual.
  EXPECT_TRUE(device.IsSilent());
  EXPECT_EQ(device.DriverName(), "dummy");
  EXPECT_FALSE(device.FallbackReason().empty());
  EXPECT_EQ(device.SampleRate(), 44100);
  SoundEffects effects(device);
  effects.PlaySoundEffect(GameFile("NLEVEL.WAV"));
  EXPECT_TRUE(effects.IsPlaying());
}

TEST(AudioDevice, WithNoOutputAtAllNothingBreaks) {
  DriverVariable driver("no-such-driver");
  // The argument names the driver to fall back on, so here both attempts fail.
  AudioDevice device("no-such-fallback");
  EXPECT_FALSE(device.IsOpen());
  EXPECT_FALSE(device.OpenError().empty());

  SoundEffects effects(device);
  // Without an output an effect is dropped quietly, whereas opening a tune below throws.
  EXPECT_NO_THROW(effects.PlaySoundEffect(GameFile("DROP.WAV")));
  EXPECT_FALSE(effects.IsPlaying());

  MediaPlayer player(device);
  try {
    player.Open(GameFile("m01.mid"));
    FAIL() << "opened a tune with no audio output";
  } catch (const MediaPlayerError& e) {
    EXPECT_NE(std::string(e.what()).find("no audio output"), std::string::npos) << e.what();
  }
  // The failed Open left no tune, so these calls must neither throw nor change the mode.
  player.Play();
  player.Stop();
  player.Close();
  EXPECT_EQ(player.Mode(), TMPModes::mpNotReady);
}

}  // namespace
}  // namespace glintrow
