#include "app/game_recording.h"

#include "app/error_box.h"
#include "app/paths.h"
#include "replay/replay_folder.h"
#include "store/score_table.h"

namespace glintrow {

GameRecording::GameRecording(Host& window, QWidget* parent, std::function<bool()> quitting)
    : parent_(parent), quitting_(std::move(quitting)), recorder_(std::make_unique<replay::GameRecorder>(window)) {
  recorder_->SetProgramVersion(GLINTROW_VERSION);
  recorder_->OnFinished([this](const replay::Replay& r) { Save(r); });
}

GameRecording::~GameRecording() {
  // A game still on the stack is saved as it stands, and nothing is shown.
  quitting_ = [] { return true; };
  recorder_.reset();
}

std::filesystem::path GameRecording::Folder() {
  const std::string settings = SettingsPath();
  if (settings.empty()) return {};
  return std::filesystem::path(settings).parent_path() / replay::ReplayFolderName;
}

void GameRecording::Save(const replay::Replay& replay) {
  // A game stopped before its first tick shows nothing worth keeping.
  const std::filesystem::path folder = Folder();
  if (replay.ticks == 0 || folder.empty()) return;
  try {
    if (!ReadyToSave(SettingsPath())) return;
    // The Top 10 as the file holds it now: its games are kept.
    ScoreTable table;
    table.LoadScores(SettingsPath());
    replay::ReplayFolder(folder).Save(replay, table.Rows());
  } catch (const std::exception& error) {
    // The game goes on without its replay; the box comes once, not after every game.
    if (problemShown_ || quitting_()) return;
    problemShown_ = true;
    ShowErrorBox(parent_, std::string("The game's replay was not saved. ") + error.what());
  }
}

}  // namespace glintrow
