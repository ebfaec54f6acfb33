#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <thread>
#include <utility>

#include "app/controls.h"
#include "app/controls_dialog.h"
#include "app/desktop.h"
#include "app/error_box.h"
#include "app/fonts.h"
#include "app/game_recording.h"
#include "app/startgame.h"
#include "app/about.h"
#include "app/howtoplay.h"
#include "app/links.h"
#include "app/network_game.h"
#include "app/lose.h"
#include "app/paths.h"
#include "app/replays_dialog.h"
#include "app/top10.h"
#include "app/win.h"
#include "render/backdrop.h"
#include "store/settings.h"

namespace glintrow {
namespace {

constexpr int kClientWidth = 608;
constexpr int kClientHeight = 454;

// Without a WakeTimer the waits aim the event queue's timer this far ahead of the
// deadline, because it wakes up to a millisecond late; what is left is slept off.
constexpr std::uint32_t kTimerLeadUs = 1000;

// The client area: the backdrop tile repeated from its top-left corner.
class Backdrop : public QWidget {
 public:
  Backdrop(QWidget* parent, const QImage& tile) : QWidget(parent), tile_(tile) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  std::function<void()> afterFirstPaint;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    TileBackdrop(painter, window()->frameGeometry().size(), tile_);
    // The window's pixels are flushed once this paint returns; the work runs after that.
    if (afterFirstPaint) QTimer::singleShot(0, this, std::exchange(afterFirstPaint, {}));
  }

 private:
  const QImage& tile_;
};

// Covers a well while the game is paused, so the pause shows and the pair that can
// still be moved stays hidden: the backdrop, dimmed, under a "Paused" heading.
class PauseCover : public QWidget {
 public:
  PauseCover(QWidget* parent, const QRect& geometry, const QImage& tile, QWidget* client)
      : QWidget(parent), tile_(tile), client_(client) {
    setGeometry(geometry);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const QFont font = PixelFont(kComicFont, 24, true);
    const QString text = QStringLiteral("Paused");
    const QFontMetrics metrics(font);
    const QSize size(metrics.horizontalAdvance(text), metrics.height());
    AddShadowCaption(this, text,
                     {(geometry.width() - size.width()) / 2,
                      (geometry.height() - size.height()) / 2},
                     font, kRed);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The tiles line up with the window's own backdrop around the well.
    const QPoint offset = mapTo(client_, QPoint(0, 0));
    painter.translate(-offset);
    TileBackdrop(painter, client_->size() + QSize(offset.x(), offset.y()), tile_);
    painter.resetTransform();
    painter.fillRect(rect(), QColor(0, 0, 0, 110));
  }

 private:
  const QImage& tile_;
  QWidget* client_;
};

QAction* AddItem(QMenu* menu, const QString& caption, QKeySequence shortcut = {},
                 bool checkable = false, bool checked = false) {
  QAction* action = menu->addAction(caption);
  action->setShortcut(shortcut);
  action->setShortcutContext(Qt::WindowShortcut);
  action->setCheckable(checkable);
  action->setChecked(checked);
  return action;
}

}  // namespace

std::optional<GameKey> DefaultGameKey(int qtKey) {
  if (qtKey == Qt::Key_Escape) return GameKey::Pause();
  const auto index = KeyBindings::Defaults().Find(qtKey, 0, false);
  if (!index) return std::nullopt;
  return ActionKey(*index / kActionCount, static_cast<PlayerAction>(*index % kActionCount));
}

template <typename Handler>
void TfrmMain::Command(Handler&& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowErrorBox(this, error.what());
    Reactivate();
  }
}

