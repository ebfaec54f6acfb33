// The main window: the menu and its commands, the keyboard, and the host the rules
// engine runs through (WindowHost), wired to the rooms that do the work: the wells'
// panel (what the rules show), the clock (the waits), the dialogs, the sound and the
// settings.
// A game runs inside the Start command and pumps the event queue in its waits, so
// every command and key can arrive in the middle of it.
#pragma once

#include <QMainWindow>
#include <array>
#include <cstdint>
#include <functional>
#include <future>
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
class HostLayer;
class NetworkGame;
class ReplayViewer;
class WellsPanel;
class WindowHost;

// Qt key -> the game's key with the default bindings; nothing for keys the game
// ignores.
std::optional<GameKey> DefaultGameKey(int qtKey);

class TfrmMain : public QMainWindow, public NetworkWindow {
 public:
  // `layer`, when given, stands between the game and the window's own host (a test's
  // fake) and must outlive the window.
  explicit TfrmMain(HostLayer* layer = nullptr, QWidget* parent = nullptr);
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

  // The host the game runs on, and what the window's own commands and the replay
  // viewer call: the window's own host, or the layer given over it.
  Host& GameHost() { return *host_; }
  // Start commands that have not returned yet: a game runs inside Start, and another
  // Start can come in one of its waits.
  int StartsRunning() const { return startsRunning_; }

  // ---- NetworkWindow ----
  QWidget& BoxParent() override { return *this; }
  bool PauseChecked() override { return host_->PauseChecked(); }
  void SetPauseChecked(bool checked) override { host_->SetPauseChecked(checked); }
  void RedrawWell(int p) override { host_->RedrawWell(p); }
  void WhenPauseToggled(QObject* receiver, std::function<void(bool)> handler) override;
  // After a modal box closes the main window may no longer be the active one, and
  // its shortcuts would stop firing.
  void Reactivate() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class WindowHost;

  void ConnectCommands();
  // The Start command: the dialog, then the game, which runs until it ends.
  void StartClick();
  // A game runs and neither well is over.
  bool GameInPlay() const;
  void UpdatePauseCovers();
  void FormCreate(const StoredSettings& stored);
  void InitMainWindow(const StoredSettings& stored);
  void FormClose();
  void FormKeyDown(const QKeyEvent& event);
  // Guards a command or event handler with the standard error box.
  void Command(const std::function<void()>& handler);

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
  // The pictures the wells open with, decoded on other cores while the window is built
  // (StartLoadingStartupSlides); LoadStartupSlide takes each into its well.
  void StartLoadingStartupSlides(const StoredSettings& stored);
  void LoadStartupSlide(int p);
  std::array<std::future<QImage>, PlayerCount> startupSlides_;
  void ChooseSlide(int p);
  void SettoDefault1Click();

  // The window's own host, and the host the game runs on (it, or a layer over it).
  std::unique_ptr<WindowHost> ownHost_;
  Host* host_ = nullptr;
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
  int startsRunning_ = 0;
  bool centred_ = false;
  // The Display section as read at start-up or last written.
  DisplaySettings display_;
  // The size the window has when neither maximised nor full screen.
  QSize normalSize_;
};

}  // namespace glintrow
