#include "audio/audio_device.h"

#include "audio/sound_libraries.h"

namespace glintrow {

namespace {

// About 23 ms at 44.1 kHz: effects start promptly and the music thread wakes rarely.
constexpr int kBufferFrames = 1024;

}  // namespace

AudioDevice::AudioDevice(const std::string& fallbackDriver) {
  if (!LoadSoundLibraries(&openError_)) return;  // a broken installation: silence, said why
  // SDL would otherwise catch SIGINT and SIGTERM and turn them into quit events that
  // nobody reads, and the game could no longer be stopped from a terminal.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");

  std::string error;
  if (TryOpen(error)) return;

  // No usable sound card or server: run silently but fully on the dummy driver.
  fallbackReason_ = error;
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, fallbackDriver.c_str(), SDL_HINT_OVERRIDE);
  if (TryOpen(error)) {
    silent_ = true;
  } else {
    openError_ = error;
  }
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
}

AudioDevice::~AudioDevice() {
  if (!open_) return;
  if (!resting_) Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::Rest() {
  // SDL's disk driver records to a file, which it would start again on waking.
  if (!open_ || resting_ || driver_ == "disk") return;
  Mix_CloseAudio();
  resting_ = true;
}

bool AudioDevice::Wake() {
  if (!open_ || !resting_) return false;
  resting_ = false;
  std::string error;
  if (!OpenMixer(error)) {
    open_ = false;
    openError_ = error;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

bool AudioDevice::OpenMixer(std::string& error) {
  // No changes allowed: SDL converts to the device, so the music hook always gets
  // 16-bit stereo at 44.1 kHz.
  if (Mix_OpenAudioDevice(OutputSampleRate, AUDIO_S16SYS, 2, kBufferFrames, nullptr, 0) != 0) {
    error = Mix_GetError();
    return false;
  }
  Mix_AllocateChannels(1);  // one effect at a time
  return true;
}

bool AudioDevice::TryOpen(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return false;
  }
  if (!OpenMixer(error)) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  int rate = 0;
  Uint16 format = 0;
  int channels = 0;
  Mix_QuerySpec(&rate, &format, &channels);
  const char* driver = SDL_GetCurrentAudioDriver();
  driver_ = driver != nullptr ? driver : "";
  silent_ = driver_ == "dummy" || driver_ == "disk";
  rate_ = rate;
  open_ = true;
  return true;
}

}  // namespace glintrow
