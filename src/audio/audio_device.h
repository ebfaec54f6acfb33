// The sound output that effects and music share.
#pragma once

#include <string>

namespace glintrow {

// The output's sample rate; the rendered tunes are made at it.
inline constexpr int OutputSampleRate = 44100;

// Opens the sound output for the life of the object: 44.1 kHz, 16-bit stereo, through the
// system's default audio driver, or through SDL's silent "dummy" driver when that fails (no
// sound card, no sound server), so the game still runs in full, only silently. Never throws.
//
// Create one for the whole program on the user-interface thread, before the SoundEffects
// and the MediaPlayer that use it, and destroy it after them (declare it first).
// SDL is told to leave the process's signal handlers alone (Ctrl+C still ends the game).
class AudioDevice {
 public:
  // fallbackDriver: the SDL driver tried when the default one fails.
  explicit AudioDevice(const std::string& fallbackDriver = "dummy");
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // False only when not even the silent driver could be opened; then nothing sounds and
  // opening a tune reports OpenError().
  bool IsOpen() const { return open_; }
  // True when the output goes to the silent driver.
  bool IsSilent() const { return silent_; }
  const std::string& DriverName() const { return driver_; }
  // Why the default driver was not used (empty when it was), and why nothing opened at all.
  const std::string& FallbackReason() const { return fallbackReason_; }
  const std::string& OpenError() const { return openError_; }
  int SampleRate() const { return rate_; }

  // Closes the output while nothing sounds, so no sound thread keeps waking the CPU. What
  // was loaded stays loaded; Wake() opens the output again on the same driver. A recording
  // (SDL's disk driver) never rests.
  void Rest();
  // Opens the output again after Rest(); does nothing when it is open. Whatever is about
  // to sound calls it first. True when the output was reopened by this call.
  bool Wake();
  bool IsResting() const { return resting_; }

 private:
  bool TryOpen(std::string& error);
  bool OpenMixer(std::string& error);

  bool open_ = false;
  bool resting_ = false;
  bool silent_ = false;
  std::string driver_;
  std::string fallbackReason_;
  std::string openError_;
  int rate_ = 0;
};

}  // namespace glintrow
