// Standard MIDI Files: a writer for the tune generator and tests, and a reader that
// checks a file before it is played and sums up what it holds. Plain C++, no devices.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace glintrow {

// A file that is not a well-formed Standard MIDI File.
class MidiFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Collects the events of one track at absolute ticks and encodes them as an MTrk chunk.
// Events at the same tick keep a musical order: note-offs, then settings, then note-ons,
// so a note that ends where the next one starts never cuts the new note short.
class MidiTrackWriter {
 public:
  void NoteOn(std::uint32_t tick, int channel, int key, int velocity);
  void NoteOff(std::uint32_t tick, int channel, int key);
  // A whole note: on at start, off after length ticks.
  void Note(std::uint32_t start, std::uint32_t length, int channel, int key, int velocity);
  void ProgramChange(std::uint32_t tick, int channel, int program);
  void Controller(std::uint32_t tick, int channel, int controller, int value);
  void Tempo(std::uint32_t tick, std::uint32_t microsPerQuarter);
  void TimeSignature(std::uint32_t tick, int numerator, int denominator);
  void TrackName(std::uint32_t tick, const std::string& name);
  // Sets the tick of the end-of-track event; events after it are an error on encoding.
  void EndOfTrack(std::uint32_t tick);

  std::vector<std::uint8_t> Encode() const;

 private:
  struct Event {
    std::uint32_t tick;
    int order;  // 0 note-off, 1 meta and controls, 2 note-on
    std::vector<std::uint8_t> bytes;
  };
  void Add(std::uint32_t tick, int order, std::vector<std::uint8_t> bytes);

  std::vector<Event> events_;
  std::uint32_t endTick_ = 0;
  bool hasEnd_ = false;
};

// A format 1 file (format 0 when there is one track) with the given ticks per quarter.
std::vector<std::uint8_t> EncodeMidiFile(int division, const std::vector<MidiTrackWriter>& tracks);

struct MidiNote {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  int channel = 0;
  int key = 0;
  int velocity = 0;
};

struct MidiTempo {
  std::uint32_t tick = 0;
  std::uint32_t microsPerQuarter = 500000;
};

// What a file holds, as far as playing and checking tunes needs it.
struct MidiSummary {
  int format = 0;
  int division = 0;              // ticks per quarter note
  int trackCount = 0;
  std::uint32_t endTick = 0;     // the latest end-of-track
  std::vector<MidiTempo> tempos; // in tick order; the file's default 120 bpm when empty
  int timeSigNumerator = 4;      // the first time signature, 4/4 when none
  int timeSigDenominator = 4;
  std::array<int, 16> programs{};  // first program change per channel, -1 when none
  std::vector<MidiNote> notes;     // paired note-on/note-off, in order of start
  int unreleasedNotes = 0;         // note-ons never switched off before the end of their track

  // Seconds from the start of the file to the given tick, through the tempo map.
  double SecondsAt(std::uint32_t tick) const;
  double DurationSeconds() const { return SecondsAt(endTick); }
  std::uint32_t TicksPerBar() const;
};

// Reads a Standard MIDI File; throws MidiFormatError saying what is wrong.
MidiSummary ParseMidiFile(std::span<const std::uint8_t> bytes);

}  // namespace glintrow