TfrmMain::TfrmMain(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  // The game runs on the recorder, which passes every call on to this window.
  recording_ = std::make_unique<GameRecording>(*this, this, [this] { return quitting_; });
  game_ = std::make_unique<Game>(recording_->Recorder());
  recording_->Recorder().Attach(*game_);
  sound_ = std::make_unique<GameSound>(this, [this](bool naturalEnd) {
    Command([this, naturalEnd] { MediaPlayer1Notify(naturalEnd); });
  });
  sprites_ = std::make_unique<Sprites>();
  renderer_ = std::make_unique<BoardRenderer>(*sprites_, game_->State());
  renderer_->SetScreen(this);
  waitTimer_.setSingleShot(true);
  waitTimer_.setTimerType(Qt::PreciseTimer);
  input_ = std::make_unique<GameInput>(
      [this](GameKey key) {
        // Pads go on while a box is open; the game hears them once it is closed.
        if (QApplication::activeModalWidget()) return;
        Command([this, key] {
          if (network_ && network_->Active())
            network_->Key(key);
          else if (key.pause)
            game_->PauseKey();
          else
            game_->Act(key.player, key.action);
        });
      },
      [this] { return TickCountMs(); },
      [this] { return game_->State().GameMode == gmTwoPlayer; });

  setWindowTitle(kAppTitle);
  setFont(PixelFont(kDialogFont, 11));
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kBtnFace);
  setPalette(palette);
  setFocusPolicy(Qt::StrongFocus);

  BuildMenu();
  BuildClientArea();
  // The window keeps the size of its client area and the menu bar; it cannot be
  // resized or maximised.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  FormCreate();
  // The dialogs are made when first needed (see the accessors below): making them all
  // here would hold up the window's first sight by tens of milliseconds.
  savedBindings_ = ReadBindings(SettingsPath());
  input_->SetBindings(savedBindings_);
  if (QCoreApplication::instance()) {
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            [this] { quitting_ = true; });
    // A held key let go while a menu is open reaches the menu, not this window.
    QCoreApplication::instance()->installEventFilter(this);
  }
}

TfrmMain::~TfrmMain() {
  // The wells' off-screen images live exactly as long as the window.
  renderer_->FreeBuffers();
}

TfrmStartGame& TfrmMain::startGameDialog() {
  if (!frmStartGame_) frmStartGame_ = new TfrmStartGame(sprites_->BackdropTile(), this);
  return *frmStartGame_;
}

// Loads the table when made.
TfrmTop10& TfrmMain::top10Dialog() {
  if (!frmTop10_) frmTop10_ = new TfrmTop10(SettingsPath(), sprites_->BackdropTile(), this);
  return *frmTop10_;
}

TfrmControls& TfrmMain::controlsDialog() {
  if (!frmControls_)
    frmControls_ = new TfrmControls(sprites_->BackdropTile(), PlatformHasKeyPositions(), this);
  return *frmControls_;
}

NetworkGame& TfrmMain::Network() {
  if (!network_) network_ = new NetworkGame(*this, sprites_->BackdropTile());
  return *network_;
}

TfrmReplays& TfrmMain::replaysDialog() {
  if (!frmReplays_) frmReplays_ = new TfrmReplays(GameRecording::Folder(), sprites_->BackdropTile(), this);
  return *frmReplays_;
}

TfrmWin& TfrmMain::winDialog() {
  if (!frmWin_) frmWin_ = new TfrmWin(sprites_->BackdropTile(), this);
  return *frmWin_;
}

TfrmLose& TfrmMain::loseDialog() {
  if (!frmLose_) frmLose_ = new TfrmLose(sprites_->BackdropTile(), this);
  return *frmLose_;
}

TfrmAbout& TfrmMain::aboutDialog() {
  if (!frmAbout_) frmAbout_ = new TfrmAbout(*sprites_, this);
  return *frmAbout_;
}

TfrmHow2Play& TfrmMain::howToPlayDialog() {
  if (!frmHow2Play_) frmHow2Play_ = new TfrmHow2Play(sprites_->BackdropTile(), this);
  return *frmHow2Play_;
}

void TfrmMain::AfterFirstPaint(std::function<void()> work) {
  static_cast<Backdrop*>(client_)->afterFirstPaint = std::move(work);
}

