#include "app/level_music.h"

#include <utility>

#include "app/error_box.h"
#include "app/game_sound.h"

namespace glintrow {

LevelMusic::LevelMusic(GameSound& sound, QWidget* boxParent, std::function<void()> reactivate)
    : sound_(sound), boxParent_(boxParent), reactivate_(std::move(reactivate)) {}

void LevelMusic::Start(int level) {
  try {
    sound_.StartLevelTune(level);
    errorsShown_.clear();
  } catch (const MediaPlayerError& error) {
    if (errorsShown_.insert(error.what()).second) {
      ShowErrorBox(boxParent_, error.what());
      reactivate_();
    }
  }
}

void LevelMusic::Stop() { sound_.MediaPlayer1().Stop(); }
void LevelMusic::Play() { sound_.MediaPlayer1().Play(); }

bool LevelMusic::MusicCommand(bool on) {
  MediaPlayer& player = sound_.MediaPlayer1();
  if (on) {
    if (player.Mode() != TMPModes::mpPaused) return false;
    player.Resume();
  } else if (player.Mode() == TMPModes::mpPlaying) {
    player.Pause();
  }
  return true;
}

void LevelMusic::PlayEnded(bool naturalEnd, bool gameOver) {
  // Only a tune that played to its end starts again. A request that the game cut
  // short itself (the Pause command stops the tune) leaves the music silent until
  // the pause is lifted, when the tune plays on from where it stopped.
  if (gameOver || !naturalEnd) return;
  MediaPlayer& player = sound_.MediaPlayer1();
  if (player.Mode() == TMPModes::mpStopped) {
    player.SeekToStart();
    player.Play();
  }
}

}  // namespace glintrow
