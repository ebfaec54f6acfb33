// Helpers shared by the audio tests: files, short tunes written on the spot, offline
// rendering through FluidSynth, and a notification counter that can be waited on.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace glintrow::test {

// The folder the game's generated sounds and tunes are written to.
std::filesystem::path GameDir();

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// A fresh, empty folder for one test's files, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A tiny tune of `notes` quarter notes at `bpm` on a vibraphone, whose sound rings on for
// seconds after its last note ends: a player that waits for silence is caught late.
std::vector<std::uint8_t> ShortTune(int notes, int bpm);

// Renders a MIDI file through FluidSynth offline at `rate`, from its start until the
// player has passed the file's last tick, then `tail` seconds more.
struct Rendering {
  std::vector<std::int16_t> samples;  // interleaved stereo
  int rate = 0;
  double endSeconds = 0.0;        // where the player passed the last tick
  int voicesAfterTail = -1;       // voices still sounding at the end of the tail
  std::int64_t clipped = 0;       // samples at full scale
};
Rendering RenderOffline(const std::filesystem::path& midi, int rate, double tail);

// The Ogg Vorbis rendering of a MIDI file as the build makes it, through the game's
// synth with the system's sound font (made once per tune and kept for the process).
std::vector<std::uint8_t> RenderToOgg(const std::vector<std::uint8_t>& midi);

// RMS of samples [begin, end) of a stereo rendering, in -1..1 units.
double Rms(const std::vector<std::int16_t>& samples, std::size_t begin, std::size_t end);

// Counts notifications (from any thread) and lets a test wait for them.
class NotifyCounter {
 public:
  void operator()();
  int Count() const;
  // Waits until the count reaches n; false after timeout.
  bool WaitFor(int n, std::chrono::milliseconds timeout);
  std::chrono::steady_clock::time_point LastAt() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace glintrow::test
