// The level tunes as the window plays them: one started at each level, looped at its
// end while a game is on, paused and resumed by the Music command. A tune that cannot
// be played is reported once, not at every Start or level: a box inside a running
// game holds the game up.
#pragma once

#include <functional>
#include <set>
#include <string>

class QWidget;

namespace glintrow {

class GameSound;

class LevelMusic {
 public:
  // Error boxes belong to `boxParent`; `reactivate` gives the window the keyboard
  // back after one.
  LevelMusic(GameSound& sound, QWidget* boxParent, std::function<void()> reactivate);

  // Closes any open tune and plays the tune of `level`; the game goes on without it
  // when it cannot be played.
  void Start(int level);
  void Stop();
  void Play();
  // The Music command, its check mark now `on`: pauses the tune playing, or resumes
  // a paused one. False when there is none to resume and the level's tune is to start.
  bool MusicCommand(bool on);
  // The player's report that a play request ended.
  void PlayEnded(bool naturalEnd, bool gameOver);

 private:
  GameSound& sound_;
  QWidget* boxParent_;
  std::function<void()> reactivate_;
  // The tune errors shown since a tune last opened.
  std::set<std::string> errorsShown_;
};

}  // namespace glintrow
