// The main window: the menu and its commands, the keyboard, and the Host the rules
// engine runs through, wired to the rooms that do the work: the wells' panel (what
// the rules show), the clock (the waits), the dialogs, the sound and the settings.
// A game runs inside the Start command and pumps the event queue in its waits, so
// every command and key can arrive in the middle of it.
#pragma once

#include <QMainWindow>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/game_clock.h"
#include "app/game_input.h"
#include "app/game_sound.h"
#include "app/level_music.h"
#include "app/main_menu.h"
#include "app/wells_panel.h"
#include "app/network_window.h"
#include "app/window_dialogs.h"
#include "app/window_keyboard.h"
#include "app/window_settings.h"
#include "engine/game.h"
#include "engine/host.h"
#include "render/board_renderer.h"
#include "render/sprites.h"

class QFileDialog;

namespace glintrow {

class GameRecording;
class NetworkGame;
class ReplayViewer;
class WellsPanel;

// Qt key -> the game's key with the default bindings; nothing for keys the game
// ignores.
std::optional<GameKey> DefaultGameKey(int qtKey);

class TfrmMain : public QMainWindow, public Host, public NetworkWindow {
 public:
  explicit TfrmMain(QWidget* parent = nullptr);
  ~TfrmMain() override;

  Game& CurrentGame() override { return *game_; }
  GameState& State() { return game_->State(); }
  BoardRenderer& Renderer() { return *renderer_; }
  WellsPanel& Wells() override { return *wells_; }
  const MainMenu& Menu() const { return menu_; }
  WindowDialogs& Dialogs() { return dialogs_; }
  GameSound& Sound() { return *sound_; }
  GameInput& Input() { return *input_; }
  // The network game's side of the window, made on first use.
  NetworkGame& Network();
  GameRecording& Recording() override { return *recording_; }
  // Watching a kept game in the wells.
  ReplayViewer& Viewer() { return *viewer_; }
  // Runs `work` once, just after the window's first paint has reached the screen: what
  // need not hold up the first sight of the window waits for it. Call before show().
  void AfterFirstPaint(std::function<void()> work);
  // True once the window has closed or the application is quitting: every wait
  // returns at once from then on.
  bool Quitting() const override { return quitting_; }

  // ---- Host: clock and message pump ----
  std::uint32_t TickCountMs() override;
  std::uint64_t GarbageSeed() override;
  void ProcessMessages() override;
  void WaitMs(int ms) override;
  void WaitForEvent() override;
  void BeginTick() override;

  // ---- Host: check marks ----
  bool PauseChecked() override;
  void SetPauseChecked(bool checked) override;
  bool SoundChecked() override;
  bool MusicChecked() override;

  // ---- Host: presentation ----
  void RedrawWell(int p) override;
  void ShrinkCell(int p, int col, int row, int step) override;
  void PresentWell(int p) override;
  void ShowLevel(int p, int shownLevel) override;
  void ShowScore(int p, int score) override;
  void ShowQuota(int p, int color, int quota) override;
  void ShowResult(int p, TOutcome outcome) override;
  void ShowResultLabels() override;

  // ---- Host: sound ----
  void PlaySoundEffect(TSoundEffect effect) override;
  void StartLevelTune(int level) override;
  void StopMusic() override;
  void PlayMusic() override;

  // ---- Host: dialogs and the Top 10 table ----
  std::optional<TGameSetup> ShowStartDialog() override;
  int LowestTopScore() override;
  std::string ShowCongratulations() override;
  void AddScore(const std::string& name, int level, int score) override;
  void ShowTop10() override;
  void ShowGameOverDialog() override;

  // ---- NetworkWindow ----
  QWidget& BoxParent() override { return *this; }
  void WhenPauseToggled(QObject* receiver, std::function<void(bool)> handler) override;
  // After a modal box closes the main window may no longer be the active one, and
  // its shortcuts would stop firing.
  void Reactivate() override;

 protected:
  // The Start command: the dialog, then the game, which runs until it ends.
  virtual void StartClick();

  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ConnectCommands();
  // A game runs and neither well is over.
  bool GameInPlay() const;
  void UpdatePauseCovers();
  void FormCreate();
  void InitMainWindow();
  void FormClose();
  void FormKeyDown(const QKeyEvent& event);
  // Guards a command or event handler with the standard error box.
  template <typename Handler>
  void Command(Handler&& handler);

  void Stop1Click();
  void Pause1Click();
  void NetworkGame1Click();
  void Music1Click();
  void HowToPlayer1Click();
  void Controls1Click();
  void GemSymbols1Click();
  void FullScreen1Click();
  // The window's size and state as SCORE.DAT's Display section keeps them.
  DisplaySettings Placement() const;
  void RestorePlacement();
  void SavePlacement();
  // The sprites with or without the symbols, and every picture that shows them.
  void ApplyGemSymbols(bool on);
  void Replays1Click();
  void ShowModal(QDialog& dialog);
  // Background pictures: LoadSlide changes nothing unless the picture loads;
  // ApplySlide also redraws the well and stores the name.
  void LoadSlide(int p, const QString& name);
  void ApplySlide(int p, const QString& name);
  void LoadStartupSlide(int p, const std::string& stored);
  void ChooseSlide(int p);
  void SettoDefault1Click();

  std::unique_ptr<Game> game_;
  // After the game: it goes first, and saves a game still running from its state.
  std::unique_ptr<GameRecording> recording_;
  std::unique_ptr<GameSound> sound_;
  std::unique_ptr<Sprites> sprites_;
  std::unique_ptr<BoardRenderer> renderer_;
  std::unique_ptr<GameInput> input_;
  std::unique_ptr<LevelMusic> music_;
  // Watches the whole application's events; goes before the window's widgets do.
  std::unique_ptr<WindowKeyboard> keyboard_;
  MainMenu menu_;
  WellsPanel* wells_ = nullptr;  // in the middle of the central widget
  WindowDialogs dialogs_;
  WindowSettings settings_;
  GameClock clock_;
  QFileDialog* OpenDlg = nullptr;
  QString lastSlideChosen_;  // the dialog's last chosen file, or the stored picture
  NetworkGame* network_ = nullptr;  // a child of the window
  ReplayViewer* viewer_ = nullptr;  // a child of the window
  // The wells' pictures as SCORE.DAT names them, read at start-up.
  std::array<std::string, 2> storedBackground_;
  bool quitting_ = false;
  bool centred_ = false;
  // The Display section as read at start-up or last written.
  DisplaySettings display_;
  // The size the window has when neither maximised nor full screen.
  QSize normalSize_;
};

}  // namespace glintrow
