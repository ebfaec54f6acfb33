#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <utility>

#include "app/frm_about.h"
#include "app/controls.h"
#include "app/frm_controls.h"
#include "app/desktop.h"
#include "app/error_box.h"
#include "app/fonts.h"
#include "app/game_recording.h"
#include "app/host_layer.h"
#include "app/replay_viewer.h"
#include "app/frm_how2play.h"
#include "app/links.h"
#include "app/frm_lose.h"
#include "app/network_game.h"
#include "app/paths.h"
#include "app/frm_start_game.h"
#include "app/frm_top10.h"
#include "app/wells_panel.h"
#include "app/wells_stage.h"
#include "app/frm_win.h"
#include "app/window_host.h"

namespace glintrow {

std::optional<GameKey> DefaultGameKey(int qtKey) {
  if (qtKey == Qt::Key_Escape) return GameKey::Pause();
  const auto index = KeyBindings::Defaults().Find(qtKey, 0, false);
  if (!index) return std::nullopt;
  return ActionKey(*index / kActionCount, static_cast<PlayerAction>(*index % kActionCount));
}

void TfrmMain::Command(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowErrorBox(this, error.what());
    Reactivate();
  }
}

TfrmMain::TfrmMain(HostLayer* layer, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      sprites_(std::make_unique<Sprites>()),
      dialogs_(this, *sprites_),
      clock_([this] { return quitting_; }, [this] { input_->PollPadsInWait(); }) {
  const StoredSettings stored = settings_.Read();
  StartLoadingStartupSlides(stored);
  ownHost_ = std::make_unique<WindowHost>(*this);
  host_ = ownHost_.get();
  if (layer) {
    layer->PassTo(*ownHost_);
    host_ = layer;
  }
  // The game runs on the recorder, which passes every call on to the host.
  recording_ = std::make_unique<GameRecording>(*host_, this, [this] { return quitting_; });
  game_ = std::make_unique<Game>(recording_->Recorder());
  recording_->Recorder().Attach(*game_);
  sound_ = std::make_unique<GameSound>(this, [this](bool naturalEnd) {
    // MediaPlayer1Notify: the tune loops at its end while a game is on.
    Command([this, naturalEnd] { music_->PlayEnded(naturalEnd, State().GameOver[0] || State().GameOver[1]); });
  });
  music_ = std::make_unique<LevelMusic>(*sound_, this, [this] { Reactivate(); });
  renderer_ = std::make_unique<BoardRenderer>(*sprites_, game_->State());
  input_ = std::make_unique<GameInput>(
      [this](GameKey key) {
        // Pads go on while a box is open; the game hears them once it is closed.
        if (QApplication::activeModalWidget() || viewer_->Watching()) return;
        Command([this, key] {
          if (network_ && network_->Active())
            network_->Key(key);
          else if (key.pause)
            game_->PauseKey();
          else
            game_->Act(key.player, key.action);
        });
      },
      [] { return GameClock::TickCountMs(); }, [this] { return game_->State().GameMode == gmTwoPlayer; });

  setWindowTitle(kAppTitle);
  setFont(PixelFont(kDialogFont, 11));
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kBtnFace);
  setPalette(palette);
  setFocusPolicy(Qt::StrongFocus);

  menu_.Build(*this);
  ConnectCommands();
  wells_ = new WellsPanel(this, *sprites_, *renderer_);
  renderer_->SetScreen(wells_);
  setCentralWidget(new WellsStage(this, *wells_));
  viewer_ = new ReplayViewer(*this);
  // However the check mark changes (menu, F4, Esc), the covers follow it.
  connect(menu_.Pause1, &QAction::toggled, this, [this] { UpdatePauseCovers(); });
  // The window opens at the size of its client area and the menu bar and can be made
  // larger (the wells stay in the middle), maximised or full screen, but never smaller.

  FormCreate(stored);
  input_->SetBindings(settings_.ReadKeys());
  if (QCoreApplication::instance()) {
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { quitting_ = true; });
    // A held key let go while a menu is open reaches the menu, not this window.
    keyboard_ = std::make_unique<WindowKeyboard>(
        *this, *input_,
        WindowKeyboard::Hooks{[this] { return GameInPlay(); }, [this] { return quitting_; },
                              [this](QKeyEvent* event) { keyPressEvent(event); },
                              // In a network game the other player would otherwise stand
                              // waiting without a word.
                              [this] {
                                if (network_) network_->BoxOpened();
                              }});
    QCoreApplication::instance()->installEventFilter(keyboard_.get());
  }
}

TfrmMain::~TfrmMain() {
  // The wells' off-screen images live exactly as long as the window.
  renderer_->FreeBuffers();
}

NetworkGame& TfrmMain::Network() {
  if (!network_) network_ = new NetworkGame(*this, sprites_->BackdropTile());
  return *network_;
}

void TfrmMain::AfterFirstPaint(std::function<void()> work) { wells_->AfterFirstPaint(std::move(work)); }