void TfrmMain::BuildMenu() {
  menuBar()->setNativeMenuBar(false);
  Game1 = menuBar()->addMenu(QStringLiteral("Game"));
  Start1 = AddItem(Game1, QStringLiteral("Start"), Qt::Key_F2);
  Stop1 = AddItem(Game1, QStringLiteral("Stop"), Qt::Key_F3);
  Pause1 = AddItem(Game1, QStringLiteral("Pause"), Qt::Key_F4, true, false);
  // A held F4 pauses once, as a held Esc does; its repeats would flip it back and forth.
  Pause1->setAutoRepeat(false);
  Game1->addSeparator();
  Top101 = AddItem(Game1, QStringLiteral("Top 10 Players..."));
  Game1->addSeparator();
  Exit1 = AddItem(Game1, QStringLiteral("E&xit"));
  Game1->addSeparator();
  NetworkGame1 = AddItem(Game1, QStringLiteral("Network Game..."));
  Replays1 = AddItem(Game1, QStringLiteral("Replays..."));

  Options1 = menuBar()->addMenu(QStringLiteral("Options"));
  Sound1 = AddItem(Options1, QStringLiteral("&Sound"), Qt::Key_F8, true, true);
  Music1 = AddItem(Options1, QStringLiteral("&Music"), Qt::Key_F9, true, true);
  Options1->addSeparator();
  BackgroundPicture1 = AddItem(Options1, QStringLiteral("Change Left Window Picture..."));
  ChangeRightWindowPicture1 = AddItem(Options1, QStringLiteral("Change Right Window Picture..."));
  SettoDefault1 = AddItem(Options1, QStringLiteral("Change to Default Pictures"));
  Options1->addSeparator();
  Controls1 = AddItem(Options1, QStringLiteral("Controls..."));

  Help1 = menuBar()->addMenu(QStringLiteral("Help"));
  Content1 = AddItem(Help1, QStringLiteral("Content"));
  HowToPlayer1 = AddItem(Help1, QStringLiteral("How To Play ..."));
  Help1->addSeparator();
  About1 = AddItem(Help1, QStringLiteral("&About..."));

  // The menu's actions live in the window, so their shortcuts work while the menus
  // are closed.
  addActions(Game1->actions());
  addActions(Options1->actions());
  addActions(Help1->actions());

  // Every command runs under the standard error box.
  const std::pair<QAction*, void (TfrmMain::*)()> commands[] = {
      {Start1, &TfrmMain::StartClick},
      {Stop1, &TfrmMain::Stop1Click},
      {Pause1, &TfrmMain::Pause1Click},
      {Top101, &TfrmMain::Top101Click},
      {Exit1, &TfrmMain::Exit1Click},
      {NetworkGame1, &TfrmMain::NetworkGame1Click},
      {Replays1, &TfrmMain::Replays1Click},
      {Sound1, &TfrmMain::Sound1Click},
      {Music1, &TfrmMain::Music1Click},
      {BackgroundPicture1, &TfrmMain::BackgroundPicture1Click},
      {ChangeRightWindowPicture1, &TfrmMain::ChangeRightWindowPicture1Click},
      {SettoDefault1, &TfrmMain::SettoDefault1Click},
      {Controls1, &TfrmMain::Controls1Click},
      {Content1, &TfrmMain::Content1Click},
      {HowToPlayer1, &TfrmMain::HowToPlayer1Click},
      {About1, &TfrmMain::About1Click},
  };
  for (auto [action, handler] : commands) {
    connect(action, &QAction::triggered, this,
            [this, handler] { Command([&] { (this->*handler)(); }); });
  }
}

void TfrmMain::BuildClientArea() {
  client_ = new Backdrop(this, sprites_->BackdropTile());
  client_->setFixedSize(kClientWidth, kClientHeight);
  setCentralWidget(client_);

  new EtchedLine(client_, QRect(0, 0, kClientWidth, 9), EtchedLine::Edge::Top);
  BuildSideColumn(0, 4, 20);
  BuildSideColumn(1, 514, 528);

  const QFont resultFont = PixelFont(kComicFont, 27, true);
  for (int p = 0; p < PlayerCount; ++p) {
    auto* panel = new BevelPanel(client_, QRect(100 + 204 * p, 4, 204, 445), kBtnFace);
    const int p_ = p;
    pbWindow[p] = new ImageBox(panel, QRect(6, 6, WellWidth, WellHeight + 1), renderer_->Window(p), [this, p_] {
      // A paint the window system asked for shows the state as it is now; inside a
      // redraw the image is fresh already.
      if (redrawing_) return;
      renderer_->ComposeWell(p_);
      renderer_->DrawNextPair(p_);
      pbNext[p_]->update();
    });
    lbPlayer[p] =
        MakeLabel(panel, p == 0 ? QStringLiteral("You Win!") : QStringLiteral("You Lose!"),
                  resultFont, p == 0 ? kRed : kBlue);
    lbPlayer[p]->setGeometry(48, 108, p == 0 ? 113 : 120, 38);
    lbPlayer[p]->raise();
    pnPaused[p] = new PauseCover(panel, pbWindow[p]->geometry(), sprites_->BackdropTile(), client_);
  }
  // However the check mark changes (menu, F4, Esc), the covers follow it.
  connect(Pause1, &QAction::toggled, this, [this] { UpdatePauseCovers(); });
}

