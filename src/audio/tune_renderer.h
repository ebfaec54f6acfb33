// Rendering a tune ahead of time, for the build (assets/music) and for the checks that
// compare a rendering with the live synth. The game itself only decodes (rendered_tune.h).
#pragma once

#include <fluidsynth.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace glintrow {

// What a tune sounds like through the synth: the tune, then what rings after its end.
struct TuneAudio {
  int rate = 0;
  std::int64_t loopFrames = 0;  // from the start to the tune's last bar line
  std::vector<float> samples;   // interleaved stereo, the tune and then its tail

  std::int64_t Frames() const { return static_cast<std::int64_t>(samples.size() / 2); }
};

// Plays `midi` through `synth` (set up by LoadMusicSynth, exactly as the game's player) from
// its start to its end, then releases every note, as the player does when it goes back to the
// start, and lets the synth ring until it falls silent, for at most maxTailSeconds (faded out
// over the last half second when it rings that long). Throws std::runtime_error for a file
// that is no tune.
TuneAudio RenderTune(fluid_synth_t* synth, std::span<const std::uint8_t> midi, int rate, double maxTailSeconds);

// The rendering as Ogg Vorbis (VBR at `quality`, -0.1..1) with the comments that tie it to
// its MIDI file and mark its loop (rendered_tune.h).
std::vector<std::uint8_t> EncodeRendering(const TuneAudio& audio, const std::string& midiDigest,
                                          const std::string& soundFontName, float quality);

}  // namespace glintrow