void TfrmMain::ConnectCommands() {
  // Every command runs under the standard error box.
  const std::pair<QAction*, std::function<void()>> commands[] = {
      {menu_.Start1, [this] { StartClick(); }},
      {menu_.Stop1, [this] { Stop1Click(); }},
      {menu_.Pause1, [this] { Pause1Click(); }},
      {menu_.Top101, [this] { host_->ShowTop10(); }},
      {menu_.Exit1, [this] { close(); }},
      {menu_.NetworkGame1, [this] { Network().Command(); }},
      {menu_.Replays1, [this] { Replays1Click(); }},
      // The check mark's own flip is the whole command; sounds read it when they play.
      {menu_.Sound1, [] {}},
      {menu_.Music1, [this] { Music1Click(); }},
      {menu_.BackgroundPicture1, [this] { ChooseSlide(0); }},
      {menu_.ChangeRightWindowPicture1, [this] { ChooseSlide(1); }},
      {menu_.SettoDefault1, [this] { SettoDefault1Click(); }},
      {menu_.Controls1, [this] { Controls1Click(); }},
      {menu_.GemSymbols1, [this] { GemSymbols1Click(); }},
      {menu_.FullScreen1, [this] { FullScreen1Click(); }},
      // A help page that cannot be shown (no browser, the file missing) is reported
      // with its path.
      {menu_.Content1, [this] { OpenLink(this, AppFileUrl(QStringLiteral("support.html"))); }},
      {menu_.HowToPlayer1, [this] { HowToPlayer1Click(); }},
      {menu_.About1, [this] { ShowModal(dialogs_.About()); }},
  };
  for (const auto& [action, handler] : commands)
    connect(action, &QAction::triggered, this, [this, action, handler] {
      if (!viewer_->Intercept(action, [this, handler] { Command(handler); })) Command(handler);
    });
}

bool TfrmMain::GameInPlay() const { return game_->Running() && !game_->AnyGameOver(); }

void TfrmMain::UpdatePauseCovers() {
  // Only a game in play is paused; with none the check mark is kept for the next
  // game, and the final wells stay in sight.
  wells_->ShowPauseCovers(menu_.Pause1->isChecked() && GameInPlay());
}

void TfrmMain::WhenPauseToggled(QObject* receiver, std::function<void(bool)> handler) {
  connect(menu_.Pause1, &QAction::toggled, receiver, std::move(handler));
}

void TfrmMain::FormCreate(const StoredSettings& stored) {
  RunGuarded(this, [this, &stored] {
    game_->Rng().Seed(GameClock::TimeSeed());
    InitMainWindow(stored);
  });
}

void TfrmMain::InitMainWindow(const StoredSettings& stored) {
  if (!stored.problem.empty()) ShowErrorBox(this, stored.problem);
  menu_.Sound1->setChecked(stored.sound);
  menu_.Music1->setChecked(stored.music);
  display_ = settings_.ReadDisplay();
  menu_.GemSymbols1->setChecked(display_.gemSymbols);
  ApplyGemSymbols(display_.gemSymbols);
  wells_->ShowResults(false);
  game_->StartupReset();
  for (int w = 0; w < PlayerCount; ++w) {
    renderer_->CreateBuffers(w);
    storedBackground_[w] = stored.background[w];
    LoadStartupSlide(w);
  }
}

void TfrmMain::Reactivate() {
  if (quitting_ || !isVisible()) return;
  activateWindow();
  raise();
  setFocus(Qt::ActiveWindowFocusReason);
}

void TfrmMain::ShowModal(QDialog& dialog) {
  dialog.exec();
  Reactivate();
}

// ---- Commands ----------------------------------------------------------------------

void TfrmMain::StartClick() {
  ++startsRunning_;
  struct Returned {
    ~Returned() { --count; }
    int& count;
  } returned{startsRunning_};
  game_->StartClick();
  UpdatePauseCovers();
}

void TfrmMain::Stop1Click() {
  if (network_) network_->LocalStop();
  game_->Stop1Click();
  UpdatePauseCovers();
}

void TfrmMain::Pause1Click() {
  // The menu has flipped the check mark already; the command flips it itself.
  menu_.Pause1->setChecked(!menu_.Pause1->isChecked());
  game_->Pause1Click();
}

void TfrmMain::Music1Click() {
  // The menu has flipped the check mark already.
  if (!music_->MusicCommand(menu_.Music1->isChecked())) host_->StartLevelTune(game_->State().Level[0]);
}

void TfrmMain::HowToPlayer1Click() {
  dialogs_.HowToPlay().ShowKeys(input_->Bindings());
  ShowModal(dialogs_.HowToPlay());
}

void TfrmMain::Controls1Click() {
  dialogs_.Controls().SetBindings(input_->Bindings());
  const int result = dialogs_.Controls().exec();
  Reactivate();
  if (result != QDialog::Accepted) return;
  // The keys work at once; a failed save is reported and they stay for this run.
  input_->SetBindings(dialogs_.Controls().Bindings());
  settings_.SaveKeys(input_->Bindings());
}

void TfrmMain::GemSymbols1Click() {
  // The symbols show at once; a failed save is reported and they stay for this run.
  ApplyGemSymbols(menu_.GemSymbols1->isChecked());
  settings_.SaveGemSymbols(menu_.GemSymbols1->isChecked());
}

void TfrmMain::ApplyGemSymbols(bool on) {
  if (sprites_->Symbols() == on) return;
  sprites_->SetSymbols(on);
  wells_->RefreshColorIcons();
  wells_->DrawAfresh();
}

// ---- Window events -----------------------------------------------------------------

void TfrmMain::closeEvent(QCloseEvent* event) {
  RunGuarded(this, [this] { FormClose(); });
  RunGuarded(this, [this] { SavePlacement(); });
  // From here on every wait returns at once, so a game running inside Start ends
  // at its next check and the program can end.
  quitting_ = true;
  event->accept();
}

void TfrmMain::FormClose() {
  if (network_) network_->WindowClosing();
  game_->CancelPendingStart();
  GameState& s = game_->State();
  s.GameOver[0] = true;
  RedrawWell(0);
  s.GameOver[1] = true;
  RedrawWell(1);
  // Sound, then Music. A failed write ends the handler here; the error box shows
  // it and the window still closes.
  settings_.SaveSoundMusic(menu_.Sound1->isChecked(), menu_.Music1->isChecked());
  sound_->CloseTune();
}

}  // namespace glintrow
