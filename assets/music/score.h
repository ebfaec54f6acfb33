// The game's tunes written as readable note data, and the arranger that turns one into a
// Standard MIDI File.
//
// Notation
//   Melody: notes separated by spaces, bars by '|'. A note is a pitch and a length:
//     pitch  C4 (middle C), F#5, Bb4, or r for a rest
//     length w h q e s (whole, half, quarter, eighth, sixteenth), t (triplet eighth);
//            a '.' dots it, and '+' ties lengths: "G5h+e".
//     Every bar must fill 4/4 exactly; the arranger refuses a tune that does not.
//   Chords: one chord per bar separated by spaces, or two per bar joined by ',' (one per
//     half bar): "C Am Dm,G C". Qualities: m 7 maj7 m7 sus2 sus4 dim m7b5.
//   Patterns: one bar of sixteenth steps, 16 characters, played over the bar's chord:
//     1 3 5 7 chord root, third, fifth, seventh (the octave when the chord has none)
//     8 root an octave up, a a semitone under the root of the chord that follows
//     c the whole chord, p a power chord (root, fifth, octave)
//     . holds the note before, - silence
//   Drums: one line of 16 steps per General MIDI drum key: x hit, X accent, o soft, . none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glintrow::music {

struct DrumLine {
  int key;            // General MIDI percussion key (36 kick, 38 snare, 42 closed hat...)
  std::string steps;  // 16 steps
};

struct Section {
  char name;
  std::string chords;
  std::string melody;
};

// An accompanying part that follows the chords with a one-bar pattern.
struct PatternPart {
  int program = -1;  // -1: the part is not used
  std::string pattern;
  int volume = 90;   // channel volume (CC 7)
  int pan = 64;
  int velocity = 80;
  double gate = 0.9;  // share of each step's length the note sounds
};

struct Tune {
  std::string fileName;
  std::string title;
  int bpm = 120;
  int leadProgram = 0;
  int leadVolume = 100;
  int leadVelocity = 90;
  double leadGate = 0.92;
  int doubleProgram = -1;  // a second lead an octave under the first, -1 for none
  PatternPart bass;
  PatternPart chords;
  PatternPart arpeggio;
  std::vector<DrumLine> groove;   // the usual drum bar
  std::vector<DrumLine> grooveB;  // the drum bar of the B sections (the usual one when empty)
  std::vector<DrumLine> fill;     // the last bar of every section
  int crashVelocity = 0;          // a crash on the first beat of every section, 0 for none
  int drumVolume = 100;
  std::vector<Section> sections;
  std::string form;  // section names in playing order, e.g. "AABA"
};

// The ten level tunes, m01.mid to m10.mid, in order.
std::vector<Tune> LevelTunes();

// Arranges a tune as a format 1 MIDI file: a tempo track, then lead, double, chords,
// arpeggio, bass and drums, each on its own channel (drums on channel 10). Every note
// ends by the last bar line, where every track ends. Throws std::invalid_argument when
// the note data are malformed (a bar that does not add up, an unknown chord).
std::vector<std::uint8_t> ArrangeTune(const Tune& tune);

}  // namespace glintrow::music
