// The FluidSynth set-up the music is played with: one place for the player, and for the
// tests and benchmarks that render tunes offline the way the game plays them.
#pragma once

#include <fluidsynth.h>

#include <cstdint>
#include <span>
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

// A MIDI player on `synth` for the tune in `midi` (which must outlive it), at its start and
// not yet playing; nullptr when out of memory.
fluid_player_t* NewTunePlayer(fluid_synth_t* synth, std::span<const std::uint8_t> midi);

}  // namespace glintrow
