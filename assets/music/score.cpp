/*
 * Turns a tune's text notation into a format 1 MIDI file. Each section is first parsed into chords
 * and notes whose ticks count from the section's own start, then the form is laid out as one list
 * of bars. The melody parts place their notes from the section starts, while the pattern and drum
 * parts walk the bar list, and each part fills a track writer of its own. The checks along the way
 * end in Fail, which throws with the tune's file name in front.
 */
#include "score.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <stdexcept>

#include "audio/midi_file.h"

namespace glintrow::music {

namespace {

// Divides evenly by 3 and by 4, so triplet eighths (160) and sixteenths (120) are whole ticks, and
// so are their dotted forms.
constexpr int kQuarter = 480;  // ticks per quarter note
constexpr int kStep = kQuarter / 4;
constexpr int kBar = kQuarter * 4;
constexpr int kStepsPerBar = 16;

enum Channel { kLeadChannel = 0, kDoubleChannel, kChordChannel, kArpChannel, kBassChannel };
// Channels count from 0 here, so 9 is General MIDI's percussion channel 10.
constexpr int kDrumChannel = 9;
constexpr int kCrashKey = 49;

struct Chord {
  int root = 0;                 // pitch class, 0 = C
  std::vector<int> intervals;   // above the root: third, fifth, and the seventh if any
};

struct Note {
  int start;   // ticks from the start of its section
  int length;
  int key;     // -1 for a rest
};

// Parsed once and shared by every repeat in the form, which is why its ticks start at 0 and not at
// a place in the tune.
struct ParsedSection {
  char name;
  std::vector<std::vector<Chord>> bars;  // one or two chords per bar
  std::vector<Note> melody;
};

// Never returns, so callers may use an iterator or index straight after the check that guards it.
[[noreturn]] void Fail(const Tune& tune, const std::string& what) {
  throw std::invalid_argument(tune.fileName + ": " + what);
}

// An empty part between two separators is kept, but none follows a final separator: "C,,G" gives
// three parts, "C," gives one.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Reads a letter name with its accidental from text[pos]; returns semitones above C of
// the same octave (-1 for Cb, 12 for B#), or -100 when there is no letter.
int PitchClass(const std::string& text, std::size_t& pos) {
  static const std::map<char, int> kNatural{{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                            {'G', 7}, {'A', 9}, {'B', 11}};
  // '?' is not in the map, so text that has run out fails like a wrong letter, and pos stays where
  // it was.
  auto it = kNatural.find(pos < text.size() ? text[pos] : '?');
  if (it == kNatural.end()) return -100;
  int pc = it->second;
  ++pos;
  if (pos < text.size() && text[pos] == '#') {
    ++pc;
    ++pos;
  } else if (pos < text.size() && text[pos] == 'b') {
    --pc;
    ++pos;
  }
  return pc;
}

// What follows the root must match a quality exactly: "Bbm7" reads as root 10 and "m7".
Chord ParseChord(const Tune& tune, const std::string& name) {
  static const std::map<std::string, std::vector<int>> kQualities{
      {"", {4, 7}},         {"m", {3, 7}},        {"7", {4, 7, 10}},    {"maj7", {4, 7, 11}},
      {"m7", {3, 7, 10}},   {"sus2", {2, 7}},     {"sus4", {5, 7}},     {"dim", {3, 6}},
      {"m7b5", {3, 6, 10}}};
  std::size_t pos = 0;
  int root = PitchClass(name, pos);
  auto quality = kQualities.find(name.substr(pos));
  // Cb gives -1, a valid root, so only lower values mean that no letter was found.
  if (root < -1 || quality == kQualities.end()) Fail(tune, "unknown chord \"" + name + "\"");
  // Brings Cb (-1) round to 11 and B# (12) round to 0.
  return Chord{(root + 12) % 12, quality->second};
}

// Sums the tied parts, so "h+e." is 960 + 360 = 1320 ticks.
int Length(const Tune& tune, const std::string& text) {
  int total = 0;
  for (const std::string& part : Split(text, '+')) {
    static const std::map<char, int> kLengths{{'w', kBar},       {'h', kQuarter * 2},
                                              {'q', kQuarter},   {'e', kQuarter / 2},
                                              {'s', kQuarter / 4}, {'t', kQuarter / 3}};
    auto it = kLengths.find(part.empty() ? '?' : part[0]);
    if (it == kLengths.end() || part.size() > 2 || (part.size() == 2 && part[1] != '.')) {
      Fail(tune, "bad note length \"" + text + "\"");
    }
    total += part.size() == 2 ? it->second * 3 / 2 : it->second;
  }
  return total;
}

// Reads the pitch, the octave digits and then the length: "F#5q" gives pitch class 6, key (5 + 1)
// * 12 + 6 = 78 and 480 ticks.
Note ParseNote(const Tune& tune, const std::string& token, int start) {
  std::size_t pos = 0;
  int key = -1;
  if (token.starts_with('r')) {
    pos = 1;
  } else {
    int pc = PitchClass(token, pos);
    std::size_t digits = pos;
    while (digits < token.size() && std::isdigit(static_cast<unsigned char>(token[digits]))) ++digits;
    if (pc < -1 || digits == pos) Fail(tune, "bad note \"" + token + "\"");
    int octave = std::stoi(token.substr(pos, digits - pos));
    key = (octave + 1) * 12 + pc;  // Cb4 is B3: the octave goes with the letter
    pos = digits;
  }
  return Note{start, Length(tune, token.substr(pos)), key};
}

// The chords decide how many bars the section has, and the melody must have as many, because
// ArrangeTune lays out the tune by the chord bars alone.
ParsedSection ParseSection(const Tune& tune, const Section& section) {
  ParsedSection parsed{section.name, {}, {}};
  for (const std::string& bar : Words(section.chords)) {
    std::vector<Chord> chords;
    for (const std::string& name : Split(bar, ',')) chords.push_back(ParseChord(tune, name));
    if (chords.empty() || chords.size() > 2) Fail(tune, "a bar needs one or two chords");
    parsed.bars.push_back(std::move(chords));
  }
  std::vector<std::string> bars = Split(section.melody, '|');
  if (bars.size() != parsed.bars.size()) {
    Fail(tune, std::string("section ") + section.name + " has " + std::to_string(bars.size()) +
                   " bars of melody but " + std::to_string(parsed.bars.size()) + " of chords");
  }
  for (std::size_t b = 0; b < bars.size(); ++b) {
    int at = static_cast<int>(b) * kBar;
    for (const std::string& token : Words(bars[b])) {
      Note note = ParseNote(tune, token, at);
      at += note.length;
      parsed.melody.push_back(note);
    }
    // Checked bar by bar, so a long bar can't make up for a short one and no note crosses a bar
    // line.
    if (at != static_cast<int>(b + 1) * kBar) {
      Fail(tune, std::string("section ") + section.name + " bar " + std::to_string(b + 1) +
                     " lasts " + std::to_string(at - static_cast<int>(b) * kBar) +
                     " ticks instead of " + std::to_string(kBar));
    }
  }
  return parsed;
}

// Loudness by place in the bar: the downbeat leans, off-beat sixteenths are lighter.
int Accent(int tickInBar) {
  // Goes from coarse to fine, since a downbeat would pass the later tests too. Tick 960 gives 4,
  // 480 gives 0, 240 gives -4 and 120 gives -8.
  if (tickInBar == 0) return 8;
  if (tickInBar % (kQuarter * 2) == 0) return 4;
  if (tickInBar % kQuarter == 0) return 0;
  if (tickInBar % (kQuarter / 2) == 0) return -4;
  return -8;
}

// The pitch of pitch class pc in the octave that starts at low.
int InRange(int pc, int low) { return low + ((pc - low) % 12 + 12) % 12; }

// Sets the channel's state at tick 0. The reset goes ahead of the other controllers so that it
// can't undo them.
void ChannelSetup(MidiTrackWriter& track, int channel, int program, int volume, int pan,
                  const std::string& name) {
  track.TrackName(0, name);
  track.Controller(0, channel, 121, 0);  // reset controllers left by an earlier tune
  track.ProgramChange(0, channel, program);
  track.Controller(0, channel, 7, volume);
  track.Controller(0, channel, 10, pan);
  track.Controller(0, channel, 11, 127);
  track.Controller(0, channel, 91, 30);  // a touch of reverb where the synth has it
  track.Controller(0, channel, 93, 0);
}

// Decides only the octave in which a part's roots lie.
enum class Role { kChords, kArpeggio, kBass };

// One bar of a pattern part over its chords. nextChord is the first chord of the next bar.
void PlayPatternBar(MidiTrackWriter& track, int channel, const PatternPart& part, Role role,
                    const std::vector<Chord>& chords, const Chord& nextChord, int barStart,
                    const Tune& tune) {
  const std::string& p = part.pattern;
  if (p.size() != kStepsPerBar) Fail(tune, "a pattern needs 16 steps: \"" + p + "\"");
  // The lowest key a root may take; InRange puts it within the twelve semitones from here.
  const int low = role == Role::kBass ? 28 : role == Role::kChords ? 55 : 60;
  for (int i = 0; i < kStepsPerBar; ++i) {
    char symbol = p[i];
    // A '.' was already counted into the note before it. One that opens a bar is silent, as no
    // note is held over a bar line.
    if (symbol == '.' || symbol == '-') continue;
    int end = i + 1;
    while (end < kStepsPerBar && p[end] == '.') ++end;
    // With two chords, steps 0 to 7 take the first and 8 to 15 the second. A held note keeps the
    // chord it started on.
    const Chord& chord = chords[chords.size() == 2 && i >= kStepsPerBar / 2 ? 1 : 0];
    // The chord in force where this note stops, which 'a' leads into; a note held to the bar's end
    // looks to the next bar.
    const Chord& following =
        end < kStepsPerBar ? chords[chords.size() == 2 && end >= kStepsPerBar / 2 ? 1 : 0] : nextChord;
    int root = InRange(chord.root, low);
    std::vector<int> keys;
    switch (symbol) {
      case '1': keys = {root}; break;
      case '3': keys = {root + chord.intervals[0]}; break;
      case '5': keys = {root + chord.intervals[1]}; break;
      case '7': keys = {root + (chord.intervals.size() > 2 ? chord.intervals[2] : 12)}; break;
      case '8': keys = {root + 12}; break;
      // Before a C chord in the bass the root is 36, so this plays 35.
      case 'a': keys = {InRange(following.root, low) - 1}; break;
      case 'c':
        keys.push_back(root);
        // Each tone is folded into the same octave, which may put it below the root: F major from
        // 55 gives 65, 57 and 60.
        for (int interval : chord.intervals) keys.push_back(InRange(chord.root + interval, low));
        break;
      case 'p': {
        // Power chords have a low range of their own, whatever the role.
        int bottom = InRange(chord.root, 40);
        keys = {bottom, bottom + 7, bottom + 12};
        break;
      }
      default: Fail(tune, std::string("unknown pattern symbol '") + symbol + "'");
    }
    int start = barStart + i * kStep;
    // A note held for four steps spans 480 ticks and sounds for 240 at a gate of 0.5. The floor of
    // 30 ticks keeps a very small gate from giving an empty note.
    int length = std::max(kStep / 4, static_cast<int>((end - i) * kStep * part.gate));
    int velocity = part.velocity + Accent(i * kStep);
    for (int key : keys) track.Note(start, length, channel, key, velocity);
  }
}

void PlayDrumBar(MidiTrackWriter& track, const std::vector<DrumLine>& lines, int barStart,
                 const Tune& tune) {
  // Lines are written one after another, so step 15 of one comes before step 0 of the next: the
  // track writer has to take notes out of time order.
  for (const DrumLine& line : lines) {
    if (line.steps.size() != kStepsPerBar) Fail(tune, "a drum line needs 16 steps");
    for (int i = 0; i < kStepsPerBar; ++i) {
      char hit = line.steps[i];
      int velocity = hit == 'X' ? 118 : hit == 'x' ? 96 : hit == 'o' ? 62 : 0;
      // Velocity 0 means either a '.' or a symbol that isn't known, and only the first is allowed.
      if (hit != '.' && velocity == 0) Fail(tune, std::string("unknown drum symbol '") + hit + "'");
      if (velocity > 0) track.Note(barStart + i * kStep, kStep, kDrumChannel, line.key, velocity);
    }
  }
}

}  // namespace

std::vector<std::uint8_t> ArrangeTune(const Tune& tune) {
  std::map<char, ParsedSection> sections;
  // Sections the form never plays are parsed and checked as well. When two share a name, the first
  // is kept.
  for (const Section& s : tune.sections) sections.emplace(s.name, ParseSection(tune, s));

  // The whole tune as a list of bars: where each bar starts, its chords, its section.
  struct BarRef {
    // Points into the sections map, which must not change while the bar list is in use.
    const ParsedSection* section;
    int index;
  };
  std::vector<BarRef> bars;
  std::vector<int> sectionStarts;
  for (char name : tune.form) {
    auto it = sections.find(name);
    if (it == sections.end()) Fail(tune, std::string("the form names a missing section ") + name);
    // Taken before this section's bars are added: with an A of 8 bars, "AAB" starts its sections
    // at 0, 15360 and 30720.
    sectionStarts.push_back(static_cast<int>(bars.size()) * kBar);
    for (int i = 0; i < static_cast<int>(it->second.bars.size()); ++i) bars.push_back({&it->second, i});
  }
  if (bars.empty()) Fail(tune, "the tune has no bars");
  const int end = static_cast<int>(bars.size()) * kBar;

  MidiTrackWriter conductor;
  conductor.TrackName(0, tune.title);
  conductor.TimeSignature(0, 4, 4);
  // MIDI tempo is in microseconds per quarter note: 120 bpm gives 500000.
  conductor.Tempo(0, static_cast<std::uint32_t>(60000000 / tune.bpm));
  // This copies the conductor, so its events must be in place by now; its end is set on the copy,
  // with the other tracks.
  std::vector<MidiTrackWriter> tracks{conductor};

  // Lead, and its double an octave down.
  for (int pass = 0; pass < 2; ++pass) {
    int program = pass == 0 ? tune.leadProgram : tune.doubleProgram;
    if (program < 0) continue;
    int channel = pass == 0 ? kLeadChannel : kDoubleChannel;
    MidiTrackWriter track;
    ChannelSetup(track, channel, program, pass == 0 ? tune.leadVolume : tune.leadVolume * 3 / 4, 64,
                 pass == 0 ? "Lead" : "Lead double");
    for (std::size_t s = 0; s < tune.form.size(); ++s) {
      const ParsedSection& section = sections.at(tune.form[s]);
      for (const Note& note : section.melody) {
        // Rests have done their work in parsing, where they moved the following notes along.
        if (note.key < 0) continue;
        int start = sectionStarts[s] + note.start;
        int length = std::max(kStep / 2, static_cast<int>(note.length * tune.leadGate));
        // The double plays 8 softer than the lead, besides its lower channel volume.
        int velocity = tune.leadVelocity + Accent(note.start % kBar) - (pass == 0 ? 0 : 8);
        track.Note(start, length, channel, note.key - 12 * pass, velocity);
      }
    }
    tracks.push_back(track);
  }

  const struct {
    const PatternPart* part;
    Role role;
    int channel;
    const char* name;
  } kParts[] = {{&tune.chords, Role::kChords, kChordChannel, "Chords"},
                {&tune.arpeggio, Role::kArpeggio, kArpChannel, "Arpeggio"},
                {&tune.bass, Role::kBass, kBassChannel, "Bass"}};
  for (const auto& p : kParts) {
    if (p.part->program < 0) continue;
    MidiTrackWriter track;
    ChannelSetup(track, p.channel, p.part->program, p.part->volume, p.part->pan, p.name);
    for (std::size_t b = 0; b < bars.size(); ++b) {
      const BarRef& bar = bars[b];
      const BarRef& next = bars[(b + 1) % bars.size()];  // the tune loops to its top
      PlayPatternBar(track, p.channel, *p.part, p.role, bar.section->bars[bar.index],
                     next.section->bars[next.index].front(), static_cast<int>(b) * kBar, tune);
    }
    tracks.push_back(track);
  }

  MidiTrackWriter drums;
  ChannelSetup(drums, kDrumChannel, 0, tune.drumVolume, 64, "Drums");
  for (std::size_t b = 0; b < bars.size(); ++b) {
    const BarRef& bar = bars[b];
    bool lastOfSection = bar.index + 1 == static_cast<int>(bar.section->bars.size());
    // The fill comes first, so a section of one bar plays nothing else when there is a fill. Any
    // section not named 'A' takes grooveB.
    const std::vector<DrumLine>& lines =
        lastOfSection && !tune.fill.empty()                  ? tune.fill
        : bar.section->name != 'A' && !tune.grooveB.empty() ? tune.grooveB
                                                             : tune.groove;
    PlayDrumBar(drums, lines, static_cast<int>(b) * kBar, tune);
    // Added on top of the bar's own lines, each time a section starts, repeats included.
    if (bar.index == 0 && tune.crashVelocity > 0) {
      drums.Note(static_cast<int>(b) * kBar, kStep, kDrumChannel, kCrashKey, tune.crashVelocity);
    }
  }
  tracks.push_back(drums);

  // Comes after all notes are in. Every track ends on the last bar line, even where its part falls
  // silent sooner, so all have the length of the loop.
  for (MidiTrackWriter& track : tracks) track.EndOfTrack(end);
  return EncodeMidiFile(kQuarter, tracks);
}

}  // namespace glintrow::music
