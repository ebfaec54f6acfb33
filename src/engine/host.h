// Everything the rules need from the world outside: the clock and the message pump,
// the menu check marks, what the player sees and hears, and the end-of-game dialogs.
// The Qt main window implements it for real; tests and tools implement it with fakes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "types.h"

namespace glintrow {

// The sound effects of the rules; the window decides what each sounds like.
enum class TSoundEffect { Drop, Diamond, NewLevel, Clap };

class Host {
 public:
  virtual ~Host() = default;

  // --- Clock and message pump -------------------------------------------------
  // Milliseconds on a clock that wraps at 32 bits.
  virtual std::uint32_t TickCountMs() = 0;
  // The seed the generator takes before each garbage gem: the time of day in a
  // local game, the next of the session's shared seeds in a network game.
  virtual std::uint64_t GarbageSeed() = 0;
  // Handles every pending event once and returns.
  virtual void ProcessMessages() = 0;
  // Handles events as they come until ms milliseconds have passed since the call
  // began; sleeps on the event queue in between, never spins.
  virtual void WaitMs(int ms) = 0;
  // Blocks until at least one event has arrived and been handled (the pause wait).
  virtual void WaitForEvent() = 0;
  // Called at the start of every tick. A network game applies both players'
  // actions for the tick here, and may end the game; a local game has nothing to do.
  virtual void BeginTick() {}

  // --- Menu check marks -------------------------------------------------------
  virtual bool PauseChecked() = 0;
  virtual void SetPauseChecked(bool checked) = 0;
  virtual bool SoundChecked() = 0;
  virtual bool MusicChecked() = 0;

  // --- Presentation -----------------------------------------------------------
  virtual void RedrawWell(int p) = 0;
  // One step of the clear animation on one cell's pixels (0, 1, 2: 24, 18, 12 px).
  virtual void ShrinkCell(int p, int col, int row, int step) = 0;
  // Copies the composed well to the screen as it stands, without recomposing it.
  virtual void PresentWell(int p) = 0;
  virtual void ShowLevel(int p, int shownLevel) = 0;
  virtual void ShowScore(int p, int score) = 0;
  virtual void ShowQuota(int p, int color, int quota) = 0;
  // The result labels over the wells after a two-player game: the outcome of well
  // p (the window chooses the words), then both labels shown as they stand.
  virtual void ShowResult(int p, TOutcome outcome) = 0;
  virtual void ShowResultLabels() = 0;

  // --- Sound ------------------------------------------------------------------
  // Called only when Sound is checked; plays the effect asynchronously.
  virtual void PlaySoundEffect(TSoundEffect effect) = 0;
  // Closes any open tune, opens the tune of player 0's level and plays it.
  // May throw an error carrying the device's text.
  virtual void StartLevelTune(int level) = 0;
  virtual void StopMusic() = 0;
  virtual void PlayMusic() = 0;

  // --- Dialogs and the Top 10 table --------------------------------------------
  // Shows the Start Game dialog modally: the chosen setup when it was closed with
  // Start, nothing when it was cancelled.
  virtual std::optional<TGameSetup> ShowStartDialog() = 0;
  // Score of row 10 of the Top 10 table.
  virtual int LowestTopScore() = 0;
  // Shows the Congratulations dialog modally and returns the player name it holds.
  virtual std::string ShowCongratulations() = 0;
  virtual void AddScore(const std::string& name, int level, int score) = 0;
  virtual void ShowTop10() = 0;
  virtual void ShowGameOverDialog() = 0;
};

// A host that does nothing and waits for nothing: a base for tools and tests that
// only override what they care about. Its clock moves only when WaitMs is called.
class NullHost : public Host {
 public:
  std::uint32_t TickCountMs() override { return ClockMs; }
  std::uint64_t GarbageSeed() override { return ClockMs; }
  void ProcessMessages() override {}
  void WaitMs(int ms) override { ClockMs += static_cast<std::uint32_t>(ms); }
  void WaitForEvent() override { Pause = false; }
  bool PauseChecked() override { return Pause; }
  void SetPauseChecked(bool checked) override { Pause = checked; }
  bool SoundChecked() override { return Sound; }
  bool MusicChecked() override { return Music; }
  void RedrawWell(int) override {}
  void ShrinkCell(int, int, int, int) override {}
  void PresentWell(int) override {}
  void ShowLevel(int, int) override {}
  void ShowScore(int, int) override {}
  void ShowQuota(int, int, int) override {}
  void ShowResult(int, TOutcome) override {}
  void ShowResultLabels() override {}
  void PlaySoundEffect(TSoundEffect) override {}
  void StartLevelTune(int) override {}
  void StopMusic() override {}
  void PlayMusic() override {}
  std::optional<TGameSetup> ShowStartDialog() override { return std::nullopt; }
  int LowestTopScore() override { return 0; }
  std::string ShowCongratulations() override { return {}; }
  void AddScore(const std::string&, int, int) override {}
  void ShowTop10() override {}
  void ShowGameOverDialog() override {}

  std::uint32_t ClockMs = 0;
  bool Pause = false;
  bool Sound = false;
  bool Music = false;
};

}  // namespace glintrow
