// Fuzzes the MIDI file reader that checks every tune before it is played. MidiFormatError is
// the one allowed way to refuse. A file it takes must hang together: notes within their
// tracks' ends and in order of start, a tempo map in tick order, times that only grow; and
// the summary's notes, written out again by our writer, read back the same.
#include <algorithm>
#include <cstdint>
#include <span>
#include <tuple>
#include <vector>

#include "audio/midi_file.h"
#include "fuzz_support.h"

namespace glintrow::fuzz {
namespace {

using NoteKey = std::tuple<std::uint32_t, std::uint32_t, int, int, int>;

std::vector<NoteKey> Keys(const std::vector<MidiNote>& notes) {
  std::vector<NoteKey> keys;
  for (const MidiNote& n : notes) keys.emplace_back(n.start, n.end, n.channel, n.key, n.velocity);
  std::sort(keys.begin(), keys.end());
  return keys;
}

void Run(std::span<const std::uint8_t> bytes) {
  MidiSummary s;
  try {
    s = ParseMidiFile(bytes);
  } catch (const MidiFormatError&) {
    return;
  }
  Check(s.trackCount >= 1, "a file without tracks was taken");
  Check(s.division > 0 && s.division < 0x8000, "the time division is out of range");
  Check(s.format >= 0 && s.format <= 2, "the format number is out of range");
  // Each event takes at least three bytes (time, status, data), so the count is bounded.
  Check(s.notes.size() <= bytes.size() / 3, "more notes than the file has room for");
  for (std::size_t i = 0; i < s.notes.size(); ++i) {
    const MidiNote& n = s.notes[i];
    Check(n.start <= n.end, "a note ends before it starts");
    Check(n.end <= s.endTick, "a note ends after the last track");
    Check(n.channel >= 0 && n.channel < 16 && n.key >= 0 && n.key < 128, "a note is out of range");
    Check(n.velocity >= 1 && n.velocity < 128, "a note has no velocity");
    if (i > 0) Check(s.notes[i - 1].start <= n.start, "notes are not in order of start");
  }
  for (std::size_t i = 1; i < s.tempos.size(); ++i) {
    Check(s.tempos[i - 1].tick <= s.tempos[i].tick, "the tempo map is not in tick order");
  }
  for (int program : s.programs) Check(program >= -1 && program < 128, "a program is out of range");
  Check(s.timeSigDenominator >= 1 && s.timeSigDenominator <= 64, "a time signature is out of range");
  const double end = s.DurationSeconds();
  Check(end >= 0.0 && s.SecondsAt(s.endTick / 2) <= end, "time runs backwards");

  // Notes of positive length written again in one track read back as the same notes. Notes
  // pair with their ends within their own track, so only a file of one track can be
  // written as one track and read back the same.
  if (s.trackCount != 1) return;
  MidiTrackWriter track;
  std::vector<MidiNote> kept;
  for (const MidiNote& n : s.notes) {
    if (n.end == n.start) continue;  // at one tick, the writer puts the note-off first
    track.Note(n.start, n.end - n.start, n.channel, n.key, n.velocity);
    kept.push_back(n);
  }
  if (kept.size() > 200) return;  // keeps the run fast; the checks above hold for all
  // A file's delta times have 28 bits; a track longer than that cannot be written as one.
  if (s.endTick > 0x0FFFFFFF) return;
  // Overlapping notes of one key pair oldest first, which a writer that sorts offs before ons
  // at the same tick keeps only when no note starts where another of its key ends.
  std::vector<NoteKey> keys = Keys(kept);
  for (const NoteKey& a : keys) {
    for (const NoteKey& b : keys) {
      if (std::get<2>(a) == std::get<2>(b) && std::get<3>(a) == std::get<3>(b) &&
          std::get<1>(a) == std::get<0>(b)) {
        return;
      }
    }
  }
  track.EndOfTrack(s.endTick);
  const MidiSummary again = ParseMidiFile(EncodeMidiFile(s.division, {track}));
  Check(again.endTick == s.endTick, "the written notes end elsewhere");
  Check(Keys(again.notes) == keys, "the written notes read back otherwise");
}

}  // namespace
}  // namespace glintrow::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  glintrow::fuzz::Run({data, size});
  return 0;
}
