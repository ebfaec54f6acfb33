#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/midi_file.h"
#include "audio/wav_file.h"

namespace glintrow {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Many notes of one key sounding at once: each note-off ends the oldest of them. The
// pairing once erased from the front of a list: 300,000 such notes took over a minute.
TEST(MidiFile, OverlappingNotesOfOneKeyPairOldestFirst) {
  constexpr std::uint32_t kNotes = 300000;
  MidiTrackWriter track;
  for (std::uint32_t i = 0; i < kNotes; ++i) track.NoteOn(i, 0, 60, 1 + i % 127);
  for (std::uint32_t i = 0; i < kNotes; ++i) track.NoteOff(kNotes + 2 * i, 0, 60);
  track.EndOfTrack(3 * kNotes);
  const MidiSummary s = ParseMidiFile(EncodeMidiFile(480, {track}));
  ASSERT_EQ(s.notes.size(), kNotes);
  EXPECT_EQ(s.unreleasedNotes, 0);
  for (std::uint32_t i = 0; i < kNotes; i += 29999) {
    EXPECT_EQ(s.notes[i].start, i);
    EXPECT_EQ(s.notes[i].end, kNotes + 2 * i);
    EXPECT_EQ(s.notes[i].velocity, static_cast<int>(1 + i % 127));
  }
}

// Each track pairs its own notes: a note-off in one track never ends a note of another,
// even on the same channel and key (a case found by midi_fuzz, whose round trip through
// one track could not keep it).
TEST(MidiFile, NotesPairWithinTheirOwnTrack) {
  MidiTrackWriter first, second;
  first.NoteOn(0, 1, 64, 20);
  first.NoteOff(1500, 1, 64);
  first.EndOfTrack(1600);
  second.NoteOn(0, 1, 64, 30);
  second.NoteOff(200, 1, 64);
  second.EndOfTrack(1600);
  const MidiSummary s = ParseMidiFile(EncodeMidiFile(120, {first, second}));
  ASSERT_EQ(s.notes.size(), 2u);
  for (const MidiNote& n : s.notes) EXPECT_EQ(n.end, n.velocity == 20 ? 1500u : 200u) << n.velocity;
}

// SDL's decoder took a 48-byte file claiming a gigabyte of samples at its word and asked
// for 1.1 GB (found by wav_fuzz); the game now hands it only files that pass this check.
TEST(WavFile, LayoutCheckRefusesWhatWouldBlowUpADecoder) {
  const std::vector<std::int16_t> samples(100, 1000);
  const Bytes good = EncodeWav16(samples, 22050, 1);
  auto with = [&](std::size_t at, std::uint32_t value, int bytes) {
    Bytes b = good;
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return b;
  };
  const struct {
    const char* what;
    Bytes bytes;
    bool sane;
  } cases[] = {
      {"our own file", good, true},
      {"8-bit samples are for the decoder to judge", with(34, 8, 2), true},
      {"data claiming a gigabyte", with(40, 1u << 30, 4), false},
      {"data one byte longer than the file", with(40, 201, 4), false},
      {"cut in the middle of the data", Bytes(good.begin(), good.end() - 1), false},
      {"a rate of 10 Hz", with(24, 10, 4), false},
      {"a rate of 1 MHz", with(24, 1000000, 4), false},
      {"no channels", with(22, 0, 2), false},
      {"nine channels", with(22, 9, 2), false},
      {"not RIFF", with(0, 0x58464952, 4), false},
      {"empty", Bytes{}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(WavLayoutIsSane(c.bytes), c.sane) << c.what;
}

TEST(MidiFile, WrittenFileReadsBackWithNotesTempoAndEnd) {
  MidiTrackWriter conductor;
  conductor.Tempo(0, 600000);          // 100 bpm
  conductor.Tempo(1920, 300000);       // 200 bpm from bar 2
  conductor.TimeSignature(0, 3, 4);
  MidiTrackWriter lead;
  lead.ProgramChange(0, 2, 73);
  lead.Note(0, 480, 2, 60, 90);
  lead.Note(480, 480, 2, 60, 80);      // same key again right where the first one ends
  lead.Note(960, 960, 9, 36, 100);
  lead.NoteOn(2000, 2, 64, 70);        // never switched off
  lead.EndOfTrack(2880);
  conductor.EndOfTrack(2880);

  MidiSummary s = ParseMidiFile(EncodeMidiFile(480, {conductor, lead}));
  EXPECT_EQ(s.format, 1);
  EXPECT_EQ(s.trackCount, 2);
  EXPECT_EQ(s.division, 480);
  EXPECT_EQ(s.endTick, 2880u);
  EXPECT_EQ(s.timeSigNumerator, 3);
  EXPECT_EQ(s.TicksPerBar(), 1440u);
  EXPECT_EQ(s.programs[2], 73);
  EXPECT_EQ(s.programs[0], -1);
  ASSERT_EQ(s.notes.size(), 3u);
  // The note-off of the first note sorts before the second note-on at tick 480.
  EXPECT_EQ(s.notes[0].start, 0u);
  EXPECT_EQ(s.notes[0].end, 480u);
  EXPECT_EQ(s.notes[1].start, 480u);
  EXPECT_EQ(s.notes[1].end, 960u);
  EXPECT_EQ(s.notes[2].channel, 9);
  EXPECT_EQ(s.unreleasedNotes, 1);
  // 1920 ticks at 100 bpm (2.4 s), then 960 at 200 bpm (0.6 s).
  EXPECT_NEAR(s.SecondsAt(1920), 2.4, 1e-9);
  EXPECT_NEAR(s.DurationSeconds(), 3.0, 1e-9);
}

TEST(MidiFile, ReadsRunningStatusNoteOnZeroAndUnknownChunks) {
  // Written by hand as other programs write files: running status, note-on with velocity 0
  // as note-off, a sysex event and a chunk this reader does not know.
  Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                'X', 'y', 'z', 'w', 0, 0, 0, 2, 1, 2,
                'M', 'T', 'r', 'k', 0, 0, 0, 21,
                0x00, 0x90, 60, 100,        // note on
                0x30, 62, 100,              // running status: another note on
                0x30, 60, 0,                // velocity 0: off
                0x00, 62, 0,
                0x00, 0xF0, 0x01, 0xF7,     // sysex
                0x00, 0xFF, 0x2F, 0x00};
  MidiSummary s = ParseMidiFile(file);
  EXPECT_EQ(s.format, 0);
  ASSERT_EQ(s.notes.size(), 2u);
  EXPECT_EQ(s.notes[0].key, 60);
  EXPECT_EQ(s.notes[0].end, 96u);
  EXPECT_EQ(s.notes[1].start, 48u);
  EXPECT_EQ(s.unreleasedNotes, 0);
  EXPECT_EQ(s.endTick, 96u);
  EXPECT_NEAR(s.DurationSeconds(), 0.5, 1e-9);  // 120 bpm when the file sets no tempo
}

TEST(MidiFile, RefusesWhatIsNotAMidiFile) {
  const Bytes header = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 1, 224};
  auto with = [&header](Bytes tail) {
    Bytes b = header;
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
  };
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!'}},
      {"no track", header},
      {"track longer than the file", with({'M', 'T', 'r', 'k', 0, 0, 1, 0, 0, 0x90})},
      {"event cut off", with({'M', 'T', 'r', 'k', 0, 0, 0, 2, 0x00, 0x90})},
      {"data before any status", with({'M', 'T', 'r', 'k', 0, 0, 0, 3, 0x00, 60, 100})},
      {"SMPTE time", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0xE7, 0x28}},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(ParseMidiFile(c.bytes), MidiFormatError) << c.name;
  }
}

