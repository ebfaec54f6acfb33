// The main window: two wells with their side columns, the menu, and the Host the
// rules engine runs through. A game runs inside the Start command and pumps the
// event queue in its waits, so every command and key can arrive in the middle of it.
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/wake_timer.h"
#include "app/game_input.h"
#include "app/game_sound.h"
#include "engine/game.h"
#include "engine/host.h"
#include "render/board_renderer.h"
#include "render/sprites.h"

class QAction;
class QFileDialog;
class QLabel;
class QMenu;

namespace glintrow {

class ImageBox;
class TfrmStartGame;
class TfrmTop10;
class TfrmAbout;
class TfrmLose;
class TfrmWin;
class TfrmHow2Play;
class TfrmControls;
class NetworkGame;
class GameRecording;
class TfrmReplays;

// Qt key -> the game's key with the default bindings; nothing for keys the game
// ignores.
std::optional<GameKey> DefaultGameKey(int qtKey);

class TfrmMain : public QMainWindow, public Host, private WellScreen {
 public:
  explicit TfrmMain(QWidget* parent = nullptr);
  ~TfrmMain() override;

  Game& game() { return *game_; }
  GameState& state() { return game_->State(); }
  BoardRenderer& renderer() { return *renderer_; }
  // The dialogs, each made on first use.
  TfrmStartGame& startGameDialog();
  TfrmTop10& top10Dialog();
  GameSound& Sound() { return *sound_; }
  GameInput& Input() { return *input_; }
  TfrmControls& controlsDialog();
  TfrmWin& winDialog();
  TfrmLose& loseDialog();
  TfrmAbout& aboutDialog();
  TfrmHow2Play& howToPlayDialog();
  TfrmReplays& replaysDialog();
  // Runs `work` once, just after the window's first paint has reached the screen: what
  // need not hold up the first sight of the window waits for it. Call before show().
  void AfterFirstPaint(std::function<void()> work);
  // The network game's side of the window, made on first use.
  NetworkGame& Network();
  // Records every game played here and saves its replay.
  GameRecording& Recording() { return *recording_; }
  // True once the window has closed or the application is quitting: every wait
  // returns at once from then on.
  bool Quitting() const { return quitting_; }

  // ---- Host: clock and message pump ----
  std::uint32_t TickCountMs() override;
  std::uint64_t GarbageSeed() override;
  // A seed from the time of day.
  static std::uint64_t TimeSeed();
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
  void PresentWell(int p) override;  // also the renderer's screen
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

  // Menu items, named after their captions.
  QMenu* Game1;
  QMenu* Options1;
  QMenu* Help1;
  QAction* Start1;
  QAction* Stop1;
  QAction* Pause1;
  QAction* Top101;
  QAction* Exit1;
  QAction* NetworkGame1;
  QAction* Replays1;
  QAction* Sound1;
  QAction* Music1;
  QAction* BackgroundPicture1;
  QAction* ChangeRightWindowPicture1;
  QAction* SettoDefault1;
  QAction* Controls1;
  QAction* Content1;
  QAction* HowToPlayer1;
  QAction* About1;

  // Controls.
  std::array<ImageBox*, PlayerCount> pbWindow{};  // pbWindow, pbWindow2
  std::array<ImageBox*, PlayerCount> pbNext{};    // pbNext, pbNext2
  std::array<QLabel*, PlayerCount> lbLevel{};     // lbLevel, lbLevel2
  std::array<QLabel*, PlayerCount> lbScore{};     // lbScore, lbScore2
  std::array<QLabel*, PlayerCount> lbPlayer{};    // lbPlayer1, lbPlayer2
  // Over each well while Pause is checked and a game is in play.
  std::array<QWidget*, PlayerCount> pnPaused{};
  // Remaining quota per player, indexed by gem colour (lbGreen, lbRed, ... lbBrown2).
  std::array<std::array<QLabel*, ColorCount>, PlayerCount> lbQuota{};
  QWidget* clientArea() const { return client_; }

 protected:
  // Microseconds on a monotonic clock that wraps at 32 bits; the waits measure on it.
  virtual std::uint32_t WaitClockUs() const;

  // The Start command: the dialog, then the game, which runs until it ends.
  virtual void StartClick();

  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // WellScreen
  void PresentNext(int p) override;

  void BuildMenu();
  void BuildClientArea();
  void BuildSideColumn(int p, int left, int headingLeft);
  // A game runs and neither well is over.
  bool GameInPlay() const;
  void UpdatePauseCovers();
  void FormCreate();
  void InitMainWindow();
  void FormClose();
  void FormKeyDown(const QKeyEvent& event);
  // After a modal box closes the main window may no longer be the active one, and
  // its shortcuts would stop firing.
  void Reactivate();
  // During a game the keyboard belongs to the game, not to the menu bar.
  void TakeKeyboardFromMenuBar();
  // Guards a command or event handler with the standard error box.
  template <typename Handler>
  void Command(Handler&& handler);

  void Stop1Click();
  void Pause1Click();
  void Exit1Click();
  void NetworkGame1Click();
  void Replays1Click();
  void Sound1Click();
  void Music1Click();
  void Top101Click();
  void BackgroundPicture1Click();
  void ChangeRightWindowPicture1Click();
  void SettoDefault1Click();
  void Controls1Click();
  void Content1Click();
  void HowToPlayer1Click();
  void About1Click();
  // Background pictures: LoadSlide changes nothing unless the picture loads;
  // ApplySlide also redraws the well and stores the name.
  void LoadSlide(int p, const QString& name);
  void ApplySlide(int p, const QString& name);
  void LoadStartupSlide(int p, const std::string& stored);
  void ChooseSlide(int p);
  // The music player's report that a play request has ended.
  void MediaPlayer1Notify(bool naturalEnd);

  // Sleeps on the event queue until an event has been handled or remainingUs
  // microseconds have passed, whichever comes first.
  void SleepOnEvents(std::uint32_t remainingUs);

  std::unique_ptr<Game> game_;
  // After the game: it goes first, and saves a game still running from its state.
  std::unique_ptr<GameRecording> recording_;
  std::unique_ptr<GameSound> sound_;
  QFileDialog* OpenDlg = nullptr;
  QString lastSlideChosen_;  // the dialog's last chosen file, or the stored picture
  std::unique_ptr<Sprites> sprites_;
  std::unique_ptr<BoardRenderer> renderer_;
  TfrmStartGame* frmStartGame_ = nullptr;
  TfrmTop10* frmTop10_ = nullptr;  // owns the Top 10 table
  TfrmAbout* frmAbout_ = nullptr;
  TfrmLose* frmLose_ = nullptr;
  TfrmWin* frmWin_ = nullptr;  // holds the player name
  TfrmHow2Play* frmHow2Play_ = nullptr;
  TfrmControls* frmControls_ = nullptr;
  TfrmReplays* frmReplays_ = nullptr;
  std::unique_ptr<GameInput> input_;
  // The keys as this copy read or last saved them: a save stores what differs.
  KeyBindings savedBindings_;
  NetworkGame* network_ = nullptr;  // a child of the window
  // The wells' pictures as SCORE.DAT names them, read at start-up.
  std::array<std::string, 2> storedBackground_;
  QWidget* client_ = nullptr;
  WakeTimer wake_;
  QTimer waitTimer_;  // where no WakeTimer is to be had
  bool quitting_ = false;
  bool centred_ = false;
  bool redrawing_ = false;
  // The tune errors shown since a tune last opened.
  std::set<std::string> tuneErrorsShown_;
};

}  // namespace glintrow
