#include "audio/media_player.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <future>
#include <mutex>
#include <vector>

#include "audio/audio_device.h"
#include "audio/audio_file.h"
#include "audio/midi_file.h"
#include "audio/music_synth.h"
#include "audio/rendered_tune.h"
#include "audio/sound_libraries.h"

namespace glintrow {

namespace {

std::vector<std::uint8_t> ReadTuneFile(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  switch (ReadAudioFile(path, MaxTuneFileBytes, bytes)) {
    case AudioFileStatus::kOk:
      return bytes;
    case AudioFileStatus::kMissing:
      throw MediaPlayerError("Cannot open the music file \"" + path + "\": the file does not exist.");
    case AudioFileStatus::kTooLarge:
      throw MediaPlayerError("Cannot open the music file \"" + path +
                             "\": it is larger than a tune can be (at most " +
                             std::to_string(MaxTuneFileBytes) + " bytes).");
    case AudioFileStatus::kNotRegular:
    case AudioFileStatus::kUnreadable:
      break;
  }
  throw MediaPlayerError("Cannot open the music file \"" + path + "\": the file cannot be read.");
}

}  // namespace

struct MediaPlayer::Impl {
  AudioDevice& device;
  std::string soundFontPath;
  std::future<MusicSynth> loading;  // the sound font loading in the background
  bool hooked = false;

  // Everything below is shared with the audio thread and guarded by mutex.
  mutable std::mutex mutex;
  MusicSynth synth;                 // published once loaded
  fluid_player_t* player = nullptr; // the open tune, played live
  std::unique_ptr<RenderedTune> rendered;  // or the open tune, played from its rendering
  std::unique_ptr<RenderedTune> leaving;   // a closed rendering while it fades out
  std::vector<float> mix;                  // the hook's buffer for the renderings
  std::vector<std::uint8_t> tune;
  MidiSummary summary;
  std::string fileName;
  TMPModes mode = TMPModes::mpNotReady;
  bool requestPending = false;  // a play request that has not ended yet
  bool atEnd = false;           // played through to the end, no seek since
  int tailFrames = 0;           // how long released notes may still ring once stopped
  std::function<void()> onNotify;

  Impl(AudioDevice& d, std::string font) : device(d), soundFontPath(std::move(font)) {}

  // Opens a resting output again and hooks the music into it. Never with the lock held:
  // hooking takes the audio thread's lock, under which the hook takes ours.
  void WakeOutput() {
    if (device.Wake()) Mix_HookMusic(&Impl::MusicHook, this);
  }

  // Runs on the audio thread for every buffer of output; the buffer holds silence on entry.
  static void MusicHook(void* data, Uint8* stream, int length) {
    Impl* self = static_cast<Impl*>(data);
    std::function<void()> notify;
    {
      std::lock_guard lock(self->mutex);
      const int frames = length / 4;  // 16-bit stereo
      auto* samples = reinterpret_cast<std::int16_t*>(stream);
      const bool playing = self->mode == TMPModes::mpPlaying;
      const bool livePlaying = playing && self->player != nullptr;
      bool ended = false;
      fluid_synth_t* synth = self->synth.synth;
      // Stopped and silent: nothing to render, and no work while the game is paused.
      if (synth != nullptr && (livePlaying || fluid_synth_get_active_voice_count(synth) > 0)) {
        fluid_synth_write_s16(synth, frames, samples, 0, 2, samples, 1, 2);
        if (livePlaying && self->ReachedEnd()) {
          // FluidSynth's own end comes only once the last notes have faded away; the tune
          // ends musically at its last bar line, and that is when the request ends.
          ended = true;
        } else if (!livePlaying && (self->tailFrames -= frames) <= 0) {
          // Some sounds (a crash cymbal) take many seconds to die away, and rendering them
          // costs as much as a whole tune: after the allowance they fade out in this buffer.
          for (int i = 0; i < frames; ++i) {
            float gain = 1.0f - static_cast<float>(i + 1) / static_cast<float>(frames);
            samples[2 * i] = static_cast<std::int16_t>(samples[2 * i] * gain);
            samples[2 * i + 1] = static_cast<std::int16_t>(samples[2 * i + 1] * gain);
          }
          fluid_synth_all_sounds_off(synth, -1);
        }
      }
      if (self->MixRenderings(samples, frames)) ended = true;
      if (ended) {
        self->mode = TMPModes::mpStopped;
        self->atEnd = true;
        self->tailFrames = self->TailFrames();
        notify = self->EndRequest();
      }
    }
    if (notify) notify();
  }

