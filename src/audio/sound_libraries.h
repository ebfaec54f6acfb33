// The sound and gamepad libraries (SDL2, SDL2_mixer, FluidSynth, Vorbis) are opened when
// the game first needs them, once its window is on the screen, rather than when it
// starts: with the forty-odd libraries they bring in they cost the start 5-6 ms.
//
// Their functions are called through pointers of the same names in this namespace,
// which LoadSoundLibraries sets: code in namespace glintrow that includes this header
// calls them as it would the libraries' own, and nothing links the libraries.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <fluidsynth.h>
#include <vorbis/vorbisfile.h>

#include <string>

// Each library by its run-time name, with the functions the game calls in it.
#define GLINTROW_SDL_FUNCTIONS(X)                                                                    \
  X(SDL_SetHint) X(SDL_SetHintWithPriority) X(SDL_ResetHint) X(SDL_InitSubSystem) X(SDL_QuitSubSystem) \
  X(SDL_GetError) X(SDL_GetCurrentAudioDriver) X(SDL_RWFromConstMem) X(SDL_PumpEvents)               \
  X(SDL_PeepEvents) X(SDL_FlushEvents) X(SDL_GameControllerOpen) X(SDL_GameControllerClose)          \
  X(SDL_GameControllerGetJoystick) X(SDL_JoystickInstanceID)
#define GLINTROW_MIXER_FUNCTIONS(X)                                                                  \
  X(Mix_OpenAudioDevice) X(Mix_CloseAudio) X(Mix_AllocateChannels) X(Mix_QuerySpec) X(Mix_LoadWAV_RW) \
  X(Mix_FreeChunk) X(Mix_PlayChannel) X(Mix_HaltChannel) X(Mix_Playing) X(Mix_HookMusic)
#define GLINTROW_FLUIDSYNTH_FUNCTIONS(X)                                                           \
  X(new_fluid_settings) X(delete_fluid_settings) X(fluid_settings_setint) X(fluid_settings_setnum) \
  X(fluid_settings_setstr) X(new_fluid_synth) X(delete_fluid_synth) X(fluid_synth_sfload)          \
  X(fluid_synth_write_s16) X(fluid_synth_all_notes_off) X(fluid_synth_all_sounds_off)              \
  X(fluid_synth_get_active_voice_count) X(new_fluid_player) X(delete_fluid_player)                 \
  X(fluid_player_add_mem) X(fluid_player_play) X(fluid_player_stop) X(fluid_player_get_status)     \
  X(fluid_player_get_current_tick)
#define GLINTROW_VORBISFILE_FUNCTIONS(X)                                                          \
  X(ov_open_callbacks) X(ov_clear) X(ov_info) X(ov_comment) X(ov_streams) X(ov_seekable) X(ov_pcm_total) \
  X(ov_pcm_seek) X(ov_read_float)
#define GLINTROW_VORBIS_FUNCTIONS(X) X(vorbis_comment_query)

namespace glintrow {

#define GLINTROW_SOUND_POINTER(name) inline decltype(&::name) name = nullptr;
GLINTROW_SDL_FUNCTIONS(GLINTROW_SOUND_POINTER)
GLINTROW_MIXER_FUNCTIONS(GLINTROW_SOUND_POINTER)
GLINTROW_FLUIDSYNTH_FUNCTIONS(GLINTROW_SOUND_POINTER)
GLINTROW_VORBISFILE_FUNCTIONS(GLINTROW_SOUND_POINTER)
GLINTROW_VORBIS_FUNCTIONS(GLINTROW_SOUND_POINTER)
#undef GLINTROW_SOUND_POINTER

// Opens the libraries and finds their functions, the first time it is called from any
// thread (later calls give its answer). False, with the reason in `error`, when one of
// them is missing or lacks a function: then none of the pointers may be called.
bool LoadSoundLibraries(std::string* error = nullptr);

}  // namespace glintrow
