// The engine's Host as the main window gives it: each call goes to the room of the
// window that does it (the clock, the wells' panel, the music, the dialogs), or to
// the network game while one is played. A part of the window with the window's
// own access; the game reaches it through the window's GameHost().
#pragma once

#include "engine/host.h"

namespace glintrow {

class TfrmMain;

class WindowHost : public Host {
 public:
  explicit WindowHost(TfrmMain& window) : w_(window) {}

  // ---- Clock and message pump ----
  std::uint32_t TickCountMs() override;
  std::uint64_t GarbageSeed() override;
  void ProcessMessages() override;
  void WaitMs(int ms) override;
  void WaitForEvent() override;
  void BeginTick() override;

  // ---- Check marks ----
  bool PauseChecked() override;
  void SetPauseChecked(bool checked) override;
  bool SoundChecked() override;
  bool MusicChecked() override;

  // ---- Presentation ----
  void RedrawWell(int p) override;
  void ShrinkCell(int p, int col, int row, int step) override;
  void PresentWell(int p) override;
  void ShowLevel(int p, int shownLevel) override;
  void ShowScore(int p, int score) override;
  void ShowQuota(int p, int color, int quota) override;
  void ShowResult(int p, TOutcome outcome) override;
  void ShowResultLabels() override;

  // ---- Sound ----
  void PlaySoundEffect(TSoundEffect effect) override;
  void StartLevelTune(int level) override;
  void StopMusic() override;
  void PlayMusic() override;

  // ---- Dialogs and the Top 10 table ----
  std::optional<TGameSetup> ShowStartDialog() override;
  int LowestTopScore() override;
  std::string ShowCongratulations() override;
  void AddScore(const std::string& name, int level, int score) override;
  void ShowTop10() override;
  void ShowGameOverDialog() override;

 private:
  TfrmMain& w_;
};

}  // namespace glintrow
