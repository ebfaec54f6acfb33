/*
 * Encodes timed events into Standard MIDI File bytes and parses such bytes into a summary of
 * notes, tempos and programs. On the way out, the event methods build complete messages and queue
 * them through Add in whatever order they are called; Encode sorts them and turns absolute ticks
 * into deltas, and EncodeMidiFile puts the header in front. On the way in, ParseMidiFile walks the
 * chunks and gives each track a bounded Reader, which throws MidiFormatError instead of reading
 * past the track. Tempos and notes from all tracks end up in one summary, whose timing methods
 * depend on the tempos being in tick order.
 */
#include "audio/midi_file.h"

#include <algorithm>
#include <deque>
#include <map>
#include <utility>

namespace glintrow {

namespace {

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  // Takes the highest wanted byte first, so 500000 in 3 bytes becomes 07 A1 20. Bits above the
  // requested width are dropped.
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Seven bits per byte, highest group first, with the top bit set on all but the last byte: 480
// becomes 83 60. The groups come out lowest first, so they go through a buffer and are copied
// backwards; five places hold any 32-bit value.
void PutVarLen(std::vector<std::uint8_t>& out, std::uint32_t value) {
  std::uint8_t buffer[5];
  int n = 0;
  buffer[n++] = value & 0x7F;
  while ((value >>= 7) != 0) buffer[n++] = static_cast<std::uint8_t>(0x80 | (value & 0x7F));
  while (n > 0) out.push_back(buffer[--n]);
}

// Clamping keeps the top bit clear, because a data byte with that bit set would be read as a
// status byte.
std::uint8_t Data7(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 127)); }
std::uint8_t Status(int kind, int channel) {
  return static_cast<std::uint8_t>(kind | (std::clamp(channel, 0, 15)));
}

// Reads big-endian numbers and variable-length quantities, refusing to run past the end.
class Reader {
 public:
  Reader(std::span<const std::uint8_t> bytes, std::size_t begin, std::size_t end)
      : bytes_(bytes), pos_(begin), end_(end) {}
  bool AtEnd() const { return pos_ >= end_; }
  std::size_t Pos() const { return pos_; }
  std::uint8_t Byte() {
    if (pos_ >= end_) throw MidiFormatError("the data of a track ends too early");
    return bytes_[pos_++];
  }
  std::uint8_t Peek() const {
    if (pos_ >= end_) throw MidiFormatError("the data of a track ends too early");
    return bytes_[pos_];
  }
  // Accepts at most four bytes, so the result stays below 2^28. A fourth byte that still announces
  // another one is an error.
  std::uint32_t VarLen() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      std::uint8_t b = Byte();
      value = (value << 7) | (b & 0x7F);
      if ((b & 0x80) == 0) return value;
    }
    throw MidiFormatError("a length or time value is too long");
  }
  void Skip(std::uint32_t n) {
    // Compares with the bytes left rather than adding to pos_, so a huge n cannot wrap around.
    // This relies on pos_ never exceeding end_, which Byte and Skip both keep.
    if (n > end_ - pos_) throw MidiFormatError("an event runs past the end of its track");
    pos_ += n;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_;
  std::size_t end_;
};

// Does no bounds check of its own; callers must first make sure that n bytes exist at that place.
std::uint32_t ReadBigEndian(std::span<const std::uint8_t> bytes, std::size_t at, int n) {
  std::uint32_t value = 0;
  for (int i = 0; i < n; ++i) value = (value << 8) | bytes[at + i];
  return value;
}

}  // namespace

// ---- Writing ------------------------------------------------------------------------------

void MidiTrackWriter::Add(std::uint32_t tick, int order, std::vector<std::uint8_t> bytes) {
  events_.push_back(Event{tick, order, std::move(bytes)});
}

void MidiTrackWriter::NoteOn(std::uint32_t tick, int channel, int key, int velocity) {
  // Velocity starts at 1, not 0, because a note-on with velocity 0 counts as a note-off, as
  // ParseMidiFile also reads it.
  Add(tick, 2, {Status(0x90, channel), Data7(key), static_cast<std::uint8_t>(std::clamp(velocity, 1, 127))});
}

void MidiTrackWriter::NoteOff(std::uint32_t tick, int channel, int key) {
  Add(tick, 0, {Status(0x80, channel), Data7(key), 64});
}

// The length should be at least 1: at a shared tick the note-off sorts ahead of its own note-on
// and would not end it.
void MidiTrackWriter::Note(std::uint32_t start, std::uint32_t length, int channel, int key,
                           int velocity) {
  NoteOn(start, channel, key, velocity);
  NoteOff(start + length, channel, key);
}

void MidiTrackWriter::ProgramChange(std::uint32_t tick, int channel, int program) {
  Add(tick, 1, {Status(0xC0, channel), Data7(program)});
}

void MidiTrackWriter::Controller(std::uint32_t tick, int channel, int controller, int value) {
  Add(tick, 1, {Status(0xB0, channel), Data7(controller), Data7(value)});
}

