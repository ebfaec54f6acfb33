// The game's own sound effects and the built-in stand-in sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "audio/default_sound.h"
#include "audio/wav_file.h"
#include "support/audio_support.h"

namespace glintrow {
namespace {

// What every effect must be: short 16-bit PCM that is clearly audible, never hits full
// scale, and starts and ends at rest so it never clicks.
void ExpectCleanEffect(const WavData& wav, double maxSeconds) {
  EXPECT_EQ(wav.bitsPerSample, 16);
  EXPECT_TRUE(wav.sampleRate == 44100 || wav.sampleRate == 22050) << wav.sampleRate;
  ASSERT_GT(wav.FrameCount(), 0u);
  EXPECT_LT(wav.DurationSeconds(), maxSeconds);

  int peak = 0;
  for (std::int16_t s : wav.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  EXPECT_GT(peak, 32768 / 4) << "too quiet";
  EXPECT_LT(peak, 32767) << "clipped";

  // The very first and last samples are at rest, and the sound swells in and dies away over
  // milliseconds: within a quarter of a millisecond of either end it stays under 5 %.
  const std::size_t edge = static_cast<std::size_t>(wav.sampleRate / 4000 * wav.channels);
  auto edgePeak = [&wav](std::size_t begin, std::size_t end) {
    int m = 0;
    for (std::size_t i = begin; i < end; ++i) m = std::max(m, std::abs(static_cast<int>(wav.samples[i])));
    return m;
  };
  const std::size_t n = wav.samples.size();
  EXPECT_LE(edgePeak(0, static_cast<std::size_t>(wav.channels)), 33);
  EXPECT_LE(edgePeak(n - wav.channels, n), 33);
  EXPECT_LE(edgePeak(0, edge), 1638);
  EXPECT_LE(edgePeak(n - edge, n), 1638);
}

class EffectFile : public testing::TestWithParam<const char*> {};

TEST_P(EffectFile, IsShortCleanPcm) {
  WavData wav = ParseWav16(test::ReadBytes(test::GameDir() / GetParam()));
  ExpectCleanEffect(wav, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Game, EffectFile,
                         testing::Values("DROP.WAV", "DIAMOND.WAV", "NLEVEL.WAV", "CLAP.WAV"),
                         [](const auto& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

TEST(EffectFiles, AreFourDifferentSounds) {
  const char* names[] = {"DROP.WAV", "DIAMOND.WAV", "NLEVEL.WAV", "CLAP.WAV"};
  std::vector<std::vector<std::uint8_t>> files;
  for (const char* name : names) files.push_back(test::ReadBytes(test::GameDir() / name));
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (std::size_t j = i + 1; j < files.size(); ++j) EXPECT_NE(files[i], files[j]);
  }
}

TEST(DefaultSound, IsAShortCleanWav) {
  ExpectCleanEffect(ParseWav16(DefaultSoundWav()), 1.0);
}

}  // namespace
}  // namespace glintrow
