// Watching a kept game in the main window's wells: the replay's own rules run on its
// recorded inputs and present through the window, at the game's pace or faster,
// paused, or moved to any tick. While a replay is watched the game's keys and pads do
// nothing; commands that would start or stop a game wait until the replay has ended.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "engine/host.h"
#include "engine/types.h"
#include "replay/replay.h"

class QAction;
class QSlider;

namespace glintrow {

class TfrmMain;

namespace replay {
class ReplayPlayer;
}

class ReplayViewer : public QObject, public Host {
 public:
  // The arrows' jump back and forth: ten seconds at the game's own pace, where a tick
  // redraws each well and waits after each (clear animations aside).
  static constexpr std::int64_t kJumpTicks = 10000 / (2 * RedrawWaitMs);
  static constexpr int kMaxSpeed = 8;

  explicit ReplayViewer(TfrmMain& window);
  ~ReplayViewer() override;

  // Plays `replay` in the wells. It begins once no game and no other replay is on the
  // stack: a running game is stopped, a replay being watched ends.
  void Watch(const replay::Replay& replay);
  // A replay is being watched, or waits to begin.
  bool Watching() const { return active_ || pending_ != nullptr; }
  // While watching, every key is the viewer's; false when nothing is watched.
  bool KeyPress(int qtKey, bool autoRepeat);
  // A menu command while watching: Start, Stop and Network Game... run once the
  // replay has ended (no game runs inside a replay), Pause pauses the replay. False
  // when the command is not the viewer's to handle.
  bool Intercept(QAction* action, std::function<void()> command);

  // ---- The controls (the keys and the slider come here) ----
  void TogglePause();
  void SetSpeed(int speed);  // 1, 2, 4 or 8
  void SeekTo(std::int64_t tick);
  // Ends watching; the wells stay as they are.
  void End();

  // ---- Read by tests ----
  bool Paused() const { return paused_; }
  int Speed() const { return speed_; }
  std::int64_t Tick() const;
  // The replay has played to its end (it stays in the wells until Esc).
  bool AtEnd() const;
  QString Caption() const;
  QSlider& Slider() const { return *slider_; }

  // ---- Host: what the replay presents goes to the window ----
  std::uint32_t TickCountMs() override;
  std::uint64_t GarbageSeed() override { return 0; }
  void ProcessMessages() override;
  void WaitMs(int ms) override;
  void WaitForEvent() override;
  bool PauseChecked() override { return paused_; }
  void SetPauseChecked(bool) override {}
  bool SoundChecked() override;
  bool MusicChecked() override;
  void RedrawWell(int p) override;
  void ShrinkCell(int p, int col, int row, int step) override;
  void PresentWell(int p) override;
  void ShowLevel(int p, int shownLevel) override;
  void ShowScore(int p, int score) override;
  void ShowQuota(int p, int color, int quota) override;
  void ShowResult(int p, TOutcome outcome) override;
  void ShowResultLabels() override;
  void PlaySoundEffect(TSoundEffect effect) override;
  void StartLevelTune(int level) override;
  void StopMusic() override;
  void PlayMusic() override;
  // A replay asks nobody anything.
  std::optional<TGameSetup> ShowStartDialog() override { return std::nullopt; }
  int LowestTopScore() override { return 0; }
  std::string ShowCongratulations() override { return {}; }
  void AddScore(const std::string&, int, int) override {}
  void ShowTop10() override {}
  void ShowGameOverDialog() override {}

 private:
  // Begins the pending replay once nothing else is on the stack.
  void BeginWhenFree();
  void Run(const replay::Replay& replay);
  // Runs silently to `tick` and shows the wells as they were at that tick.
  void Land(std::int64_t tick);
  // As watching begins and after a seek: the wells, counters and tune as they stand.
  void PresentAll();
  // The level's tune, or none at the end; silent while paused.
  void Retune();
  // Stops at the first tick where the replay went another way, and says so; true
  // when it did.
  bool StoppedAtMismatch();
  void ShowCaption();
  void UpdateSlider();
  // Something waits for the current pass to end: its waits return and it shows
  // nothing more.
  bool Hurry() const;
  // The window's wells draw the window's state: the replay's is copied there first.
  void Mirror();

  TfrmMain& window_;
  QSlider* slider_ = nullptr;
  std::unique_ptr<replay::Replay> pending_;
  std::unique_ptr<replay::ReplayPlayer> player_;
  std::function<void()> then_;  // a command to run once the replay has ended
  std::optional<std::int64_t> seek_;
  bool active_ = false;
  bool ending_ = false;
  bool paused_ = false;
  bool settingSlider_ = false;
  bool landing_ = false;  // the last tick of a seek, shown at once
  bool beginQueued_ = false;
  int speed_ = 1;
  // The tune the replay last started, to restart the right one after a seek.
  std::optional<int> tuneLevel_;
};

}  // namespace glintrow
