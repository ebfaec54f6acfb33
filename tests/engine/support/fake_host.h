// A host for driving whole games in tests: a virtual millisecond clock that only
// the waits move, a script of actions (keys, commands) run when the clock reaches
// their time inside a wait or a pump, and a log of every call the game makes.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/game.h"
#include "engine/text.h"

namespace glintrow::testing {

class FakeHost : public Host {
 public:
  FakeHost() : game(*this, 12345) {}

  // ---- Script ----
  void At(std::uint32_t ms, std::function<void()> action) { script.emplace(ms, std::move(action)); }
  // Runs the action at the first pump or wait once TickCounter has reached tick.
  void AtTick(int tick, std::function<void()> action) { tickScript.emplace(tick, std::move(action)); }

  // ---- Host ----
  std::uint32_t TickCountMs() override { return clockMs; }
  std::uint64_t GarbageSeed() override { return clockMs; }
  void ProcessMessages() override {
    Log("pump");
    RunDue();
  }
  void WaitMs(int ms) override {
    Log("wait " + std::to_string(ms));
    const std::uint32_t end = clockMs + static_cast<std::uint32_t>(ms);
    while (!script.empty() && script.begin()->first <= end) {
      clockMs = std::max(clockMs, script.begin()->first);
      RunDue();
    }
    clockMs = end;
    RunDue();
    Guard();
  }
  void WaitForEvent() override {
    Log("waitForEvent");
    if (RunDue()) return;
    if (!script.empty()) {
      clockMs = std::max(clockMs, script.begin()->first);
      RunDue();
      return;
    }
    if (!tickScript.empty()) {
      ADD_FAILURE() << "paused with only tick-timed actions left";
    }
    // Nothing will ever arrive: lift the pause so a broken test cannot hang.
    ADD_FAILURE() << "waiting for an event that never comes";
    pause = false;
  }
  bool PauseChecked() override { return pause; }
  void SetPauseChecked(bool checked) override {
    pause = checked;
    Log(std::string("pause ") + (checked ? "on" : "off"));
  }
  bool SoundChecked() override { return sound; }
  bool MusicChecked() override { return music; }
  void RedrawWell(int p) override { Log("redraw " + std::to_string(p)); }
  void ShrinkCell(int p, int col, int row, int step) override {
    Log("shrink " + std::to_string(p) + " " + std::to_string(col) + "," + std::to_string(row) +
        " " + std::to_string(step));
  }
  void PresentWell(int p) override { Log("present " + std::to_string(p)); }
  void ShowLevel(int p, int shown) override {
    Log("level " + std::to_string(p) + " " + std::to_string(shown));
  }
  void ShowScore(int p, int score) override {
    Log("score " + std::to_string(p) + " " + std::to_string(score));
  }
  void ShowQuota(int p, int color, int quota) override {
    quotaLabels[p][color] = quota;
    if (logQuotas)
      Log("quota " + std::to_string(p) + " " + std::to_string(color) + " " + std::to_string(quota));
  }
  void ShowResult(int p, TOutcome outcome) override {
    resultText[p] = outcome == TOutcome::Win ? "You Win!" : "You Lose!";
    Log("result " + std::to_string(p) + " " + resultText[p]);
  }
  void ShowResultLabels() override { Log("showResults"); }
  void PlaySoundEffect(TSoundEffect effect) override {
    static const char* const names[] = {"drop", "diamond", "new level", "clap"};
    Log(std::string("sound ") + names[static_cast<int>(effect)]);
  }
  void StartLevelTune(int level) override { Log("tune " + std::to_string(level)); }
  void StopMusic() override { Log("stopMusic"); }
  void PlayMusic() override { Log("playMusic"); }
  std::optional<TGameSetup> ShowStartDialog() override {
    Log("startDialog");
    if (startDialogs.empty()) return std::nullopt;
    auto next = startDialogs.front();
    startDialogs.erase(startDialogs.begin());
    return next();
  }
  int LowestTopScore() override { return lowestTopScore; }
  std::string ShowCongratulations() override {
    Log("congratulations");
    return playerName;
  }
  void AddScore(const std::string& name, int level, int score) override {
    Log("addScore " + name + " " + std::to_string(level) + " " + std::to_string(score));
  }
  void ShowTop10() override { Log("top10"); }
  void ShowGameOverDialog() override { Log("gameOverDialog"); }

  // ---- Helpers ----
  // Queues a Start Game dialog that is confirmed with these choices.
  void ConfirmStart(int mode, int difficulty, int startLevel) {
    startDialogs.push_back([mode, difficulty, startLevel] {
      return std::optional<TGameSetup>(TGameSetup{mode, difficulty, startLevel});
    });
  }
  void CancelStart() {
    startDialogs.push_back([] { return std::optional<TGameSetup>(); });
  }
  // Entries of the log that start with prefix, in order.
  std::vector<std::string> Calls(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& entry : log)
      if (entry.rfind(prefix, 0) == 0) out.push_back(entry);
    return out;
  }
  void ClearLog() { log.clear(); }

  Game game;
  // The rules' steps over the game's state, for tests that run one step alone.
  Rules rules{game.State(), *this};
  std::vector<std::string> log;
  bool logPumps = false;
  bool logQuotas = false;
  std::uint32_t clockMs = 0;
  // Virtual time after which a game is stopped as having run away.
  std::uint32_t limitMs = 50'000'000;
  std::multimap<std::uint32_t, std::function<void()>> script;
  std::multimap<int, std::function<void()>> tickScript;
  std::vector<std::function<std::optional<TGameSetup>()>> startDialogs;
  bool pause = false;
  bool sound = true;
  bool music = false;
  int lowestTopScore = 0;
  std::string playerName = "Ann";
  int quotaLabels[2][6] = {};
  std::string resultText[2] = {"You Win!", "You Lose!"};

 private:
  void Log(const std::string& entry) {
    if (entry == "pump" && !logPumps) return;
    log.push_back(entry);
  }
  bool RunDue() {
    bool ran = false;
    for (;;) {
      if (!script.empty() && script.begin()->first <= clockMs) {
        auto action = std::move(script.begin()->second);
        script.erase(script.begin());
        action();
        ran = true;
        continue;
      }
      if (!tickScript.empty() && tickScript.begin()->first <= game.State().TickCounter) {
        auto action = std::move(tickScript.begin()->second);
        tickScript.erase(tickScript.begin());
        action();
        ran = true;
        continue;
      }
      return ran;
    }
  }
  void Guard() {
    if (clockMs > limitMs && !(game.State().GameOver[0] && game.State().GameOver[1])) {
      ADD_FAILURE() << "game ran past the virtual time limit";
      game.EndNow();
    }
  }
};

// Puts one garbage gem in flight in well p: its cell and the state that follows it,
// one gem still owed.
inline void PutGarbageInFlight(GameState& s, int p, int col, int row, int color) {
  s.Board[p](col, row) = {.Kind = gkBlock, .Color = color, .Falling = true};
  s.GarbageFalling[p] = true;
  s.GarbageCol[p] = col;
  s.GarbageRow[p] = row;
  s.GarbageColor[p] = color;
  s.PendingGarbage[p] = 1;
}

// Prints a well in every build when an assertion on it fails.
inline std::string Show(const TBoard& board) { return "\n" + WellText(board); }

}  // namespace glintrow::testing