void MidiTrackWriter::Tempo(std::uint32_t tick, std::uint32_t microsPerQuarter) {
  std::vector<std::uint8_t> bytes{0xFF, 0x51, 0x03};
  PutBigEndian(bytes, microsPerQuarter, 3);
  Add(tick, 1, std::move(bytes));
}

void MidiTrackWriter::TimeSignature(std::uint32_t tick, int numerator, int denominator) {
  // The format stores the denominator as a power of two, so 6/8 is written as 6 and 3.
  int power = 0;
  while ((1 << power) < denominator) ++power;
  Add(tick, 1, {0xFF, 0x58, 0x04, Data7(numerator), static_cast<std::uint8_t>(power), 24, 8});
}

void MidiTrackWriter::TrackName(std::uint32_t tick, const std::string& name) {
  std::vector<std::uint8_t> bytes{0xFF, 0x03};
  PutVarLen(bytes, static_cast<std::uint32_t>(name.size()));
  bytes.insert(bytes.end(), name.begin(), name.end());
  Add(tick, 1, std::move(bytes));
}

// Only records the tick; the check against the events waits for Encode, so this may be called
// before or after adding them. A later call replaces an earlier one.
void MidiTrackWriter::EndOfTrack(std::uint32_t tick) {
  endTick_ = tick;
  hasEnd_ = true;
}

std::vector<std::uint8_t> MidiTrackWriter::Encode() const {
  std::vector<Event> sorted = events_;
  // The sort must be stable so that events with equal tick and order keep the sequence in which
  // they were added, such as two controller changes that build on each other.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Event& a, const Event& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
  std::uint32_t last = sorted.empty() ? 0 : sorted.back().tick;
  std::uint32_t end = hasEnd_ ? endTick_ : last;
  if (last > end) throw MidiFormatError("an event lies after the end of its track");

  std::vector<std::uint8_t> body;
  std::uint32_t now = 0;
  for (const Event& e : sorted) {
    // Each event stores its distance from the one before. The sort guarantees that e.tick is not
    // below now, so the unsigned subtraction cannot wrap.
    PutVarLen(body, e.tick - now);
    now = e.tick;
    body.insert(body.end(), e.bytes.begin(), e.bytes.end());
  }
  PutVarLen(body, end - now);
  body.insert(body.end(), {0xFF, 0x2F, 0x00});

  // The chunk header carries the body's length, so the body has to be finished first.
  std::vector<std::uint8_t> chunk{'M', 'T', 'r', 'k'};
  PutBigEndian(chunk, static_cast<std::uint32_t>(body.size()), 4);
  chunk.insert(chunk.end(), body.begin(), body.end());
  return chunk;
}

