// Fire-and-forget WAV effects on one channel.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

struct Mix_Chunk;

namespace glintrow {

class AudioDevice;

// Larger effect files are taken as broken: ours are well under a megabyte.
inline constexpr std::uint64_t MaxEffectFileBytes = 16u << 20;

// Plays short WAV files on a single effect channel: a new effect cuts off the one still
// playing. Decoded sounds are kept by path, so playing one again costs almost nothing.
// Use from the user-interface thread only. Destroy before the AudioDevice.
class SoundEffects {
 public:
  explicit SoundEffects(AudioDevice& device);
  ~SoundEffects();
  SoundEffects(const SoundEffects&) = delete;
  SoundEffects& operator=(const SoundEffects&) = delete;

  // Starts the WAV file at fullPath and returns at once. A file that is missing, no
  // regular file, larger than MaxEffectFileBytes or cannot be decoded plays the built-in stand-in sound instead, as a system's default sound
  // would. Never throws. Whether effects are wanted at all (Options/Sound) is the
  // caller's decision.
  void PlaySoundEffect(const std::string& fullPath);

  // True while an effect is sounding.
  bool IsPlaying() const;
  // True when the last PlaySoundEffect fell back on the stand-in sound.
  bool LastWasStandIn() const { return lastWasStandIn_; }
  // How many files are decoded and kept.
  std::size_t CachedCount() const { return cache_.size(); }

 private:
  Mix_Chunk* Load(const std::string& fullPath);

  AudioDevice& device_;
  std::unordered_map<std::string, Mix_Chunk*> cache_;
  Mix_Chunk* standIn_ = nullptr;
  bool lastWasStandIn_ = false;
};

}  // namespace glintrow
