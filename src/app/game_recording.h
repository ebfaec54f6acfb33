// Every game played in the window is recorded and its replay saved into the replays
// folder beside SCORE.DAT when it ends (cut short by Stop or the closing window too).
// The window makes its game on Recorder() and hands network games' names to it.
#pragma once

#include <filesystem>
#include <memory>

#include "replay/recorder.h"

class QWidget;

namespace glintrow {

class GameRecording {
 public:
  // `window` is the real host; `parent` carries the box shown when a replay cannot
  // be saved; quitting says that the window has gone (no box then).
  GameRecording(Host& window, QWidget* parent, std::function<bool()> quitting);
  ~GameRecording();

  replay::GameRecorder& Recorder() { return *recorder_; }
  // Keeps a replay made by another recorder (a network game's) as this one's are.
  void Save(const replay::Replay& replay);
  // The replays folder of this copy of the game; empty when nothing is saved.
  static std::filesystem::path Folder();

 private:
  QWidget* parent_;
  std::function<bool()> quitting_;
  std::unique_ptr<replay::GameRecorder> recorder_;
  bool problemShown_ = false;
};

}  // namespace glintrow
