// The FluidSynth set-up the music is played with: one place for the player, and for the
// tests and benchmarks that render tunes offline the way the game plays them.
#pragma once

#include <fluidsynth.h>

#include <string>

namespace glintrow {

// A synth with the sound font loaded, or the user-facing reason why there is none.
// Plain data: Free() releases it.
struct MusicSynth {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  std::string error;

  void Free();
};

// Loads the sound font into a new synth rendering at sampleRate. Takes 50 to 200 ms and
// about 8 MB; the player does it once, on a background thread.
MusicSynth LoadMusicSynth(const std::string& soundFont, int sampleRate);

}  // namespace glintrow