bool TfrmMain::GameInPlay() const {
  return game_->Running() && !game_->AnyGameOver();
}

void TfrmMain::UpdatePauseCovers() {
  // Only a game in play is paused; with none the check mark is kept for the next
  // game, and the final wells stay in sight.
  const bool show = Pause1->isChecked() && GameInPlay();
  for (QWidget* cover : pnPaused) {
    if (!cover || cover->isVisible() == show) continue;
    cover->setVisible(show);
    if (show) cover->raise();
  }
}

void TfrmMain::BuildSideColumn(int p, int left, int headingLeft) {
  const QFont heading = PixelFont(kComicFont, 24, true);
  const QFont counter = PixelFont(kComicFont, 16);
  // "Score" sits 4 pixels left of the others; on the left column "Gems" does too.
  const int scoreLeft = headingLeft - 4;
  const int gemsLeft = p == 0 ? headingLeft - 4 : headingLeft;
  AddShadowCaption(client_, QStringLiteral("Next"), {headingLeft, 0}, heading, kRed);
  AddShadowCaption(client_, QStringLiteral("Level"), {headingLeft, 100}, heading, kRed);
  AddShadowCaption(client_, QStringLiteral("Score"), {scoreLeft, 172}, heading, kRed);
  AddShadowCaption(client_, QStringLiteral("Gems"), {gemsLeft, 244}, heading, kRed);

  auto* nextPanel = new BevelPanel(client_, QRect(left, 36, 89, 65), Qt::black);
  pbNext[p] = new ImageBox(nextPanel, QRect(32, 8, 24, 48), renderer_->Next(p));

  auto numberPanel = [&](int top) {
    auto* panel = new BevelPanel(client_, QRect(left, top, 89, 37), Qt::black);
    QLabel* label = MakeLabel(panel, QStringLiteral("0"), counter, kLime);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(8, 8, 73, 23);
    return label;
  };
  lbLevel[p] = numberPanel(136);
  lbScore[p] = numberPanel(208);

  auto* quotaPanel = new BevelPanel(client_, QRect(left, 280, 89, 169), Qt::black);
  const int rowColors[ColorCount] = {gcYellow, gcRed, gcPink, gcGreen, gcBrown, gcBlue};
  for (int row = 0; row < ColorCount; ++row) {
    const int color = rowColors[row];
    const int y = 12 + 24 * row;
    auto* icon = new QLabel(quotaPanel);
    icon->setPixmap(QPixmap::fromImage(sprites_->ColorIcon(color)));
    icon->setGeometry(12, y, 24, 24);
    QLabel* label = MakeLabel(quotaPanel, QStringLiteral("0"), counter, kLime);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(36, y, 41, 24);
    lbQuota[p][color] = label;
  }
}

void TfrmMain::FormCreate() {
  RunGuarded(this, [this] {
    game_->Rng().Seed(TimeSeed());
    InitMainWindow();
  });
}

void TfrmMain::InitMainWindow() {
  // Both wells' picture names, Sound and Music, from one reading of the file.
  const StoredSettings stored = ReadSettings(SettingsPath());
  if (!stored.problem.empty()) ShowErrorBox(this, stored.problem);
  for (int w = 0; w < PlayerCount; ++w) {
    renderer_->CreateBuffers(w);
    storedBackground_[w] = stored.background[w];
    Sound1->setChecked(stored.sound);
    Music1->setChecked(stored.music);
    lbPlayer[0]->hide();
    lbPlayer[1]->hide();
    LoadStartupSlide(w, storedBackground_[w]);
    game_->StartupReset();
  }
}