TEST(WavFile, EncodedSamplesReadBack) {
  std::vector<std::int16_t> samples = {0, 1000, -1000, 32767, -32768, 5};
  WavData wav = ParseWav16(EncodeWav16(samples, 22050, 2));
  EXPECT_EQ(wav.sampleRate, 22050);
  EXPECT_EQ(wav.channels, 2);
  EXPECT_EQ(wav.bitsPerSample, 16);
  EXPECT_EQ(wav.samples, samples);
  EXPECT_EQ(wav.FrameCount(), 3u);
}

TEST(WavFile, ToPcm16ClipsOutOfRange) {
  std::vector<float> in = {0.0f, 0.5f, 1.0f, 2.0f, -3.0f};
  std::vector<std::int16_t> out = ToPcm16(in);
  EXPECT_EQ(out, (std::vector<std::int16_t>{0, 16384, 32767, 32767, -32767}));
}

TEST(WavFile, RefusesOtherFormats) {
  Bytes good = EncodeWav16(std::vector<std::int16_t>{1, 2, 3}, 8000, 1);
  Bytes eightBit = good;
  eightBit[34] = 8;  // bits per sample
  Bytes compressed = good;
  compressed[20] = 2;  // format tag other than PCM
  Bytes cut = good;
  cut.resize(40);
  for (const Bytes& b : {Bytes{}, Bytes(good.begin(), good.begin() + 12), eightBit, compressed, cut}) {
    EXPECT_THROW(ParseWav16(b), WavFormatError);
  }
}

}  // namespace
}  // namespace glintrow
