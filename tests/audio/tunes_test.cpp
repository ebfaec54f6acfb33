// The ten level tunes: well-formed, loopable, audible, distinct, and livelier level by level.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "audio/midi_file.h"
#include "support/audio_support.h"

namespace glintrow {
namespace {

std::string TuneName(int level) {
  char name[16];
  // Pads to two digits: level 1 is m01.mid, level 10 is m10.mid.
  std::snprintf(name, sizeof name, "m%02d.mid", level);
  return name;
}

MidiSummary ReadTune(int level) { return ParseMidiFile(test::ReadBytes(test::GameDir() / TuneName(level))); }

class LevelTune : public testing::TestWithParam<int> {};

TEST_P(LevelTune, LoopsCleanlyWithMelodyBassAndDrums) {
  MidiSummary s = ReadTune(GetParam());
  EXPECT_GE(s.DurationSeconds(), 45.0);
  EXPECT_LE(s.DurationSeconds(), 120.0);
  // The end is a bar line and nothing sounds past it, so the top follows on in time.
  EXPECT_EQ(s.endTick % s.TicksPerBar(), 0u);
  EXPECT_EQ(s.unreleasedNotes, 0);
  std::set<int> channels;
  for (const MidiNote& n : s.notes) {
    EXPECT_LE(n.end, s.endTick);
    channels.insert(n.channel);
  }
  // Channels count from 0 here, so MIDI's drum channel 10 is 9.
  EXPECT_TRUE(channels.contains(9)) << "no drums on channel 10";
  EXPECT_GE(channels.size(), 3u) << "needs a melody and a bass line besides the drums";
  for (int c : channels) {
    if (c != 9) {
      EXPECT_GE(s.programs[c], 0) << "channel " << c << " never chooses its instrument";
    }
  }
  // The melody sits above the bass.
  double lead = 0, lowest = 0;
  // Channel 0 is taken as the melody, and any non-drum note below key 48 as bass.
  int leadCount = 0, lowCount = 0;
  for (const MidiNote& n : s.notes) {
    if (n.channel == 0) {
      lead += n.key;
      ++leadCount;
    }
    if (n.channel != 9 && n.key < 48) {
      lowest += n.key;
      ++lowCount;
    }
  }
  ASSERT_GT(leadCount, 0);
  ASSERT_GT(lowCount, 0) << "no bass line";
  // Compares average keys, which must lie more than two octaves apart: a bass averaging 40 needs a
  // melody above 64. The asserts before it keep both divisions from having a zero count.
  EXPECT_GT(lead / leadCount, lowest / lowCount + 24);
}

TEST_P(LevelTune, RendersAudiblyAndFallsSilentAfterItsEnd) {
  MidiSummary s = ReadTune(GetParam());
  test::Rendering r = test::RenderOffline(test::GameDir() / TuneName(GetParam()), 22050, 10.0);
  // The end is only known to a 64-frame block, about 3 ms at 22050 Hz, well inside the tolerance.
  EXPECT_NEAR(r.endSeconds, s.DurationSeconds(), 0.05);
  // Doubled because each frame holds a left and a right sample.
  const std::size_t tuneSamples = static_cast<std::size_t>(r.endSeconds * r.rate) * 2;
  EXPECT_GT(test::Rms(r.samples, 0, tuneSamples), 0.02);
  // No stretch of four seconds falls silent.
  const std::size_t window = static_cast<std::size_t>(4 * r.rate) * 2;
  // Windows lie back to back and a shorter remainder is not measured: a 45-second tune is checked
  // up to 44 seconds.
  for (std::size_t at = 0; at + window <= tuneSamples; at += window) {
    EXPECT_GT(test::Rms(r.samples, at, at + window), 0.005) << "silent near " << at / 2 / r.rate << " s";
  }
  // Allows fewer than one full-scale sample in 100,000.
  EXPECT_LT(static_cast<double>(r.clipped), 1e-5 * static_cast<double>(r.samples.size())) << "clipping";
  EXPECT_EQ(r.voicesAfterTail, 0) << "notes still sounding long after the end";
}

INSTANTIATE_TEST_SUITE_P(Game, LevelTune, testing::Range(1, 11),
                         [](const auto& info) {
                           // Test names may not contain a dot, so m01.mid becomes m01.
                           std::string name = TuneName(info.param);
                           return name.substr(0, name.find('.'));
                         });

TEST(LevelTunes, AreDistinctAndGrowLivelier) {
  std::vector<std::vector<int>> melodies;
  // Starting from zero lets level 1 pass both comparisons with a level before it.
  double previousBpm = 0.0, previousDensity = 0.0, firstDensity = 0.0;
  for (int level = 1; level <= 10; ++level) {
    MidiSummary s = ReadTune(level);
    std::vector<int> melody;
    for (const MidiNote& n : s.notes) {
      // Only the order of keys is kept, so two tunes with the same keys in a different rhythm
      // still count as equal.
      if (n.channel == 0) melody.push_back(n.key);
    }
    for (const std::vector<int>& other : melodies) EXPECT_NE(melody, other) << TuneName(level);
    melodies.push_back(melody);

    ASSERT_FALSE(s.tempos.empty());
    double bpm = 60e6 / s.tempos.front().microsPerQuarter;
    // Notes per second over all channels, drums included.
    double density = static_cast<double>(s.notes.size()) / s.DurationSeconds();
    EXPECT_GT(bpm, previousBpm) << TuneName(level);
    // Tempo must rise at every level, but density may dip by less than a tenth: after 10 notes per
    // second, the next level needs more than 9.
    EXPECT_GT(density, 0.9 * previousDensity) << TuneName(level) << " is much calmer than the level before";
    if (level == 1) firstDensity = density;
    if (level == 10) {
      EXPECT_GT(density, 3.0 * firstDensity);
    }
    previousBpm = bpm;
    previousDensity = density;
  }
}

}  // namespace
}  // namespace glintrow
