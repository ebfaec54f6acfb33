// Records every game a Game plays: it stands between the game and its real host,
// passing every call on, and hears the game as its observer. Each game's recording
// is handed over when the game's loop ends.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/game.h"
#include "engine/host.h"
#include "replay/replay.h"

namespace glintrow::replay {

class GameRecorder : public Host, public GameObserver {
 public:
  explicit GameRecorder(Host& inner);
  ~GameRecorder() override;

  // Make the game on this recorder, then attach it; the recorder is its observer.
  void Attach(Game& game);
  // Called with each finished recording. It may throw; the game goes on.
  void OnFinished(std::function<void(const Replay&)> finished) { finished_ = std::move(finished); }
  // Seconds since 1970 for the start of a game (tests set their own).
  void SetWallClock(std::function<std::int64_t()> clock) { wallClock_ = std::move(clock); }
  void SetProgramVersion(std::string version) { version_ = std::move(version); }
  // The next game to begin is a network game between these players; this copy plays
  // localSide.
  void SetNetworkPlayers(int localSide, const std::string& left, const std::string& right);
  bool Recording() const { return recording_; }
  // The next game to begin is recorded elsewhere (a network game records its
  // confirmed ticks on a copy of its own): this recorder lets it pass.
  void SkipNextGame() { skipNext_ = true; }
  // Hands over a recording still under way (the window goes before its game's loop
  // has unwound) as ended from outside.
  void Finish();

  // ---- Host: everything is passed on ----
  std::uint32_t TickCountMs() override { return inner_.TickCountMs(); }
  std::uint64_t GarbageSeed() override;
  void ProcessMessages() override;
  void WaitMs(int ms) override;
  void WaitForEvent() override;
  void BeginTick() override;
  bool PauseChecked() override;
  void SetPauseChecked(bool checked) override { inner_.SetPauseChecked(checked); }
  bool SoundChecked() override { return inner_.SoundChecked(); }
  bool MusicChecked() override { return inner_.MusicChecked(); }
  void RedrawWell(int p) override { inner_.RedrawWell(p); }
  void ShrinkCell(int p, int col, int row, int step) override { inner_.ShrinkCell(p, col, row, step); }
  void PresentWell(int p) override { inner_.PresentWell(p); }
  void ShowLevel(int p, int shownLevel) override { inner_.ShowLevel(p, shownLevel); }
  void ShowScore(int p, int score) override { inner_.ShowScore(p, score); }
  void ShowQuota(int p, int color, int quota) override { inner_.ShowQuota(p, color, quota); }
  void ShowResult(int p, TOutcome outcome) override { inner_.ShowResult(p, outcome); }
  void ShowResultLabels() override { inner_.ShowResultLabels(); }
  void PlaySoundEffect(TSoundEffect effect) override { inner_.PlaySoundEffect(effect); }
  void StartLevelTune(int level) override { inner_.StartLevelTune(level); }
  void StopMusic() override { inner_.StopMusic(); }
  void PlayMusic() override { inner_.PlayMusic(); }
  std::optional<TGameSetup> ShowStartDialog() override;
  int LowestTopScore() override;
  std::string ShowCongratulations() override { return inner_.ShowCongratulations(); }
  void AddScore(const std::string& name, int level, int score) override;
  void ShowTop10() override { inner_.ShowTop10(); }
  void ShowGameOverDialog() override { inner_.ShowGameOverDialog(); }

  // ---- GameObserver ----
  void OnBeginGame(int startLevel) override;
  void OnEndGame() override;
  void OnAction(int p, PairAction action) override;
  void OnTickEnd() override;
  void OnGameOver(int p, Outcome outcome) override;

 private:
  class Pump;
  // Events are kept until something from outside changed the game in a way a
  // replay cannot repeat; from then on the recording only waits for the end.
  bool Open() const { return recording_ && !closed_; }
  void Add(Event event);
  void Close(bool exact);
  void TakeSummary();
  void Hand(bool exactEnd);

  Host& inner_;
  Game* game_ = nullptr;
  std::function<void(const Replay&)> finished_;
  std::function<std::int64_t()> wallClock_;
  std::string version_;
  bool pendingNetwork_ = false;
  bool skipNext_ = false;
  int pendingSide_ = 0;
  std::array<std::string, 2> pendingNames_;

  Replay r_;
  bool recording_ = false;
  bool closed_ = false;
  bool exact_ = true;      // the replay can come to the same end
  bool decided_ = false;
  bool pause_ = false;     // the check mark as the game last read it
  int depth_ = 0;          // pump calls under way
  int baseDepth_ = 0;      // ... when the game began: only the game's own pumps count
  std::int64_t pump_ = 0;  // top-level pump calls in the tick so far
  std::array<bool, 2> overBefore_{};
  std::uint32_t startMs_ = 0;
};

}  // namespace glintrow::replay