void TfrmMain::showEvent(QShowEvent* event) {
  if (!centred_ && !event->spontaneous()) {
    centred_ = true;
    CentreOnScreen(this);
  }
  QMainWindow::showEvent(event);
  if (!event->spontaneous()) setFocus(Qt::ActiveWindowFocusReason);
}

// ---- Window events -----------------------------------------------------------------

void TfrmMain::closeEvent(QCloseEvent* event) {
  RunGuarded(this, [this] { FormClose(); });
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
  if (ReadyToSave(SettingsPath())) {
    WriteSoundMusic(SettingsPath(), Sound1->isChecked(), Music1->isChecked());
  }
  sound_->MediaPlayer1().Close();
}

void TfrmMain::keyPressEvent(QKeyEvent* event) {
  event->accept();
  Command([this, event] { FormKeyDown(*event); });
}

void TfrmMain::FormKeyDown(const QKeyEvent& event) {
  // Modifiers play no part. The game repeats its held keys itself, every one of
  // them at once; the window system's repeats are dropped.
  input_->KeyPress(event.key(), event.nativeScanCode(), event.isAutoRepeat());
}

void TfrmMain::keyReleaseEvent(QKeyEvent* event) {
  event->accept();
  input_->KeyRelease(event->key(), event->nativeScanCode(), event->isAutoRepeat());
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
  // A menu closed with Esc leaves the menu bar with the keyboard, to be walked with
  // the arrows; during a game the game's keys go to the game instead.
  if (watched == menuBar() && GameInPlay() && !QApplication::activePopupWidget()) {
    if (event->type() == QEvent::FocusIn) {
      QMetaObject::invokeMethod(this, [this] { TakeKeyboardFromMenuBar(); }, Qt::QueuedConnection);
    } else if (event->type() == QEvent::KeyPress) {
      TakeKeyboardFromMenuBar();
      keyPressEvent(static_cast<QKeyEvent*>(event));
      return true;
    }
  }
  if (event->type() == QEvent::KeyRelease && watched != this) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!key->isAutoRepeat()) input_->KeyRelease(key->key(), key->nativeScanCode(), false);
  }
  // A box takes the keyboard as it opens: the keys held now get no release here. The
  // window hears of its lost activation only later, when the window system says so.
  if (event->type() == QEvent::Show && watched != this && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->isModal()) {
    input_->ReleaseKeyboard();
    // In a network game the other player would otherwise stand waiting without a word.
    if (network_) network_->BoxOpened();
  }
  return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::changeEvent(QEvent* event) {
  // A box or another window took the keyboard: no release will come for the keys
  // held now.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) input_->ReleaseKeyboard();
  QMainWindow::changeEvent(event);
}

void TfrmMain::TakeKeyboardFromMenuBar() {
  // Losing the focus ends the menu bar's keyboard walk.
  if (!quitting_ && GameInPlay() && menuBar()->hasFocus() && !QApplication::activePopupWidget())
    setFocus(Qt::OtherFocusReason);
}

void TfrmMain::Reactivate() {
  if (quitting_ || !isVisible()) return;
  activateWindow();
  raise();
  setFocus(Qt::ActiveWindowFocusReason);
}

// ---- Commands ----------------------------------------------------------------------

void TfrmMain::StartClick() {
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
  Pause1->setChecked(!Pause1->isChecked());
  game_->Pause1Click();
}

// The check mark's own flip is the whole command; sounds read it when they play.
void TfrmMain::Sound1Click() {}

void TfrmMain::Exit1Click() { close(); }

void TfrmMain::NetworkGame1Click() { Network().Command(); }

void TfrmMain::Replays1Click() {
  replaysDialog().Refresh(top10Dialog().Table().Rows());
  replaysDialog().exec();
  Reactivate();
}

void TfrmMain::Content1Click() {
  // A help page that cannot be shown (no browser, the file missing) is reported with
  // its path.
  OpenLink(this, AppFileUrl(QStringLiteral("support.html")));
}

// ---- Host: clock and message pump --------------------------------------------------

