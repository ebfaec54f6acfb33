/*
 * Gives the audio tests their files, short tunes, renderings and thread-to-thread waiting. Each
 * rendering loads its own synth on the default sound font, pulls audio from it without a sound
 * device and frees it, so no ringing voice carries over into the next. Only encoded tunes are kept
 * between calls, in a process-wide table behind a mutex. The notification counter shares its state
 * between threads under a mutex of its own.
 */
#include "support/audio_support.h"

#include <fluidsynth.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <stdexcept>

#include "audio/audio_device.h"
#include "audio/media_player.h"
#include "audio/midi_file.h"
#include "audio/music_synth.h"
#include "audio/sha256.h"
#include "audio/tune_renderer.h"

namespace glintrow::test {

std::filesystem::path GameDir() { return GLINTROW_GAME_DIR; }

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  // Stream-buffer iterators take the raw bytes; formatted stream iterators would skip those that
  // look like whitespace.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TempDir::TempDir() {
  std::random_device seed;
  path_ = std::filesystem::temp_directory_path() /
          ("glintrow-audio-" + std::to_string(seed()) + std::to_string(seed()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error-code overload does not throw on a failed removal, as an exception leaving a
  // destructor would end the process.
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::uint8_t> ShortTune(int notes, int bpm) {
  MidiTrackWriter track;
  // MIDI tempo is microseconds per quarter note, so 120 bpm gives 500000; bpm must not be zero.
  track.Tempo(0, static_cast<std::uint32_t>(60000000 / bpm));
  track.ProgramChange(0, 0, 11);  // vibraphone: rings long after its note-off
  // Notes follow end to end, each two semitones up, so 28 notes reach key 126 and a 29th would
  // leave MIDI's range of 0 to 127.
  for (int i = 0; i < notes; ++i) track.Note(i * 480, 480, 0, 72 + 2 * i, 100);
  track.EndOfTrack(notes * 480);
  return EncodeMidiFile(480, {track});
}

Rendering RenderOffline(const std::filesystem::path& midi, int rate, double tail) {
  // The synth exactly as the game sets it up.
  MusicSynth music = LoadMusicSynth(DefaultSoundFontPath(), rate);
  if (music.synth == nullptr) throw std::runtime_error(music.error);
  fluid_synth_t* synth = music.synth;
  std::vector<std::uint8_t> bytes = ReadBytes(midi);
  MidiSummary summary = ParseMidiFile(bytes);
  fluid_player_t* player = new_fluid_player(synth);
  fluid_player_add_mem(player, bytes.data(), bytes.size());
  fluid_player_play(player);

  Rendering r;
  r.rate = rate;
  constexpr int kBlock = 64;
  std::vector<std::int16_t> block(2 * kBlock);
  // Stops at 300 seconds of audio even if the last tick never comes; endSeconds then stays 0.
  const std::size_t limit = static_cast<std::size_t>(rate) * 300;
  std::size_t tailFrames = 0;
  bool ended = false;
  while (r.samples.size() / 2 < limit) {
    // Writes left to even and right to odd slots. Rendering is also what moves the player on, so
    // its tick is read afterwards.
    fluid_synth_write_s16(synth, kBlock, block.data(), 0, 2, block.data(), 1, 2);
    r.samples.insert(r.samples.end(), block.begin(), block.end());
    if (!ended && fluid_player_get_current_tick(player) >= static_cast<int>(summary.endTick)) {
      ended = true;
      r.endSeconds = static_cast<double>(r.samples.size() / 2) / rate;
    }
    // The block that passes the end already counts towards the tail.
    if (ended && (tailFrames += kBlock) >= tail * rate) break;
  }
  r.voicesAfterTail = fluid_synth_get_active_voice_count(synth);
  for (std::int16_t s : r.samples) r.clipped += (s == 32767 || s == -32768) ? 1 : 0;
  // The player is attached to the synth, so it must go first.
  delete_fluid_player(player);
  music.Free();
  return r;
}

std::vector<std::uint8_t> RenderToOgg(const std::vector<std::uint8_t>& midi) {
  static std::mutex mutex;
  static std::map<std::string, std::vector<std::uint8_t>> made;  // by the MIDI's digest
  // Held through the rendering, so a second caller with the same tune waits and then finds it
  // made.
  std::lock_guard lock(mutex);
  const std::string digest = Sha256Hex(midi);
  auto found = made.find(digest);
  if (found != made.end()) return found->second;
  MusicSynth music = LoadMusicSynth(DefaultSoundFontPath(), OutputSampleRate);
  if (music.synth == nullptr) throw std::runtime_error(music.error);
  TuneAudio audio = RenderTune(music.synth, midi, OutputSampleRate, 6.0);
  music.Free();
  std::vector<std::uint8_t> ogg = EncodeRendering(audio, digest, "test.sf2", 0.3f);
  made.emplace(digest, ogg);
  return ogg;
}

double Rms(const std::vector<std::int16_t>& samples, std::size_t begin, std::size_t end) {
  // Bounds count single samples, not stereo frames; an empty range gives 0 rather than a division
  // by zero.
  end = std::min(end, samples.size());
  if (begin >= end) return 0.0;
  double sum = 0.0;
  for (std::size_t i = begin; i < end; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return std::sqrt(sum / static_cast<double>(end - begin)) / 32768.0;
}

void NotifyCounter::operator()() {
  // Notified under the lock: a waiter that wakes may destroy the counter at once.
  std::lock_guard lock(mutex_);
  ++count_;
  last_ = std::chrono::steady_clock::now();
  changed_.notify_all();
}

int NotifyCounter::Count() const {
  std::lock_guard lock(mutex_);
  return count_;
}

bool NotifyCounter::WaitFor(int n, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The count is a running total that is never reset, so this returns at once if n was reached
  // earlier.
  return changed_.wait_for(lock, timeout, [&] { return count_ >= n; });
}

std::chrono::steady_clock::time_point NotifyCounter::LastAt() const {
  std::lock_guard lock(mutex_);
  return last_;
}

}  // namespace glintrow::test
