// The music player: one MIDI tune at a time, played through FluidSynth into the shared
// sound output, with the operations, modes and end notification of a classic media player.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace glintrow {

class AudioDevice;

// What the player is doing, as its Mode() reports it.
enum class TMPModes {
  mpNotReady = 0,  // no tune open
  mpStopped = 1,
  mpPlaying = 2,
  mpPaused = 5,
};

// A tune that cannot be opened or played. what() is a sentence for the user's error box.
class MediaPlayerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Larger tune files are refused before they are read. A long tune of ours is a few
// kilobytes; the largest MIDI files of whole orchestral works are well under a megabyte.
inline constexpr std::uint64_t MaxTuneFileBytes = 4u << 20;

// The General MIDI sound font the music is played with: the best one found (sound_font.h).
const char* DefaultSoundFontPath();

// Plays Standard MIDI Files into the AudioDevice's output through SDL2_mixer's music hook:
// from the tune's rendering when the build made one for exactly this file (rendered_tune.h),
// else through FluidSynth's own MIDI player. Both ways behave the same to the caller.
//
// The sound font is loaded only for a tune played live, once: on a background thread from
// Preload() on, so Open need not wait for it (it waits only if it is still loading), or by
// the first such Open itself.
//
// Every operation is meant for the user-interface thread; each returns quickly (the audio
// thread holds the player's lock for about a millisecond per buffer at most). Operations
// other than Open do nothing when no tune is open. Only one MediaPlayer may exist at a time
// (SDL2_mixer has one music hook). Destroy it before the AudioDevice.
//
// The notification. One play request runs from Play() (or a Resume() that plays) until it
// ends: the tune reached its end, or Stop, SeekToStart, Close, Open or a later Play cut it
// short. Pause does not end it; Resume continues it. When a request ends, the OnNotify
// handler is called exactly once. After the natural end the mode is already mpStopped and
// the handler runs as soon as the last bar has sounded, so seeking to the start and playing
// again loops the tune without a gap.
//
// Threads: the handler is called on the AUDIO THREAD when the tune ends by itself, and on
// the calling thread, after the call's work is done, when an operation cuts a request
// short. It is never called with the player's lock held. It must return at once and must
// not call the player: the application posts an event to its user-interface thread from it
// (with Qt, QMetaObject::invokeMethod(window, ..., Qt::QueuedConnection)) and does its
// work (MediaPlayer1Notify) there, where Mode() tells why the request ended.
class MediaPlayer {
 public:
  explicit MediaPlayer(AudioDevice& device, std::string soundFontPath = DefaultSoundFontPath());
  ~MediaPlayer();
  MediaPlayer(const MediaPlayer&) = delete;
  MediaPlayer& operator=(const MediaPlayer&) = delete;

  // Starts loading the sound font in the background when one of `tunes` (the MIDI files
  // the game will play) has no rendering, so the first Open() of it need not wait for the
  // font. Without it the first Open() of a live tune loads the font itself. Looks at the
  // renderings' headers at once (a few kilobytes each).
  void Preload(std::vector<std::string> tunes);

  // Opens a MIDI file (closing any open tune first) and leaves it stopped at its start.
  // Throws MediaPlayerError when the file is missing, unreadable, no regular file (a FIFO
  // is refused without waiting), larger than MaxTuneFileBytes, not a Standard MIDI File
  // or holds no music, when the sound font is missing, or when there is no audio output.
  void Open(const std::string& fullPath);
  // Closes the open tune; nothing when none is open.
  void Close();
  // Plays from the current position to the end and returns at once. At the end of the tune
  // (after it played through, with no seek since) the new request ends at once.
  void Play();
  // Stops; the position stays where it is.
  void Stop();
  // Pauses a playing tune; the position stays where it is.
  void Pause();
  // Pauses when playing, resumes when paused.
  void PauseToggle();
  // Continues a paused tune from where it paused; plays when it is not paused.
  void Resume();
  // Stops and goes back to the start of the tune.
  void SeekToStart();
  // Nothing plays and no released note still rings: the output may rest.
  bool IsSilent() const;
  // The open tune plays from its rendering (for tests and measuring).
  bool PlaysRendering() const;
  // The sound font is in memory or on its way (for tests and measuring).
  bool SoundFontLoaded() const;

  TMPModes Mode() const;
  // The file last opened successfully; empty when none is open.
  std::string FileName() const;
  // Where the tune stands and how long it is, in milliseconds (0 when none is open).
  int Position() const;
  int Length() const;

  // Sets the OnNotify handler (see the class comment for its threads). May be empty.
  void SetOnNotify(std::function<void()> handler);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace glintrow