  // With the lock held: adds the renderings that sound to the buffer. True when the open
  // one reached its end.
  bool MixRenderings(std::int16_t* samples, int frames) {
    const bool open = rendered != nullptr && !rendered->Silent();
    if (!open && (leaving == nullptr || leaving->Silent())) return false;
    mix.assign(2 * static_cast<std::size_t>(frames), 0.0f);
    const bool ended = open && rendered->Mix(mix.data(), frames);
    if (leaving != nullptr) leaving->Mix(mix.data(), frames);
    for (std::size_t i = 0; i < mix.size(); ++i) {
      const long sum = samples[i] + std::lrint(mix[i] * 32767.0f);
      samples[i] = static_cast<std::int16_t>(std::clamp(sum, -32768L, 32767L));
    }
    return ended;
  }

  // Released notes ring for at most two seconds after the music stops.
  int TailFrames() const { return 2 * device.SampleRate(); }

  // With the lock held.
  bool ReachedEnd() const {
    return fluid_player_get_status(player) == FLUID_PLAYER_DONE ||
           fluid_player_get_current_tick(player) >= static_cast<int>(summary.endTick);
  }

  // With the lock held: ends the pending play request and returns the handler to call once
  // the lock is released (empty when no request was pending).
  std::function<void()> EndRequest() {
    if (!requestPending) return {};
    requestPending = false;
    return onNotify;
  }

  // With the lock held: a fresh FluidSynth player at the start of the open tune. A new player
  // is the simple, sure way back to the start: after the end the old one may still be waiting
  // for the last notes to fade, and FluidSynth's seeking differs from version to version.
  void NewPlayer() {
    if (player != nullptr) delete_fluid_player(player);
    player = NewTunePlayer(synth.synth, tune);
    if (player == nullptr) return;
    atEnd = summary.endTick == 0;
  }

  // With the lock held: lets every sounding note of the tune fade out.
  void ReleaseNotes() {
    fluid_synth_all_notes_off(synth.synth, -1);
    tailFrames = TailFrames();
  }

  // Waits for the background load if it is still running and publishes the synth. After a
  // failure it tries again, as the sound font may have been installed since. The loading
  // itself never holds the lock, which the audio thread needs for the effects too.
  void EnsureSynth() {
    if (loading.valid()) {
      MusicSynth loaded = loading.get();
      std::lock_guard lock(mutex);
      synth = loaded;
      return;
    }
    {
      std::lock_guard lock(mutex);
      if (synth.synth != nullptr) return;
    }
    MusicSynth retry = LoadMusicSynth(soundFontPath, device.SampleRate());
    std::lock_guard lock(mutex);
    synth = retry;
  }

  // With the lock held: a closed rendering that has faded out goes.
  void DropLeaving() {
    if (leaving != nullptr && leaving->Silent()) leaving.reset();
  }
};

MediaPlayer::MediaPlayer(AudioDevice& device, std::string soundFontPath)
    : impl_(std::make_unique<Impl>(device, std::move(soundFontPath))) {
  if (!device.IsOpen()) return;
  Mix_HookMusic(&Impl::MusicHook, impl_.get());
  impl_->hooked = true;
}

void MediaPlayer::Preload(std::vector<std::string> tunes) {
  if (!impl_->device.IsOpen() || impl_->loading.valid()) return;
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->synth.synth != nullptr) return;
  }
  int rate = impl_->device.SampleRate();
  // Every tune rendered: the font (megabytes of samples) may never be needed at all.
  if (AllTunesRendered(tunes, rate)) return;
  std::string font = impl_->soundFontPath;
  impl_->loading = std::async(std::launch::async, [font, rate] { return LoadMusicSynth(font, rate); });
}

