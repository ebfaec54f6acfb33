#include "audio/music_synth.h"

#include <filesystem>

#include "audio/sound_libraries.h"

namespace glintrow {

void MusicSynth::Free() {
  if (synth != nullptr) delete_fluid_synth(synth);
  if (settings != nullptr) delete_fluid_settings(settings);
  synth = nullptr;
  settings = nullptr;
}

// Set for background music at about 1 % of a core: reverb on (light, as the tunes send
// little to it), chorus off, enough voices for the busiest tune.
MusicSynth LoadMusicSynth(const std::string& soundFont, int sampleRate) {
  MusicSynth s;
  auto fail = [&s, &soundFont]() {
    s.Free();
    s.error = "Cannot play MIDI music: the sound font \"" + soundFont +
              "\" is missing or damaged. Install the package timgm6mb-soundfont.";
    return s;
  };
  std::error_code ec;
  if (std::string missing; !LoadSoundLibraries(&missing)) {
    s.error = "Cannot play MIDI music: " + missing + ".";
    return s;
  }
  if (!std::filesystem::is_regular_file(soundFont, ec)) return fail();
  s.settings = new_fluid_settings();
  if (s.settings == nullptr) return fail();
  fluid_settings_setnum(s.settings, "synth.sample-rate", sampleRate);
  fluid_settings_setint(s.settings, "synth.polyphony", 96);
  fluid_settings_setint(s.settings, "synth.reverb.active", 1);
  fluid_settings_setint(s.settings, "synth.chorus.active", 0);
  fluid_settings_setnum(s.settings, "synth.gain", 0.5);
  // Every sample in memory now, so no program change ever reads the disk while playing.
  fluid_settings_setint(s.settings, "synth.dynamic-sample-loading", 0);
  // The MIDI player keeps time by the samples rendered, not by a timer of its own.
  fluid_settings_setstr(s.settings, "player.timing-source", "sample");
  // A reset at the end of a tune would cut off its last notes; every tune sets up its channels.
  fluid_settings_setint(s.settings, "player.reset-synth", 0);
  s.synth = new_fluid_synth(s.settings);
  if (s.synth == nullptr) return fail();
  if (fluid_synth_sfload(s.synth, soundFont.c_str(), 1) == FLUID_FAILED) return fail();
  return s;
}

fluid_player_t* NewTunePlayer(fluid_synth_t* synth, std::span<const std::uint8_t> midi) {
  fluid_player_t* player = new_fluid_player(synth);
  if (player != nullptr) fluid_player_add_mem(player, midi.data(), midi.size());
  return player;
}

}  // namespace glintrow
