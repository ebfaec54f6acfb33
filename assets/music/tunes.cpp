// The ten level tunes. Each is an A section and a B section of eight bars over a chord
// progression, played in a form that comes back to the top bar (the tune loops). They
// grow livelier level by level: a faster beat, busier melodies, more parts and brighter
// instruments. General MIDI programs and drum keys are named where they are used.
#include "score.h"

namespace glintrow::music {

namespace {

// General MIDI programs.
enum Program {
  // These are zero-based program numbers, as they are sent in a MIDI program change. Printed
  // General MIDI tables count from 1, so the vibraphone is 12 there and 11 here.
  kPiano = 0, kBrightPiano = 1, kElectricPiano = 4, kVibraphone = 11, kMarimba = 12,
  kNylonGuitar = 24, kCleanGuitar = 27, kOverdriveGuitar = 29, kDistortionGuitar = 30,
  kAcousticBass = 32, kFingerBass = 33, kPickBass = 34, kSlapBass = 36, kSynthBass1 = 38,
  kSynthBass2 = 39, kViolin = 40, kHarp = 46, kStrings = 48, kTrumpet = 56, kBrass = 61,
  kAltoSax = 65, kFlute = 73, kSquareLead = 80, kSawLead = 81, kWarmPad = 89, kSteelDrums = 114
};

// General MIDI drum keys.
enum Drum {
  // These are note numbers on the percussion channel, not programs. The two enums overlap (46 is
  // both kHarp and kOpenHat) and both convert silently to int, so the compiler will not catch a
  // drum key passed where a program is expected.
  kKick = 36, kSideStick = 37, kSnare = 38, kClap = 39, kFloorTom = 43, kClosedHat = 42,
  kLowTom = 45, kOpenHat = 46, kMidTom = 48, kHighTom = 50, kRide = 51, kTambourine = 54,
  kHighConga = 63, kMaracas = 70
};

// Builds one accompaniment part from values in a fixed order. Volume and velocity are neighbouring
// ints, so swapping them compiles without complaint. A part that gives no pan gets 64, the centre
// of the MIDI range; lower values lean left and higher ones right.
PatternPart Part(int program, const char* pattern, int volume, int velocity, double gate,
                 int pan = 64) {
  // Starting from a default PatternPart means that any field not assigned below keeps the default
  // from its own declaration.
  PatternPart p;
  p.program = program;
  p.pattern = pattern;
  p.volume = volume;
  p.velocity = velocity;
  p.gate = gate;
  p.pan = pan;
  return p;
}

// Level 1: a calm morning in C major. Vibraphone over a soft pad, half-note bass.
Tune Tune01() {
  // Each tune starts from a default Tune and assigns just what it needs. This one sets no
  // leadVolume, crashVelocity or arpeggio, for instance, so those stay at the defaults of Tune.
  Tune t;
  t.fileName = "m01.mid";
  t.title = "Morning Garden";
  t.bpm = 92;
  t.leadProgram = kVibraphone;
  t.leadVelocity = 84;
  // A pattern is one bar of sixteen characters, one per sixteenth note. Counting from 0, the marks
  // here stand at steps 0 and 8, which gives the two half notes. A longer or shorter string would
  // no longer match the bar.
  t.bass = Part(kAcousticBass, "1.......5.......", 100, 84, 0.95);
  t.chords = Part(kWarmPad, "c...............", 62, 60, 0.98, 50);
  t.groove = {{kKick, "x.......x......."},
              {kSideStick, "....o.......o..."},
              {kClosedHat, "o.o.o.o.o.o.o.o."}};
  // The B groove is written out whole, not as a change to the first one: kick and side stick are
  // repeated unchanged and the ride takes over the closed hi-hat's steps.
  t.grooveB = {{kKick, "x.......x......."},
               {kSideStick, "....o.......o..."},
               {kRide, "o.o.o.o.o.o.o.o."}};
  // The fill keeps the groove's first three beats and changes the last one. The closed hi-hat
  // leaves out step 14, where the open one sounds, as one pair of cymbals cannot be both.
  t.fill = {{kKick, "x.......x......."},
            {kSideStick, "....o.......o.o."},
            {kClosedHat, "o.o.o.o.o.o.o..."},
            {kOpenHat, "..............o."}};
  t.drumVolume = 80;
  // Each section holds its letter, its chords and its melody. The eight chord entries pair up with
  // the eight melody bars, and a comma splits a bar in two: over "Dm,G" the melody plays F A, then
  // G B. The string literals are joined by the compiler, so the bar line at the end of the first
  // one is needed to keep bars four and five apart.
  t.sections = {
      {'A', "C Am F G C Am Dm,G C",
       "E5q G5q C6q B5e A5e | A5h E5q C5q | F5q A5q C6q A5q | G5h. rq |"
       "E5q G5q C6q D6e E6e | C6h A5q E5q | F5q A5q G5q B5q | C6h. rq"},
      {'B', "F G Em Am F G Dm7 G7",
       "A5q. G5e F5q A5q | B5q. A5e G5h | G5q B5q E6q D6q | C6h A5h |"
       "A5q C6q F6q E6e D6e | D6h B5h | C6q A5q F5q A5q | G5h B5q D6q"}};
  // Each letter must name a section above. Four sections of eight bars make 32 bars or 128 beats,
  // about 83 seconds at this tempo. The B section ends on G7, which pulls back to the C that opens
  // A.
  t.form = "AABA";
  return t;
}

// Level 2: a stroll in F major. Flute, piano chords in a three-three-two lilt.
Tune Tune02() {
  Tune t;
  t.fileName = "m02.mid";
  t.title = "Meadow Walk";
  t.bpm = 100;
  t.leadProgram = kFlute;
  t.leadVelocity = 90;
  // Bass and chords strike together at steps 0, 6 and 12, so the bar divides into 6 + 6 + 4
  // sixteenths. That is the three-three-two lilt counted in eighths; move a note in one part and
  // the other has to follow.
  t.bass = Part(kFingerBass, "1.....1.....5...", 100, 86, 0.85);
  t.chords = Part(kPiano, "c.....c.....c...", 78, 68, 0.9, 48);
  t.groove = {{kKick, "x.....x...x....."},
              {kSnare, "....o.......o..."},
              {kClosedHat, "x.o.x.o.x.o.x.o."}};
  // The hi-hat stops after step 10 to leave the last beat to the snare, which plays steps 12, 14
  // and 15.
  t.fill = {{kKick, "x.....x...x....."},
            {kSnare, "....o.......o.ox"},
            {kClosedHat, "x.o.x.o.x.o....."}};
  t.crashVelocity = 70;
  t.drumVolume = 85;
  // The last bar of B spells out C7 (E, G, Bb, C), so the return to A in F major sounds like an
  // arrival.
  t.sections = {
      {'A', "F Dm Bb C F Dm Gm,C F",
       "C5e F5e A5e C6e A5q F5q | D5q. F5e A5h | Bb5e A5e G5e F5e D5q F5q | G5h E5q C5q |"
       "F5e A5e C6e F6e E6q C6q | D6q. C6e A5h | Bb5q G5q E5q G5q | F5h. rq"},
      {'B', "Bb C Am Dm Gm C Bb C7",
       "D6q. C6e Bb5q D6q | C6h G5h | A5e C6e E6e C6e A5q E5q | F5h. rq |"
       "G5e Bb5e D6e Bb5e G5q D5q | E5q. F5e G5h | F5q D5q Bb4q D5q | E5q G5q Bb5q C6q"}};
  t.form = "AABA";
  return t;
}

// Level 3: G major on marimba, a picked nylon guitar and a first open hi-hat.
Tune Tune03() {
  Tune t;
  t.fileName = "m03.mid";
  t.title = "Lantern Path";
  t.bpm = 106;
  t.leadProgram = kMarimba;
  t.leadVelocity = 96;
  t.bass = Part(kFingerBass, "1...1.5.1...5.8.", 100, 88, 0.8);
  // The picked guitar stands in for block chords: this tune sets no chords part. It plays eighth
  // notes up to the octave and back down.
  t.arpeggio = Part(kNylonGuitar, "1.3.5.8.5.3.1.3.", 72, 70, 1.0, 44);
  t.groove = {{kKick, "x.....x.x......."},
              {kSnare, "....x.......x..."},
              {kClosedHat, "x.x.x.x.x.x.x..."},
              {kOpenHat, "..............o."}};
  t.grooveB = {{kKick, "x.....x.x......."},
               {kSnare, "....x.......x..."},
               {kRide, "x.x.x.x.x.x.x.x."}};
  t.fill = {{kKick, "x.....x.x......."},
            {kSnare, "....x.....x.x.xx"},
            {kClosedHat, "x.x.x.x.x......."}};
  t.crashVelocity = 80;
  t.drumVolume = 90;
  // Sharps and flats are written on every note that needs them, since the tune states no key. In G
  // major each F sharp is therefore spelled F#, and a bare F would be a different pitch.
  t.sections = {
      {'A', "G Em C D G Em Am,D G",
       "D5e G5e B5e D6e B5e G5e D5q | E5e G5e B5e E6e D6q B5q | C6e B5e A5e G5e E5q G5q |"
       "F#5q A5q D6h | B5e C6e D6e B5e G5q B5q | E6q D6e B5e G5q E5q |"
       "C6e B5e A5q F#5e G5e A5q | G5h. rq"},
      {'B', "C D Bm Em C D Am7 D7",
       "E6q. D6e C6e B5e A5q | D6h A5h | B5e D6e F#6e D6e B5q F#5q | G5h E5h |"
       "C6e E6e G6e E6e C6q G5q | F#5q A5q D6q F#6q | E6q C6e A5e G5q E5q | F#5q A5q C6q D6q"}};
  t.form = "AABA";
  return t;
}

// Level 4: A minor with a saxophone, off-beat electric piano and sixteenth hi-hats.
Tune Tune04() {
  Tune t;
  t.fileName = "m04.mid";
  t.title = "Copper Kites";
  t.bpm = 112;
  t.leadProgram = kAltoSax;
  t.leadVelocity = 92;
  // The first four bass notes, at steps 0, 3, 6 and 10, fall exactly on the kick drum's steps in
  // all three drum patterns below. Steps 12 and 14 then lead into the next bar.
  t.bass = Part(kFingerBass, "1..1..5...1.5.8.", 100, 88, 0.85);
  // The chords fall at steps 2, 6, 10 and 14, halfway between the beats at 0, 4, 8 and 12.
  t.chords = Part(kElectricPiano, "--c.--c.--c.--c.", 80, 72, 0.8, 44);
  t.groove = {{kKick, "x..x..x...x....."},
              {kSnare, "....x.......x..."},
              {kClosedHat, "xoxoxoxoxoxoxoxo"}};
  t.grooveB = {{kKick, "x..x..x...x....."},
               {kSnare, "....x.......x..."},
               {kClap, "....x.......x..."},
               {kRide, "x.x.x.x.x.x.x.x."}};
  t.fill = {{kKick, "x..x..x...x....."},
            {kSnare, "....x...x.x.xxxx"},
            {kClosedHat, "xoxoxoxo........"}};
  t.crashVelocity = 90;
  // Bar seven of A changes from Dm to E7 halfway, and the melody changes with it: F E D, then G# B
  // E. The G# is the third of E7 and leads back to A minor, so it must not be flattened to the
  // plain G used elsewhere.
  t.sections = {
      {'A', "Am F C G Am F Dm,E7 Am",
       "A4e C5e E5q. D5e C5q | A4q. G4e F4q A4q | G4e C5e E5e G5e E5q C5q | D5q B4q G4h |"
       "E5e A5e C6e A5e E5q. C5e | A5q F5q C5q F5q | F5e E5e D5q G#4e B4e E5q | A4h. rq"},
      {'B', "Dm G C F Dm E7 Am E7",
       "D5e F5e A5e D6e C6q A5q | B5q. A5e G5h | E5e G5e C6e E6e D6q C6q | A5h. rq |"
       "F5e A5e D6q C6e A5e F5q | G#5q B5q D6q B5q | C6q. B5e A5h | B4q D5q E5h"}};
  t.form = "AABA";
  return t;
}

// Level 5: D major, trumpet and strummed guitar, tambourine on the back beat.
Tune Tune05() {
  Tune t;
  t.fileName = "m05.mid";
  t.title = "Tidepool Run";
  t.bpm = 118;
  t.leadProgram = kTrumpet;
  t.leadVelocity = 92;
  t.leadVolume = 92;
  t.bass = Part(kPickBass, "1.1.1.1.5.5.8.8.", 100, 88, 0.7);
  t.chords = Part(kCleanGuitar, "c-c-c-c-c-c-c-c-", 68, 70, 0.5, 40);
  t.groove = {{kKick, "x.....x.x.....x."},
              {kSnare, "....x.......x..."},
              {kClosedHat, "x.x.x.x.x.x.x..."},
              {kOpenHat, "..............x."},
              {kTambourine, "....x.......x..."}};
  t.grooveB = {{kKick, "x.....x.x.....x."},
               {kSnare, "....x.......x..."},
               {kRide, "x.x.x.x.x.x.x.x."},
               {kTambourine, "..x...x...x...x."}};
  // A run down the drums: snare at step 10, then mid, low and floor tom at 12, 14 and 15. Kick and
  // hi-hat fall silent after step 6 so that the run stands out.
  t.fill = {{kKick, "x.....x........."},
            {kSnare, "....x...x.x....."},
            {kMidTom, "............x..."},
            {kLowTom, "..............x."},
            {kFloorTom, "...............x"},
            {kClosedHat, "x.x.x.x........."}};
  t.crashVelocity = 95;
  t.sections = {
      {'A', "D Bm G A D Bm Em,A D",
       "D5e F#5e A5q A5e B5e A5q | F#5e D5e B4q. D5e F#5q | G5e F#5e E5e D5e B4q D5q | E5h. rq |"
       "A5e A5e A5e B5e A5q F#5q | D6q. C#6e B5h | G5e F#5e E5q C#5e D5e E5q | D5h. rq"},
      {'B', "G A F#m Bm G A Em A7",
       "B5q. A5e G5q B5q | C#6q. B5e A5h | A5e F#5e C#5e F#5e A5q C#6q | B5h. rq |"
       "D6e B5e G5e B5e D6q B5q | C#6e A5e E5e A5e C#6q E6q | G5q F#5q E5q D5q | C#5q E5q G5q A5q"}};
  t.form = "AABA";
  return t;
}

// Level 6: a calypso in C major. Steel drums, slap bass, maracas and congas.
Tune Tune06() {
  Tune t;
  t.fileName = "m06.mid";
  t.title = "Harbor Lights";
  t.bpm = 124;
  t.leadProgram = kSteelDrums;
  t.leadVelocity = 100;
  t.bass = Part(kSlapBass, "1..1..5...1.5...", 100, 90, 0.7);
  // The first three chords are on the off-beats, but the last comes at step 13 instead of 14, a
  // sixteenth early, which gives the bar its push.
  t.chords = Part(kBrightPiano, "--c.--c.--c.-c.-", 72, 70, 0.8, 40);
  t.groove = {{kKick, "x.....x.x.....x."},
              {kSnare, "....x.......x..."},
              {kClosedHat, "x.x.x.x.x.x.x.x."},
              {kMaracas, "xoxoxoxoxoxoxoxo"}};
  // The conga shares steps 2, 10 and 13 with the piano chords and adds step 5 of its own, so a
  // change to either rhythm alters how they lock together.
  t.grooveB = {{kKick, "x.....x.x.....x."},
               {kSnare, "....x.......x..."},
               {kRide, "x.x.x.x.x.x.x.x."},
               {kHighConga, "..x..x....x..x.."}};
  t.fill = {{kKick, "x.....x.x......."},
            {kSnare, "....x.....x.xxxx"},
            {kClosedHat, "x.x.x.x.x.x....."}};
  t.crashVelocity = 95;
  // Bars seven and eight of B both split their chords, so that line names ten chords for eight
  // bars. Each melody bar still adds up to four beats; the first one of A is 0.5 + 0.25 + 0.25 +
  // 0.5 + 1.5 + 0.5 + 0.5.
  t.sections = {
      {'A', "C F G C Am F G7 C",
       "E5e G5s G5s C6e E6q. D6e C6e | A5e C6e A5e F5q. A5e C6e | B5e D6e B5e G5e F5q D5q |"
       "E5e G5e C6q rq C6e D6e | E6q. D6e C6e A5e E5q | F5e A5e C6e F6e E6q C6q |"
       "D6e B5e G5e F5e D5e F5e G5e B5e | C6q G5q C5q rq"},
      {'B', "F G Em Am Dm G Em,A7 Dm,G7",
       "A5q. G5e F5e G5e A5q | B5q. A5e G5e A5e B5q | E6e D6e B5e G5e E5q G5q | A5h C6e B5e A5q |"
       "F5e A5e D6e F6e E6e D6e C6e A5e | B5q. G5e D5q G5q | G5e B5e E6q C#6e E6e G6q |"
       "F6e D6e A5q G5e B5e D6q"}};
  t.form = "AABA";
  return t;
}

// Level 7: a fiddle tune in E minor over strings, harp and a driving synth bass.
Tune Tune07() {
  Tune t;
  t.fileName = "m07.mid";
  t.title = "Glass Canyon";
  t.bpm = 130;
  t.leadProgram = kViolin;
  t.leadVelocity = 96;
  t.leadGate = 0.95;
  t.bass = Part(kSynthBass1, "1.1.8.1.1.5.8.5.", 96, 90, 0.6);
  t.chords = Part(kStrings, "c...............", 58, 62, 0.98, 40);
  // The harp's pan of 88 mirrors the strings' 40, each 24 away from the centre at 64, which keeps
  // the two accompaniments apart.
  t.arpeggio = Part(kHarp, "1.3.5.8.5.3.5.8.", 66, 66, 1.0, 88);
  t.groove = {{kKick, "x.....x.x.x....."},
              {kSnare, "....x.......x..."},
              {kClosedHat, "xoxoxoxoxoxoxoxo"}};
  t.grooveB = {{kKick, "x.....x.x.x....."},
               {kSnare, "....x.......x..."},
               {kClap, "....x.......x..."},
               {kRide, "x.x.x.x.x.x.x.x."}};
  t.fill = {{kKick, "x.....x.x.....x."},
            {kSnare, "....x...x.x....."},
            {kHighTom, "............xx.."},
            {kMidTom, "..............x."},
            {kLowTom, "...............x"},
            {kClosedHat, "xoxoxoxo........"}};
  t.crashVelocity = 100;
  t.sections = {
      {'A', "Em C G D Em C Am,B7 Em",
       "E5e F#5e G5e B5e E6q D6e B5e | C6s D6s C6e B5e A5e G5q E5q | D5e G5e B5e D6e G6q F#6e E6e |"
       "F#6q. E6e D6q A5q | B5s C6s B5s A5s G5e E5e B5q G5q | E6e G6e E6e C6e G5q C6q |"
       "A5e C6e E6e C6e B5e A5e F#5e D#5e | E5h. rq"},
      {'B', "C D Bm Em Am D G,C B7",
       "G5e C6e E6e G6e E6e C6e G5q | F#5e A5e D6e F#6e A6q F#6q | F#6e D6e B5e D6e F#6e B6e A6q |"
       "G6q. F#6e E6h | E6s D6s C6e B5e A5e C6e E6e A6q | F#6q E6e D6e A5q F#5q |"
       "B5e D6e G6q E6e C6e G5q | F#5e A5e B5e D#6e F#6q D#6q"}};
  t.form = "AABA";
  return t;
}

// Level 8: G minor, a square-wave lead over power chords and rock drums.
Tune Tune08() {
  Tune t;
  t.fileName = "m08.mid";
  t.title = "Iron Comet";
  t.bpm = 138;
  t.leadProgram = kSquareLead;
  t.leadVolume = 78;
  t.leadVelocity = 96;
  t.bass = Part(kSynthBass2, "1.8.1.8.1.8.1.8.", 96, 92, 0.6);
  // Power chords leave out the third, which would turn muddy through an overdriven sound. The
  // strokes at 0, 3, 6 and 8, 11, 14 repeat one three-three-two figure in each half of the bar.
  t.chords = Part(kOverdriveGuitar, "p.-p.-p.p.-p.-p.", 68, 84, 0.9, 40);
  t.groove = {{kKick, "x.....x.x.x....."},
              {kSnare, "....X.......X..."},
              {kClosedHat, "x.x.x.x.x.x.x.x."}};
  t.grooveB = {{kKick, "x.x...x.x.x...x."},
               {kSnare, "....X.......X..."},
               {kClosedHat, "xoxoxoxoxoxoxoxo"}};
  t.fill = {{kKick, "x.....x.x......."},
            {kSnare, "....X...x.x.xXxX"},
            {kClosedHat, "x.x.x.x........."}};
  t.crashVelocity = 105;
  // Bar seven of A moves from Cm to D, so the melody has Eb in its first half and F# in its
  // second. Both belong: F# is the third of D and leads up to G.
  t.sections = {
      {'A', "Gm Eb Bb F Gm Eb Cm,D Gm",
       "G5e G5e Bb5e D6e C6e Bb5e A5e Bb5e | G5q. Eb5e G5e Bb5e Eb6q | F6e D6e Bb5e D6e F6e D6e Bb5q |"
       "C6q. A5e F5h | D6s C6s Bb5e G5e Bb5e D6q G6q | F6e Eb6e D6e C6e Bb5q G5q |"
       "C6e Eb6e G5e C6e A5e C6e F#5e A5e | G5h. rq"},
      {'B', "Eb F D Gm Cm F Eb,D D7",
       "Bb5q G5e Bb5e Eb6q D6e C6e | C6q A5e C6e F6q Eb6e D6e | D6e F#6e A6e F#6e D6q A5q |"
       "Bb5q. A5e G5h | G5e C6e Eb6e G6e Eb6e C6e G5q | A5e C6e F6e A6e F6q C6q |"
       "G6e F6e Eb6q F#6e E6e D6q | C6e A5e F#5e A5e D6q rq"}};
  t.form = "AABA";
  return t;
}

// Level 9: D minor, a sawtooth lead doubled below, distorted guitar and a sixteenth arpeggio.
Tune Tune09() {
  Tune t;
  t.fileName = "m09.mid";
  t.title = "Thunder Step";
  t.bpm = 148;
  t.leadProgram = kSawLead;
  t.leadVolume = 80;
  t.leadVelocity = 98;
  // A second instrument doubles the lead. Level 10 uses the same pair of sounds with their roles
  // exchanged.
  t.doubleProgram = kSquareLead;
  t.bass = Part(kPickBass, "1.1.8.1.1.1.8.1.", 100, 92, 0.6);
  t.chords = Part(kDistortionGuitar, "p...p.p...p.p.p.", 62, 84, 0.85, 40);
  // All sixteen steps are filled, four rising notes to each beat, so the part is kept well below
  // the lead in volume (50 against 80) and placed off to the right.
  t.arpeggio = Part(kSquareLead, "1358135813581358", 50, 60, 0.6, 90);
  t.groove = {{kKick, "x.x...x.x.x...x."},
              {kSnare, "....x.......x..."},
              {kClosedHat, "XoxoXoxoXoxoXoxo"}};
  t.grooveB = {{kKick, "x.x...x.x.x...x."},
               {kSnare, "....x.......x..."},
               {kClap, "....x.......x..."},
               {kRide, "x.x.x.x.x.x.x.x."}};
  t.fill = {{kKick, "x.x...x.x......."},
            {kSnare, "....x...x.x.xxxx"},
            {kClosedHat, "XoxoXoxo........"}};
  t.crashVelocity = 105;
  t.sections = {
      {'A', "Dm Bb C A Dm Bb Gm,A Dm",
       "D5e F5e A5e D6e rs D6s C6e A5q | Bb5q. A5e G5e F5e D5q | E5e G5e C6e E6e G6q E6q |"
       "C#6q. A5e E5h | F6s E6s D6s C6s A5e D6e F6e A6e D6q | Bb5e D6e F6e D6e Bb5q F5q |"
       "G5e Bb5e D6q C#6e E6e A5q | D6h. rq"},
      {'B', "Gm C F Dm Bb C A A7",
       "G5e Bb5e D6e G6e F6e D6e Bb5q | C6q. E6e G6h | A6e F6e C6e A5e F5e A5e C6q |"
       "D6q. C6e A5h | F6s D6s Bb5e F6s D6s Bb5e D6e F6e Bb6q | G6e E6e C6e E6e G6q C7q |"
       "A6q. G6e E6e C#6e A5q | G5e A5e C#6e E6e G6q A6q"}};
  // The second B makes this form 40 bars, or 160 beats, which lasts about 65 seconds at 148 beats
  // a minute.
  t.form = "AABBA";
  return t;
}

// Level 10: the race in A minor. Doubled leads, brass stabs, four-on-the-floor drums.
Tune Tune10() {
  Tune t;
  t.fileName = "m10.mid";
  t.title = "Final Rush";
  t.bpm = 160;
  t.leadProgram = kSquareLead;
  t.leadVolume = 80;
  t.leadVelocity = 100;
  t.doubleProgram = kSawLead;
  t.bass = Part(kSynthBass1, "1.1.8.1.1.1.8.a.", 100, 94, 0.6);
  t.chords = Part(kBrass, "c..c..c...c.-c.-", 66, 84, 0.7, 40);
  t.arpeggio = Part(kSquareLead, "1358135813581358", 48, 60, 0.6, 90);
  // The two hi-hats interlock: the closed one rests at steps 2, 6, 10 and 14, exactly where the
  // open one sounds. Edit them as a pair.
  t.groove = {{kKick, "x...x...x...x..."},
              {kSnare, "....X.......X..."},
              {kClosedHat, "xo.oxo.oxo.oxo.o"},
              {kOpenHat, "..x...x...x...x."}};
  t.grooveB = {{kKick, "x...x...x...x..."},
               {kSnare, "....X.......X..."},
               {kClap, "....x.......x..."},
               {kRide, "x.x.x.x.x.x.x.x."}};
  t.fill = {{kKick, "x...x...x...x..."},
            {kSnare, "....X...x.x.xxxx"},
            {kClosedHat, "xoxoxoxo........"}};
  t.crashVelocity = 110;
  t.sections = {
      {'A', "Am F G Em Am F Dm,E Am",
       "A5e C6e E6e A6e G6e E6e C6e E6e | F6q. E6e C6e A5e F5q | G5s A5s B5e D6e G6e F6e D6e B5q |"
       "E6q. D6e B5h | C6e E6e A6e E6e C6e E6e A6q | A6e G6e F6e E6e C6q A5q |"
       "D6e F6e A6q G#6e B6e E6q | A6q E6q A5q rq"},
      {'B', "F G C Am Dm E F,G E7",
       "C6e F6e A6e F6e C6q F6q | D6e G6e B6e G6e D6q B5q | E6s D6s C6e G5e C6e E6e G6e C7q |"
       "B6q. A6e E6h | F6e E6e D6e A5e D6e F6e A6q | G#6q. F#6e E6e B5e G#5q |"
       "A5e C6e F6q B5e D6e G6q | G#6e E6e D6e B5e G#5q E5q"}};
  // At 160 beats a minute the 160 beats of this form take one minute; without the repeat of B they
  // would take 48 seconds.
  t.form = "AABBA";
  return t;
}

}  // namespace

// Builds all ten tunes afresh on each call and returns them in level order, so index 0 holds level
// 1. The file names m01 to m10 follow the same order, so a tune moved in this list should have its
// file name checked too.
std::vector<Tune> LevelTunes() {
  return {Tune01(), Tune02(), Tune03(), Tune04(), Tune05(),
          Tune06(), Tune07(), Tune08(), Tune09(), Tune10()};
}

}  // namespace glintrow::music
