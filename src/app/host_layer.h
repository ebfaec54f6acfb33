// A host that passes every call on to another. The main window can be given one to
// stand between the game and the window's own host: a test's fake derives from it
// and replaces only the calls it cares about (silence, a broken tune, a count of
// dialogs), and every other call reaches the real window as before.
#pragma once

#include "engine/host.h"

namespace glintrow {

class HostLayer : public Host {
 public:
  // The host the calls go on to; the window sets itself here as it is made.
  void PassTo(Host& inner) { inner_ = &inner; }
  Host& Inner() { return *inner_; }

  std::uint32_t TickCountMs() override { return inner_->TickCountMs(); }
  std::uint64_t GarbageSeed() override { return inner_->GarbageSeed(); }
  void ProcessMessages() override { inner_->ProcessMessages(); }
  void WaitMs(int ms) override { inner_->WaitMs(ms); }
  void WaitForEvent() override { inner_->WaitForEvent(); }
  void BeginTick() override { inner_->BeginTick(); }

  bool PauseChecked() override { return inner_->PauseChecked(); }
  void SetPauseChecked(bool checked) override { inner_->SetPauseChecked(checked); }
  bool SoundChecked() override { return inner_->SoundChecked(); }
  bool MusicChecked() override { return inner_->MusicChecked(); }

  void RedrawWell(int p) override { inner_->RedrawWell(p); }
  void ShrinkCell(int p, int col, int row, int step) override { inner_->ShrinkCell(p, col, row, step); }
  void PresentWell(int p) override { inner_->PresentWell(p); }
  void ShowLevel(int p, int shownLevel) override { inner_->ShowLevel(p, shownLevel); }
  void ShowScore(int p, int score) override { inner_->ShowScore(p, score); }
  void ShowQuota(int p, int color, int quota) override { inner_->ShowQuota(p, color, quota); }
  void ShowResult(int p, TOutcome outcome) override { inner_->ShowResult(p, outcome); }
  void ShowResultLabels() override { inner_->ShowResultLabels(); }

  void PlaySoundEffect(TSoundEffect effect) override { inner_->PlaySoundEffect(effect); }
  void StartLevelTune(int level) override { inner_->StartLevelTune(level); }
  void StopMusic() override { inner_->StopMusic(); }
  void PlayMusic() override { inner_->PlayMusic(); }

  std::optional<TGameSetup> ShowStartDialog() override { return inner_->ShowStartDialog(); }
  int LowestTopScore() override { return inner_->LowestTopScore(); }
  std::string ShowCongratulations() override { return inner_->ShowCongratulations(); }
  void AddScore(const std::string& name, int level, int score) override { inner_->AddScore(name, level, score); }
  void ShowTop10() override { inner_->ShowTop10(); }
  void ShowGameOverDialog() override { inner_->ShowGameOverDialog(); }

 private:
  Host* inner_ = nullptr;
};

}  // namespace glintrow
