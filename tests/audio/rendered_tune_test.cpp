// Renderings of tunes: the digest that ties one to its MIDI file, and playing one the way
// the synth plays the tune, above all across the loop, where the next pass starts over the
// ringing tail of the last.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/audio_device.h"
#include "audio/media_player.h"
#include "audio/midi_file.h"
#include "audio/music_synth.h"
#include "audio/rendered_tune.h"
#include "audio/sha256.h"
#include "audio/tune_renderer.h"
#include "support/audio_support.h"

namespace glintrow {
namespace {

TEST(Sha256, MatchesTheStandardsExamples) {
  const std::string million(1000000, 'a');
  const struct {
    std::string text;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits the block, a second one is needed.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {million, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.text.data());
    EXPECT_EQ(Sha256Hex({bytes, c.text.size()}), c.digest) << c.text.size() << " bytes";
  }
}

constexpr int kRate = OutputSampleRate;
constexpr int kBuffer = 1024;  // frames, as the audio output asks for them

// The tune two passes in a row through the synth, as the live player loops it when the
// game takes the end up at once: the end, every note released, a new player from the
// start, and the synth ringing on throughout.
std::vector<float> LiveTwoPasses(const std::vector<std::uint8_t>& midi, std::int64_t loopFrames,
                                 std::int64_t frames) {
  MusicSynth music = LoadMusicSynth(DefaultSoundFontPath(), kRate);
  EXPECT_NE(music.synth, nullptr) << music.error;
  std::vector<float> out(2 * static_cast<std::size_t>(frames));
  std::int64_t done = 0;
  for (std::int64_t pass = 0; pass < 2; ++pass) {
    fluid_player_t* player = NewTunePlayer(music.synth, midi);
    fluid_player_play(player);
    const std::int64_t end = pass == 0 ? loopFrames : frames;
    while (done < end) {
      const int n = static_cast<int>(std::min<std::int64_t>(kBuffer, end - done));
      float* at = out.data() + 2 * done;
      fluid_synth_write_float(music.synth, n, at, 0, 2, at, 1, 2);
      done += n;
    }
    fluid_player_stop(player);
    delete_fluid_player(player);
    fluid_synth_all_notes_off(music.synth, -1);
  }
  music.Free();
  return out;
}

// Mixes `frames` frames of the rendering in buffers of the output's size; `afterEnd` runs
// `latency` buffers after the end was reported, as the game's loop comes a little later.
struct Played {
  std::vector<float> out;
  std::int64_t endAt = -1;  // the buffer start at which the end was reported
};
template <typename AfterEnd>
Played Play(RenderedTune& tune, std::int64_t frames, int latency, AfterEnd afterEnd) {
  Played p;
  p.out.assign(2 * static_cast<std::size_t>(frames), 0.0f);
  int sinceEnd = -1;
  for (std::int64_t at = 0; at < frames; at += kBuffer) {
    if (sinceEnd >= 0 && sinceEnd++ == latency) afterEnd();
    const int n = static_cast<int>(std::min<std::int64_t>(kBuffer, frames - at));
    if (tune.Mix(p.out.data() + 2 * at, n) && p.endAt < 0) {
      p.endAt = at;
      sinceEnd = 0;
    }
  }
  return p;
}

double Energy(const std::vector<float>& x, std::int64_t from, std::int64_t to) {
  double sum = 0.0;
  for (std::int64_t i = 2 * from; i < 2 * to; ++i) sum += static_cast<double>(x[i]) * x[i];
  return sum;
}

// Signal to error, in dB, of `got` against `want` over frames [from, to).
double SignalToError(const std::vector<float>& want, const std::vector<float>& got, std::int64_t from,
                     std::int64_t to) {
  double error = 0.0;
  for (std::int64_t i = 2 * from; i < 2 * to; ++i) error += (want[i] - got[i]) * (want[i] - got[i]);
  return 10.0 * std::log10(Energy(want, from, to) / std::max(error, 1e-20));
}

// The largest step from one sample to the next in frames [from, to).
float LargestStep(const std::vector<float>& x, std::int64_t from, std::int64_t to) {
  float largest = 0.0f;
  for (std::int64_t i = std::max<std::int64_t>(from, 1); i < to; ++i)
    for (int c = 0; c < 2; ++c) largest = std::max(largest, std::abs(x[2 * i + c] - x[2 * (i - 1) + c]));
  return largest;
}

// Four beats of vibraphone ending on a crash cymbal, which rings for seconds after the
// last bar: the next pass starts well inside the tail of the last. The synth starts a
// tune's player on a block of 64 frames; 1.28 s is a whole number of them, so the synth
// looping at once starts its next pass on the very frame the rendering does.
std::vector<std::uint8_t> RingingTune() {
  MidiTrackWriter track;
  track.Tempo(0, 320000);
  track.ProgramChange(0, 0, 11);
  for (int i = 0; i < 4; ++i) track.Note(i * 480, 480, 0, 72 + 2 * i, 100);
  track.Note(3 * 480, 480, 9, 49, 110);
  track.EndOfTrack(4 * 480);
  return EncodeMidiFile(480, {track});
}

class RenderedTuneTest : public testing::Test {
 protected:
  const std::vector<std::uint8_t> midi = RingingTune();
  TuneRendering rendering = *ReadRendering(test::RenderToOgg(midi), Sha256Hex(midi), kRate);
  const std::int64_t loop = rendering.loopFrames;
};

TEST_F(RenderedTuneTest, RecordsTheLoopAndTheTail) {
  EXPECT_EQ(loop, kRate * 128 / 100);
  EXPECT_GT(rendering.totalFrames, loop + kRate) << "the cymbal rings for seconds";
  EXPECT_FALSE(ReadRendering(test::RenderToOgg(midi), Sha256Hex(test::ShortTune(5, 240)), kRate))
      << "made from other bytes";
  EXPECT_FALSE(ReadRendering(test::RenderToOgg(midi), Sha256Hex(midi), 48000)) << "at another rate";
}

// The game hears the end and, a few buffers later, seeks to the start and plays: the
// next pass must have started on the frame after the end, over the ringing tail, the
// same as the synth sounds when it loops at once.
TEST_F(RenderedTuneTest, LoopsWithoutASeamWhenTheGameTakesTheEndUp) {
  const std::int64_t frames = 2 * loop + kRate / 2;
  const std::vector<float> live = LiveTwoPasses(midi, loop, frames);
  for (int latency : {0, 1, 5}) {
    RenderedTune tune(rendering);
    tune.Play();
    Played p = Play(tune, frames, latency, [&] {
      EXPECT_EQ(tune.Position(), loop);
      tune.Rewind();
      EXPECT_EQ(tune.Position(), 0);
      tune.Play();
    });
    ASSERT_EQ(p.endAt, loop / kBuffer * kBuffer) << "the end comes in the buffer that holds it";
    // Compressed, the sound is not the same to the sample, but close (a cymbal's noise
    // least: about 14 dB). A missing tail, a gap, or a pass started even a block of 64
    // frames early or late all come out near 0 dB.
    const double first = SignalToError(live, p.out, 0, loop);
    const double seam = SignalToError(live, p.out, loop - kRate / 10, loop + kRate / 2);
    const double second = SignalToError(live, p.out, loop, 2 * loop);
    EXPECT_GT(first, 10.0) << "latency " << latency;
    EXPECT_GT(seam, 10.0) << "latency " << latency;
    EXPECT_GT(second, 10.0) << "latency " << latency;
    // No click: around the loop point no step between samples is larger than the synth's own.
    const float liveStep = LargestStep(live, loop - kRate / 200, loop + kRate / 200);
    EXPECT_LE(LargestStep(p.out, loop - kRate / 200, loop + kRate / 200), 1.25f * liveStep + 0.002f)
        << "latency " << latency;
    std::printf("latency %d buffers: signal to error %.1f dB (first pass), %.1f dB (around the loop), "
                "%.1f dB (second pass)\n", latency, first, seam, second);
  }
}

// A run past the end that nobody takes up fades out; the tail rings to its end.
TEST_F(RenderedTuneTest, AnEndNobodyTakesUpFadesOut) {
  RenderedTune tune(rendering);
  tune.Play();
  const std::int64_t frames = rendering.totalFrames + kRate;
  Played p = Play(tune, frames, 0, [] {});
  ASSERT_GE(p.endAt, 0);
  EXPECT_FALSE(tune.Playing());
  EXPECT_EQ(tune.Position(), loop);
  EXPECT_TRUE(tune.Silent());
  // After the fade only the tail of the pass sounds, as the synth rings with nothing new.
  MusicSynth music = LoadMusicSynth(DefaultSoundFontPath(), kRate);
  ASSERT_NE(music.synth, nullptr) << music.error;
  TuneAudio once = RenderTune(music.synth, midi, kRate, 6.0);
  music.Free();
  std::vector<float> ringing = once.samples;
  ringing.resize(p.out.size(), 0.0f);
  const auto faded = static_cast<std::int64_t>(
      loop + (RenderedTune::kOverrunSeconds + RenderedTune::kFadeSeconds) * kRate + kBuffer);
  ASSERT_LT(faded + kRate / 4, rendering.totalFrames);
  EXPECT_LT(SignalToError(ringing, p.out, loop, loop + kRate / 2), 3.0) << "the next pass never began";
  EXPECT_GT(SignalToError(ringing, p.out, faded, rendering.totalFrames), 10.0) << "it never faded";
  EXPECT_EQ(Energy(p.out, rendering.totalFrames, frames), 0.0);
  // Going back to the start then plays the tune again from its start.
  tune.Rewind();
  tune.Play();
  EXPECT_EQ(tune.Position(), 0);
}

// Stopping fades what sounds within a quarter second, and playing on starts where it stopped.
TEST_F(RenderedTuneTest, HaltFadesOutAndPlayGoesOnFromThere) {
  const std::int64_t frames = loop / 2 + kRate / 2;
  RenderedTune whole(rendering);
  whole.Play();
  const Played reference = Play(whole, loop, 0, [] {});

  RenderedTune tune(rendering);
  tune.Play();
  std::vector<float> out(2 * static_cast<std::size_t>(frames), 0.0f);
  tune.Mix(out.data(), static_cast<int>(loop / 2));
  tune.Halt();
  EXPECT_EQ(tune.Position(), loop / 2);
  EXPECT_FALSE(tune.Silent());
  tune.Mix(out.data() + 2 * (loop / 2), static_cast<int>(frames - loop / 2));
  EXPECT_TRUE(tune.Silent());
  const std::int64_t fade = static_cast<std::int64_t>(RenderedTune::kFadeSeconds * kRate);
  EXPECT_EQ(Energy(out, loop / 2 + fade + 1, frames), 0.0);
  EXPECT_GT(Energy(out, loop / 2, loop / 2 + fade / 4), 0.2 * Energy(out, loop / 2 - fade / 4, loop / 2))
      << "cut off rather than faded";
  EXPECT_EQ(tune.Position(), loop / 2);

  tune.Play();
  std::vector<float> resumed(2 * static_cast<std::size_t>(kRate / 4), 0.0f);
  tune.Mix(resumed.data(), kRate / 4);
  std::vector<float> want(reference.out.begin() + loop, reference.out.begin() + loop + kRate / 2);
  EXPECT_GT(SignalToError(want, resumed, 0, kRate / 4), 40.0) << "did not go on from where it stopped";
}

// A rendering damaged after its headers still opens; it plays what can be decoded and
// still ends on the tune's last frame, so the game's loop keeps its time.
TEST_F(RenderedTuneTest, ADamagedRenderingStillEndsOnTime) {
  std::vector<std::uint8_t> ogg = test::RenderToOgg(midi);
  for (std::size_t i = ogg.size() / 3; i < ogg.size() / 3 + 2000; ++i) ogg[i] = static_cast<std::uint8_t>(i * 7);
  std::optional<TuneRendering> damaged = ReadRendering(ogg, Sha256Hex(midi), kRate);
  ASSERT_TRUE(damaged);
  RenderedTune tune(*damaged);
  tune.Play();
  Played p = Play(tune, loop + kRate, 0, [] {});
  EXPECT_EQ(p.endAt, loop / kBuffer * kBuffer);
  EXPECT_GT(Energy(p.out, 0, kRate / 10), 0.0) << "the start before the damage plays";
}

class LevelRendering : public testing::TestWithParam<int> {};

TEST_P(LevelRendering, BelongsToItsTuneAndLoopsAtItsLastBar) {
#ifndef GLINTROW_TUNES_RENDERED
  GTEST_SKIP() << "this build renders no tunes";
#endif
  char name[16];
  std::snprintf(name, sizeof name, "m%02d.mid", GetParam());
  const std::string midiPath = (test::GameDir() / name).string();
  const std::vector<std::uint8_t> midi = test::ReadBytes(midiPath);
  std::optional<TuneRendering> r = FindRendering(midiPath, midi, kRate);
  ASSERT_TRUE(r) << name;
  EXPECT_NEAR(static_cast<double>(r->loopFrames), ParseMidiFile(midi).DurationSeconds() * kRate, 1.0);
  EXPECT_LE(r->totalFrames - r->loopFrames, 6 * kRate) << "the tail is cut at six seconds";
  EXPECT_GT(r->totalFrames - r->loopFrames, kRate / 4) << "the reverb rings after the last bar";
  EXPECT_EQ(r->soundFont, "FluidR3_GM.sf2");
  EXPECT_TRUE(AllTunesRendered({midiPath}, kRate));
}

INSTANTIATE_TEST_SUITE_P(Game, LevelRendering, testing::Range(1, 11));

}  // namespace
}  // namespace glintrow