MediaPlayer::~MediaPlayer() {
  // Unhooking takes the audio lock, so once it returns the hook never runs again. A resting
  // or failed output must be unhooked too: the mixer keeps the hook across a close, and the
  // next output opened in this process (another window's) would call it.
  if (impl_->hooked) Mix_HookMusic(nullptr, nullptr);
  if (impl_->loading.valid()) impl_->synth = impl_->loading.get();
  if (impl_->player != nullptr) delete_fluid_player(impl_->player);
  impl_->rendered.reset();
  impl_->leaving.reset();
  impl_->synth.Free();
}

void MediaPlayer::Open(const std::string& fullPath) {
  Close();
  if (!impl_->device.IsOpen()) {
    throw MediaPlayerError("Cannot play MIDI music: no audio output could be opened (" +
                           impl_->device.OpenError() + ").");
  }
  std::vector<std::uint8_t> bytes = ReadTuneFile(fullPath);
  MidiSummary summary;
  try {
    summary = ParseMidiFile(bytes);
  } catch (const MidiFormatError& e) {
    throw MediaPlayerError("Cannot play the music file \"" + fullPath +
                           "\": it is not a standard MIDI file (" + e.what() + ").");
  }
  if (summary.endTick == 0) {
    // Its play requests would end as soon as made, and a player that loops on the end
    // notification would spin.
    throw MediaPlayerError("Cannot play the music file \"" + fullPath + "\": it holds no music.");
  }
  // The tune's own rendering when it has one (opened here, not under the lock the audio
  // thread needs); the synth otherwise.
  std::unique_ptr<RenderedTune> rendered;
  if (std::optional<TuneRendering> found = FindRendering(fullPath, bytes, impl_->device.SampleRate()))
    rendered = std::make_unique<RenderedTune>(std::move(*found));
  else
    impl_->EnsureSynth();
  impl_->WakeOutput();

  std::lock_guard lock(impl_->mutex);
  impl_->DropLeaving();
  impl_->tune = std::move(bytes);
  impl_->summary = std::move(summary);
  if (rendered != nullptr) {
    impl_->rendered = std::move(rendered);
    impl_->atEnd = false;
  } else {
    if (impl_->synth.synth == nullptr) throw MediaPlayerError(impl_->synth.error);
    impl_->NewPlayer();
    if (impl_->player == nullptr) {
      throw MediaPlayerError("Cannot play the music file \"" + fullPath + "\": out of memory.");
    }
  }
  impl_->fileName = fullPath;
  impl_->mode = TMPModes::mpStopped;
}

void MediaPlayer::Close() {
  std::function<void()> notify;
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->mode == TMPModes::mpNotReady) return;
    notify = impl_->EndRequest();
    if (impl_->rendered != nullptr) {
      // It fades out as released notes would, while the next tune may start.
      impl_->rendered->Halt();
      impl_->leaving = std::move(impl_->rendered);
    } else {
      delete_fluid_player(impl_->player);
      impl_->player = nullptr;
      impl_->ReleaseNotes();
    }
    impl_->tune.clear();
    impl_->fileName.clear();
    impl_->mode = TMPModes::mpNotReady;
  }
  if (notify) notify();
}

void MediaPlayer::Play() {
  std::function<void()> superseded;
  std::function<void()> finished;
  impl_->WakeOutput();
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->mode == TMPModes::mpNotReady) return;
    superseded = impl_->EndRequest();
    impl_->requestPending = true;
    if (impl_->atEnd) {
      // Nothing left to play: the request ends as soon as it is made.
      impl_->mode = TMPModes::mpStopped;
      finished = impl_->EndRequest();
    } else {
      if (impl_->rendered != nullptr)
        impl_->rendered->Play();
      else
        fluid_player_play(impl_->player);
      impl_->mode = TMPModes::mpPlaying;
    }
  }
  if (superseded) superseded();
  if (finished) finished();
}

void MediaPlayer::Stop() {
  std::function<void()> notify;
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->mode != TMPModes::mpPlaying && impl_->mode != TMPModes::mpPaused) return;
    if (impl_->rendered != nullptr) {
      impl_->rendered->Halt();
    } else {
      if (impl_->mode == TMPModes::mpPlaying) fluid_player_stop(impl_->player);
      impl_->ReleaseNotes();
    }
    impl_->mode = TMPModes::mpStopped;
    notify = impl_->EndRequest();
  }
  if (notify) notify();
}