std::vector<std::uint8_t> EncodeMidiFile(int division, const std::vector<MidiTrackWriter>& tracks) {
  std::vector<std::uint8_t> out{'M', 'T', 'h', 'd', 0, 0, 0, 6};
  PutBigEndian(out, tracks.size() == 1 ? 0 : 1, 2);
  PutBigEndian(out, static_cast<std::uint32_t>(tracks.size()), 2);
  PutBigEndian(out, static_cast<std::uint32_t>(division), 2);
  for (const MidiTrackWriter& track : tracks) {
    std::vector<std::uint8_t> chunk = track.Encode();
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  return out;
}

// ---- Reading ------------------------------------------------------------------------------

double MidiSummary::SecondsAt(std::uint32_t tick) const {
  if (division <= 0) return 0.0;
  double seconds = 0.0;
  std::uint32_t at = 0;
  std::uint32_t tempo = 500000;
  for (const MidiTempo& t : tempos) {
    // A change at the requested tick itself affects only what follows, so the sum can stop here.
    if (t.tick >= tick) break;
    seconds += static_cast<double>(t.tick - at) * tempo / (1e6 * division);
    at = t.tick;
    tempo = t.microsPerQuarter;
  }
  seconds += static_cast<double>(tick - at) * tempo / (1e6 * division);
  return seconds;
}

std::uint32_t MidiSummary::TicksPerBar() const {
  // Multiplies before dividing to keep the integer result exact: 480 ticks per quarter in 6/8
  // gives 480 * 4 * 6 / 8 = 1440.
  return static_cast<std::uint32_t>(division * 4 * timeSigNumerator / timeSigDenominator);
}

MidiSummary ParseMidiFile(std::span<const std::uint8_t> bytes) {
  // Fourteen bytes cover the chunk header and the three fields read below, so those reads need no
  // further checks.
  if (bytes.size() < 14 || !std::equal(bytes.begin(), bytes.begin() + 4, "MThd")) {
    throw MidiFormatError("the file does not begin with a MIDI header");
  }
  std::uint32_t headerLength = ReadBigEndian(bytes, 4, 4);
  if (headerLength < 6 || headerLength > bytes.size() - 8) {
    throw MidiFormatError("the MIDI header is damaged");
  }
  MidiSummary summary;
  summary.programs.fill(-1);
  summary.format = static_cast<int>(ReadBigEndian(bytes, 8, 2));
  int declaredTracks = static_cast<int>(ReadBigEndian(bytes, 10, 2));
  std::uint32_t division = ReadBigEndian(bytes, 12, 2);
  if (summary.format > 2) throw MidiFormatError("the MIDI format number is unknown");
  if (division & 0x8000) throw MidiFormatError("SMPTE time code is not supported");
  if (division == 0) throw MidiFormatError("the MIDI header gives no time division");
  summary.division = static_cast<int>(division);

  bool timeSigSeen = false;
  std::size_t pos = 8 + headerLength;
  // Tempo changes may sit in any track, so they are gathered by tick across all of them. Changes
  // at the same tick keep their reading order, and SecondsAt then lets the last one count.
  std::multimap<std::uint32_t, std::uint32_t> tempoEvents;
  while (pos + 8 <= bytes.size()) {
    std::uint32_t length = ReadBigEndian(bytes, pos + 4, 4);
    bool isTrack = std::equal(bytes.begin() + pos, bytes.begin() + pos + 4, "MTrk");
    std::size_t begin = pos + 8;
    if (length > bytes.size() - begin) throw MidiFormatError("a track runs past the end of the file");
    // Moves on by the declared length before the track is read, so the next chunk is found even
    // when an end-of-track event comes early.
    pos = begin + length;
    if (!isTrack) continue;  // unknown chunks are skipped, as the format asks

    ++summary.trackCount;
    Reader in(bytes, begin, begin + length);
    std::uint32_t tick = 0;
    std::uint8_t running = 0;
    bool ended = false;
    // (channel, key) -> the notes sounding, oldest first: a note-off ends the oldest.
    std::map<std::pair<int, int>, std::deque<MidiNote>> sounding;
    while (!in.AtEnd() && !ended) {
      tick += in.VarLen();
      // Only looks at the byte: without the top bit it is already the first data byte of an event
      // that reuses the previous status, and must stay unread.
      std::uint8_t status = in.Peek();
      if (status & 0x80) {
        in.Byte();
      } else if (running != 0) {
        status = running;
      } else {
        throw MidiFormatError("a track has data without a status byte");
      }
      if (status == 0xFF) {
        std::uint8_t type = in.Byte();
        std::uint32_t n = in.VarLen();
        // Remembers where the payload starts, then skips it. The skip proves that the payload lies
        // within the track before any of it is read through bytes.
        std::size_t at = in.Pos();
        in.Skip(n);
        if (type == 0x2F) {
          ended = true;
        } else if (type == 0x51 && n == 3) {
          tempoEvents.emplace(tick, ReadBigEndian(bytes, at, 3));
        } else if (type == 0x58 && n >= 2 && !timeSigSeen) {
          timeSigSeen = true;
          summary.timeSigNumerator = bytes[at];
          // Capping the exponent at 6 bounds the shift, so the denominator is at most 64.
          summary.timeSigDenominator = 1 << std::min<int>(bytes[at + 1], 6);
        }
        // Meta and system exclusive events cancel the running status, so the next event must bring
        // its own.
        running = 0;
        continue;
      }
      if (status == 0xF0 || status == 0xF7) {
        in.Skip(in.VarLen());
        running = 0;
        continue;
      }
      if (status > 0xF0) throw MidiFormatError("a track holds a system message that files cannot");
      running = status;
      int kind = status & 0xF0;
      int channel = status & 0x0F;
      std::uint8_t a = in.Byte();
      // Program change and channel pressure carry one data byte, the other channel messages two.
      std::uint8_t b = (kind == 0xC0 || kind == 0xD0) ? 0 : in.Byte();
      if ((a | b) & 0x80) throw MidiFormatError("a MIDI event has a bad data byte");
      if (kind == 0x90 && b > 0) {
        sounding[{channel, a}].push_back(MidiNote{tick, tick, channel, a, b});
      } else if (kind == 0x80 || kind == 0x90) {
        auto it = sounding.find({channel, a});
        // A key's queue stays in the map after its last note is taken, so it can be found empty. A
        // note-off with nothing to end is ignored.
        if (it != sounding.end() && !it->second.empty()) {
          MidiNote note = it->second.front();
          it->second.pop_front();
          note.end = tick;
          summary.notes.push_back(note);
        }
      } else if (kind == 0xC0 && summary.programs[channel] < 0) {
        summary.programs[channel] = a;
      }
    }
    for (auto& [key, stack] : sounding) summary.unreleasedNotes += static_cast<int>(stack.size());
    summary.endTick = std::max(summary.endTick, tick);
  }
  if (summary.trackCount == 0) throw MidiFormatError("the file holds no MIDI track");
  // Extra tracks beyond the declared number are accepted; only missing ones are an error.
  if (summary.trackCount < declaredTracks) {
    throw MidiFormatError("the file holds fewer tracks than its header says");
  }
  for (const auto& [tick, tempo] : tempoEvents) summary.tempos.push_back(MidiTempo{tick, tempo});
  // Notes were added when released, track by track, so they still need ordering by start.
  std::stable_sort(summary.notes.begin(), summary.notes.end(),
                   [](const MidiNote& x, const MidiNote& y) { return x.start < y.start; });
  return summary;
}

}  // namespace glintrow