std::uint32_t TfrmMain::TickCountMs() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::uint32_t TfrmMain::WaitClockUs() const {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

std::uint64_t TfrmMain::GarbageSeed() {
  // Both sides of a network game draw the same garbage.
  if (network_ && network_->Active()) return network_->GarbageSeed();
  return TimeSeed();
}

std::uint64_t TfrmMain::TimeSeed() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

void TfrmMain::ProcessMessages() { QCoreApplication::processEvents(); }

void TfrmMain::WaitMs(int ms) {
  if (ms <= 0) {
    ProcessMessages();
    return;
  }
  input_->PollPadsInWait();  // with the game's tick: no wake-ups of their own
  const std::uint32_t start = WaitClockUs();
  const auto total = static_cast<std::uint32_t>(ms) * 1000u;
  while (!quitting_) {
    // Unsigned difference: right across the clock's wrap.
    const std::uint32_t elapsed = WaitClockUs() - start;
    if (elapsed >= total) break;
    SleepOnEvents(total - elapsed);
  }
  wake_.Disarm();
  waitTimer_.stop();
}

void TfrmMain::SleepOnEvents(std::uint32_t remainingUs) {
  if (wake_.Available()) {
    // Handles events as they come; the wake-up ends the sleep at the deadline.
    wake_.Arm(remainingUs);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  } else if (remainingUs > 2 * kTimerLeadUs) {
    // Handles events as they come; the timer ends the sleep just before the deadline.
    waitTimer_.start(static_cast<int>((remainingUs - kTimerLeadUs) / 1000u));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  } else {
    // The last stretch is shorter than the timers' own lateness: handle what is
    // pending, then sleep it off.
    QCoreApplication::processEvents();
    if (!quitting_) std::this_thread::sleep_for(std::chrono::microseconds(remainingUs));
  }
}

void TfrmMain::BeginTick() {
  // A game started with Pause checked waits paused in its first tick.
  UpdatePauseCovers();
  if (network_) network_->BeginTick();
}

void TfrmMain::WaitForEvent() {
  if (quitting_) return;
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  // The pause wait also ends when the game does (Stop, the other side left).
  UpdatePauseCovers();
}

// ---- Host: check marks -------------------------------------------------------------

bool TfrmMain::PauseChecked() { return Pause1->isChecked(); }
void TfrmMain::SetPauseChecked(bool checked) { Pause1->setChecked(checked); }
bool TfrmMain::SoundChecked() { return Sound1->isChecked(); }
bool TfrmMain::MusicChecked() { return Music1->isChecked(); }

// ---- Host: presentation ------------------------------------------------------------

void TfrmMain::RedrawWell(int p) {
  // The well is marked for repainting and reaches the screen together with its
  // preview, in one repaint.
  redrawing_ = true;
  renderer_->RedrawWell(p);
  redrawing_ = false;
  // The wells are redrawn as a game ends, however it ends.
  UpdatePauseCovers();
}

void TfrmMain::ShrinkCell(int p, int col, int row, int step) {
  renderer_->ShrinkCell(p, col, row, step);
}

void TfrmMain::PresentWell(int p) {
  if (redrawing_)
    pbWindow[p]->update();
  else
    pbWindow[p]->Present();
}

void TfrmMain::PresentNext(int p) { pbNext[p]->Present(); }

void TfrmMain::ShowLevel(int p, int shownLevel) {
  lbLevel[p]->setText(QString::number(shownLevel));
}
void TfrmMain::ShowScore(int p, int score) { lbScore[p]->setText(QString::number(score)); }

void TfrmMain::ShowQuota(int p, int color, int quota) {
  if (color >= 0 && color < ColorCount) lbQuota[p][color]->setText(QString::number(quota));
}

void TfrmMain::ShowResult(int p, TOutcome outcome) {
  const QString text = outcome == TOutcome::Win ? QStringLiteral("You Win!") : QStringLiteral("You Lose!");
  lbPlayer[p]->setText(network_ && network_->Active() ? network_->ResultText(p, outcome) : text);
  lbPlayer[p]->adjustSize();  // the label grows with its text
}

void TfrmMain::ShowResultLabels() {
  lbPlayer[0]->show();
  lbPlayer[1]->show();
}

// ---- Host: sound ---------------------------------------------------------------------

void TfrmMain::PlaySoundEffect(TSoundEffect effect) {
  sound_->PlaySoundEffect(SoundEffectFile(effect));
}

void TfrmMain::StartLevelTune(int level) {
  try {
    sound_->StartLevelTune(level);
    tuneErrorsShown_.clear();
  } catch (const MediaPlayerError& error) {
    // The game goes on without this tune. Its box comes once, not at every Start or
    // level: a box inside a running game holds the game up.
    if (tuneErrorsShown_.insert(error.what()).second) {
      ShowErrorBox(this, error.what());
      Reactivate();
    }
  }
}

void TfrmMain::StopMusic() { sound_->MediaPlayer1().Stop(); }

void TfrmMain::PlayMusic() { sound_->MediaPlayer1().Play(); }

void TfrmMain::Music1Click() {
  // The menu has flipped the check mark already.
  MediaPlayer& player = sound_->MediaPlayer1();
  if (Music1->isChecked()) {
    if (player.Mode() == TMPModes::mpPaused)
      player.Resume();
    else
      StartLevelTune(game_->State().Level[0]);
  } else if (player.Mode() == TMPModes::mpPlaying) {
    player.Pause();
  }
}

void TfrmMain::MediaPlayer1Notify(bool naturalEnd) {
  const GameState& s = game_->State();
  if (s.GameOver[0] || s.GameOver[1]) return;
  // Only a tune that played to its end starts again. A request that the game cut
  // short itself (the Pause command stops the tune) leaves the music silent until
  // the pause is lifted, when the tune plays on from where it stopped.
  if (!naturalEnd) return;
  MediaPlayer& player = sound_->MediaPlayer1();
  if (player.Mode() == TMPModes::mpStopped) {
    player.SeekToStart();
    player.Play();
  }
}

// ---- Host: dialogs -----------------------------------------------------------------

std::optional<TGameSetup> TfrmMain::ShowStartDialog() {
  if (quitting_) return std::nullopt;
  // A network game ends for both players: asked first.
  if (network_ && !network_->ConfirmLeave()) return std::nullopt;
  startGameDialog().exec();
  Reactivate();
  // The window may have been closed while the dialog was up; Start then starts no
  // game, which would run on in a closed window without ever waiting.
  const std::optional<TGameSetup> chosen = startGameDialog().Chosen();
  if (quitting_ || !chosen) return std::nullopt;
  // A network game in progress ends; the other side is told.
  if (network_) network_->LocalNewGame();
  // A new game: the last two-player game's result goes.
  lbPlayer[0]->hide();
  lbPlayer[1]->hide();
  return chosen;
}

int TfrmMain::LowestTopScore() { return top10Dialog().Table().Rows().back().Score; }

std::string TfrmMain::ShowCongratulations() {
  // Closed with its close box, the dialog keeps the name it had.
  if (!quitting_) {
    winDialog().exec();
    Reactivate();
  }
  return winDialog().PlayerName();
}

// A failed save throws: the game's end stops here and the Top 10 is not shown.
void TfrmMain::AddScore(const std::string& name, int level, int score) {
  top10Dialog().AddScore(name, level, score);
}

void TfrmMain::ShowTop10() {
  if (quitting_) return;
  top10Dialog().exec();
  Reactivate();
}

void TfrmMain::ShowGameOverDialog() {
  if (quitting_) return;
  loseDialog().exec();
  Reactivate();
}

void TfrmMain::Top101Click() { ShowTop10(); }

void TfrmMain::HowToPlayer1Click() {
  howToPlayDialog().ShowKeys(input_->Bindings());
  howToPlayDialog().exec();
  Reactivate();
}

void TfrmMain::Controls1Click() {
  controlsDialog().SetBindings(input_->Bindings());
  const int result = controlsDialog().exec();
  Reactivate();
  if (result != QDialog::Accepted) return;
  // The keys work at once; a failed save is reported and they stay for this run.
  input_->SetBindings(controlsDialog().Bindings());
  if (!ReadyToSave(SettingsPath())) return;
  SaveChangedBindings(SettingsPath(), savedBindings_, input_->Bindings());
  savedBindings_ = input_->Bindings();
}

void TfrmMain::About1Click() {
  aboutDialog().exec();
  Reactivate();
}

}  // namespace glintrow
