// The window's sound: effects played at once and the level tune with its player.
// The tune loops by restarting itself when its play request ends at the end of
// the tune; the end is reported on the GUI thread, through the event queue.
// A few seconds after the last sound has died away the output rests, so a game
// at the menu or played in silence costs no CPU for sound; the next effect or
// tune opens it again.
// The output itself is opened by Open() or by the first use of it, not when the
// window is made: opening can take a tenth of a second (a sound system that fails
// before the silent one is tried), which the window's first sight need not wait for.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "audio/audio_device.h"
#include "audio/media_player.h"
#include "audio/sound_effects.h"
#include "engine/host.h"

namespace glintrow {

// The file beside the game that each effect of the rules plays.
inline const char* SoundEffectFile(TSoundEffect effect) {
  switch (effect) {
    case TSoundEffect::Drop: return "DROP.WAV";
    case TSoundEffect::Diamond: return "DIAMOND.WAV";
    case TSoundEffect::NewLevel: return "NLEVEL.WAV";
    case TSoundEffect::Clap: return "CLAP.WAV";
  }
  return "DROP.WAV";
}

class GameSound {
 public:
  // notify runs on the GUI thread (queued to receiver) whenever a play request
  // ends; naturalEnd is true when the tune played to its end.
  GameSound(QObject* receiver, std::function<void(bool naturalEnd)> notify);
  ~GameSound();

  // Opens the sound output, the effects and the player, if they are not open yet.
  void Open();
  bool IsOpen() const { return device_ != nullptr; }

  // Plays AppFile(name) at once; a new effect cuts the one still playing.
  void PlaySoundEffect(const std::string& fileName);

  // Closes any open tune, opens the tune of player 0's level and plays it.
  // Throws MediaPlayerError with the device's text when it cannot be opened.
  void StartLevelTune(int level);

  // Readies the player for the level tunes in the background: it loads the sound font
  // only when one of them has no rendering to play.
  void PreloadMusic();

  // Each opens the output first.
  MediaPlayer& MediaPlayer1();
  SoundEffects& Effects();
  AudioDevice& Device();
  // Closes the tune, if the output was ever opened.
  void CloseTune();

  // The tune file of a level: "m01.mid" for level 0 up to "m10.mid" for level 9.
  static std::string TuneName(int level);

 private:
  std::unique_ptr<AudioDevice> device_;
  std::unique_ptr<SoundEffects> effects_;
  std::unique_ptr<MediaPlayer> player_;
  std::thread::id guiThread_;
  QTimer restTimer_;
  QPointer<QObject> receiver_;
  std::function<void(bool)> notify_;

  // Rests the output once nothing sounds; asks again later while something does.
  void RestWhenSilent();
};

}  // namespace glintrow
