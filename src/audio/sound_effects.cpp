#include "audio/sound_effects.h"

#include "audio/audio_device.h"
#include "audio/audio_file.h"
#include "audio/default_sound.h"
#include "audio/sound_libraries.h"
#include "audio/wav_file.h"

namespace glintrow {

namespace {
constexpr int kEffectChannel = 0;
}

SoundEffects::SoundEffects(AudioDevice& device) : device_(device) {
  if (!device_.IsOpen()) return;
  std::vector<std::uint8_t> wav = DefaultSoundWav();
  standIn_ = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
}

SoundEffects::~SoundEffects() {
  if (!device_.IsOpen()) return;
  // No chunk may be freed while the mixer still reads it; a resting output reads none.
  if (!device_.IsResting()) Mix_HaltChannel(-1);
  for (auto& [path, chunk] : cache_) Mix_FreeChunk(chunk);
  if (standIn_ != nullptr) Mix_FreeChunk(standIn_);
}

Mix_Chunk* SoundEffects::Load(const std::string& fullPath) {
  auto it = cache_.find(fullPath);
  if (it != cache_.end()) return it->second;
  // Failures are not kept: a file that turns up later is played then. Read by us, not
  // by SDL, which would wait for ever on a FIFO in the file's place.
  std::vector<std::uint8_t> bytes;
  if (ReadAudioFile(fullPath, MaxEffectFileBytes, bytes) != AudioFileStatus::kOk) return nullptr;
  if (!WavLayoutIsSane(bytes)) return nullptr;
  Mix_Chunk* chunk =
      Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  if (chunk != nullptr) cache_.emplace(fullPath, chunk);
  return chunk;
}

void SoundEffects::PlaySoundEffect(const std::string& fullPath) {
  device_.Wake();
  if (!device_.IsOpen()) return;
  Mix_Chunk* chunk = Load(fullPath);
  lastWasStandIn_ = chunk == nullptr;
  if (chunk == nullptr) chunk = standIn_;
  if (chunk == nullptr) return;
  // Playing on a fixed channel halts whatever that channel was playing.
  Mix_PlayChannel(kEffectChannel, chunk, 0);
}

bool SoundEffects::IsPlaying() const {
  return device_.IsOpen() && !device_.IsResting() && Mix_Playing(kEffectChannel) != 0;
}

}  // namespace glintrow