void MediaPlayer::Pause() {
  std::lock_guard lock(impl_->mutex);
  if (impl_->mode != TMPModes::mpPlaying) return;
  if (impl_->rendered != nullptr) {
    impl_->rendered->Halt();
  } else {
    fluid_player_stop(impl_->player);
    impl_->ReleaseNotes();
  }
  impl_->mode = TMPModes::mpPaused;
}

void MediaPlayer::PauseToggle() {
  TMPModes mode = Mode();
  if (mode == TMPModes::mpPlaying) {
    Pause();
  } else if (mode == TMPModes::mpPaused) {
    Resume();
  }
}

void MediaPlayer::Resume() {
  impl_->WakeOutput();
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->mode == TMPModes::mpNotReady) return;
    if (impl_->mode == TMPModes::mpPaused) {
      if (impl_->rendered != nullptr)
        impl_->rendered->Play();
      else
        fluid_player_play(impl_->player);
      impl_->mode = TMPModes::mpPlaying;
      return;
    }
    if (impl_->mode == TMPModes::mpPlaying) return;
  }
  Play();  // stopped: nothing to resume
}

void MediaPlayer::SeekToStart() {
  std::function<void()> notify;
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->mode == TMPModes::mpNotReady) return;
    notify = impl_->EndRequest();
    if (impl_->rendered != nullptr) {
      impl_->rendered->Rewind();
      impl_->atEnd = false;
    } else {
      impl_->NewPlayer();
      impl_->ReleaseNotes();
    }
    impl_->mode = TMPModes::mpStopped;
  }
  if (notify) notify();
}

bool MediaPlayer::IsSilent() const {
  std::lock_guard lock(impl_->mutex);
  if (impl_->mode == TMPModes::mpPlaying) return false;
  return (impl_->synth.synth == nullptr || fluid_synth_get_active_voice_count(impl_->synth.synth) == 0) &&
         (impl_->rendered == nullptr || impl_->rendered->Silent()) &&
         (impl_->leaving == nullptr || impl_->leaving->Silent());
}

bool MediaPlayer::PlaysRendering() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->rendered != nullptr;
}

bool MediaPlayer::SoundFontLoaded() const {
  if (impl_->loading.valid()) return true;  // on its way
  std::lock_guard lock(impl_->mutex);
  return impl_->synth.synth != nullptr;
}

TMPModes MediaPlayer::Mode() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->mode;
}

std::string MediaPlayer::FileName() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->fileName;
}

int MediaPlayer::Position() const {
  std::lock_guard lock(impl_->mutex);
  if (impl_->mode == TMPModes::mpNotReady) return 0;
  if (impl_->rendered != nullptr) {
    if (impl_->atEnd) return static_cast<int>(impl_->summary.DurationSeconds() * 1000.0 + 0.5);
    const TuneRendering& r = impl_->rendered->Rendering();
    const double seconds = std::min(static_cast<double>(impl_->rendered->Position()) / r.rate,
                                    impl_->summary.DurationSeconds());
    return static_cast<int>(seconds * 1000.0 + 0.5);
  }
  if (impl_->player == nullptr) return 0;
  std::uint32_t end = impl_->summary.endTick;
  int tick = fluid_player_get_current_tick(impl_->player);
  std::uint32_t at = impl_->atEnd ? end : std::min(end, static_cast<std::uint32_t>(std::max(tick, 0)));
  return static_cast<int>(impl_->summary.SecondsAt(at) * 1000.0 + 0.5);
}

int MediaPlayer::Length() const {
  std::lock_guard lock(impl_->mutex);
  if (impl_->mode == TMPModes::mpNotReady) return 0;
  return static_cast<int>(impl_->summary.DurationSeconds() * 1000.0 + 0.5);
}

void MediaPlayer::SetOnNotify(std::function<void()> handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->onNotify = std::move(handler);
}

}  // namespace glintrow
