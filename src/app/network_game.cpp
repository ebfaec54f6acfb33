#include "app/network_game.h"

#include <QAction>
#include <QEventLoop>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSocketNotifier>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <chrono>

#include "app/controls.h"
#include "app/desktop.h"
#include "app/dialog_base.h"
#include "app/error_box.h"
#include "app/fonts.h"
#include "app/game_recording.h"
#include "app/network_window.h"
#include "app/wells_panel.h"
#include "app/paths.h"
#include "engine/game.h"
#include "net/session.h"
#include "store/kept_files.h"

namespace glintrow {
namespace {

// The link is looked after at least this often, so keep-alives go out and a quiet
// link is noticed while the game stands still (paused, or a box is open).
constexpr int kPulseMs = 50;
// Room left on either side of a text inside a well.
constexpr int kWellMargin = 6;
// A silence shorter than this is a hiccup, not worth a word.
constexpr int kStallShownAfterMs = 500;

const QString kPaused = QStringLiteral("Paused");

std::string FolderOf(const std::string& file) {
  const auto slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : file.substr(0, slash);
}

// Where a friend can reach a game hosted here: the address it listens on, or every
// IPv4 address of this computer's working network connections.
QStringList JoinAddresses(const std::string& listen) {
  if (!listen.empty() && listen != "0.0.0.0") return {QString::fromStdString(listen)};
  QStringList found;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return found;
  for (const ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    if (!(a->ifa_flags & IFF_UP) || (a->ifa_flags & IFF_LOOPBACK)) continue;
    char text[INET_ADDRSTRLEN] = "";
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
    if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) && !found.contains(QString::fromLatin1(text)))
      found << QString::fromLatin1(text);
  }
  ::freeifaddrs(list);
  return found;
}

// Dims a well while the game waits for a silent other side.
class StallCover : public QWidget {
 public:
  StallCover(QWidget* parent, const QRect& geometry) : QWidget(parent) {
    setGeometry(geometry);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 140));
  }
};

}  // namespace

NetworkGame::NetworkGame(NetworkWindow& window, const QImage& tile)
    : QObject(&window.BoxParent()), window_(window) {
  dialog_ = new TfrmNetworkGame(tile, &window.BoxParent());
  wait_ = new TfrmNetworkWait(tile, &window.BoxParent());
  pulse_.setInterval(kPulseMs);
  connect(&pulse_, &QTimer::timeout, this, [this] { Service(); });
  // The Pause command flips the check mark more than once on its way; the other
  // side hears only where it ends up.
  pauseSync_.setSingleShot(true);
  pauseSync_.setInterval(0);
  connect(&pauseSync_, &QTimer::timeout, this, [this] { SharePause(); });
  // However the check mark changes (menu, F4, Esc, the other side), the other side
  // hears of it, unless it came from there.
  window.WhenPauseToggled(this, [this](bool paused) { PauseToggled(paused); });
  if (QCoreApplication::instance())
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            [this] { WindowClosing(); });

  // The players' names along the top of each well; shown during a network game.
  const QFont font = PixelFont(kComicFont, 16, true);
  for (int p = 0; p < 2; ++p) {
    QWidget* panel = window.Wells().WellFrame(p);
    nameShadows_[p] = MakeLabel(panel, QString(), font, Qt::black);
    names_[p] = MakeLabel(panel, QString(), font, kAqua);
    nameShadows_[p]->hide();
    names_[p]->hide();

    const QRect well = window.Wells().WellRect(p);
    auto* cover = new StallCover(panel, well);
    stallCovers_[p] = cover;
    stallShadows_[p] = MakeLabel(cover, QString(), font, Qt::black);
    stallLabels_[p] = MakeLabel(cover, QString(), font, kAqua);
    leaveButtons_[p] = MakeDialogButton(cover, QStringLiteral("&Leave"),
                                        QRect((well.width() - 75) / 2, well.height() / 2 + 20, 75, 25), kRed);
    // Clicked, it must not keep the keyboard: the arrows belong to the game.
    leaveButtons_[p]->setFocusPolicy(Qt::NoFocus);
    connect(leaveButtons_[p], &QPushButton::clicked, this, [this] { RunGuarded(&window_.BoxParent(), [this] { Leave(); }); });
  }
}

NetworkGame::~NetworkGame() = default;

std::uint16_t NetworkGame::ListeningPort() const {
  return session_ && session_->LocalPlayer() == 0 ? session_->BoundPort() : 0;
}

// ---- The command and the game ----------------------------------------------------------

void NetworkGame::Command() {
  if (!ConfirmLeave()) return;
  const int result = dialog_->exec();
  window_.Reactivate();
  if (result != QDialog::Accepted || window_.Quitting()) return;
  if (window_.CurrentGame().Running()) {
    // This handler runs inside the running game's wait. That game ends now; the
    // network game begins from a clean state once its loop has unwound.
    pending_ = dialog_->Choice();
    if (active_) LocalStop();
    window_.CurrentGame().Stop1Click();
    QTimer::singleShot(0, this, [this] { StartPending(); });
    return;
  }
  Play(dialog_->Choice());
}

void NetworkGame::StartPending() {
  if (!pending_ || window_.Quitting()) {
    pending_.reset();
    return;
  }
  if (window_.CurrentGame().Running()) {
    QTimer::singleShot(20, this, [this] { StartPending(); });
    return;
  }
  const NetworkChoice choice = *pending_;
  pending_.reset();
  RunGuarded(&window_.BoxParent(), [&] { Play(choice); });
}

bool NetworkGame::Play(const NetworkChoice& choice) {
  if (session_ || window_.Quitting()) return false;
  lastEndText_.clear();
  closing_ = false;

  net::SessionConfig config;
  config.host = choice.host;
  config.address = choice.host ? choice.listenAddress : choice.address;
  // Where a host listens can be narrowed (to 127.0.0.1, say) from outside.
  if (choice.host && config.address.empty())
    config.address = qEnvironmentVariable("GLINTROW_LISTEN_ADDRESS").trimmed().toStdString();
  config.port = choice.port;
  config.name = choice.name;
  config.seed = choice.seed != 0 ? choice.seed
                                 : static_cast<std::uint64_t>(
                                       std::chrono::system_clock::now().time_since_epoch().count());
  config.difficulty = choice.difficulty;
  config.startLevel = choice.startLevel;
  if (choice.quietLimitMs > 0) config.quietLimitMs = choice.quietLimitMs;
  const std::string settings = SettingsPath();
  // Beside the settings, through the same careful writer; only the newest few stay.
  // With nowhere to keep settings (no home folder) no file is written at all: never
  // into whatever folder the game was started from.
  const std::string folder = settings.empty() ? std::string() : FolderOf(settings);
  config.writeDump = [folder](const std::string& name, const std::string& text) -> std::string {
    if (folder.empty()) return {};
    try {
      return WriteKeptFile(folder, name, text, net::DumpFilePrefix, net::DumpFileSuffix, net::KeptDumpFiles).string();
    } catch (const std::exception&) {
      return {};  // the game ends with its message all the same; the file is a help, not a need
    }
  };
  auto session = std::make_unique<net::Session>(config);

  // Whatever way this ends (an error thrown inside the game included), nothing of
  // the link is left behind.
  struct Detach {
    NetworkGame& self;
    ~Detach() {
      self.active_ = false;
      self.notifier_.reset();
      self.pulse_.stop();
      self.session_ = nullptr;
    }
  } detach{*this};
  session_ = session.get();

  if (!session->Open()) {
    ShowMessage(session->EndText());
    return false;
  }
  notifier_ = std::make_unique<QSocketNotifier>(session->SocketHandle(), QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { Service(); });
  pulse_.start();

  QString detail =
      choice.host
          ? QStringLiteral("Your game is open on port %1.").arg(session->BoundPort())
          : QStringLiteral("Calling %1, port %2.")
                .arg(QString::fromStdString(choice.address))
                .arg(choice.port);
  if (choice.host) {
    const QStringList addresses = JoinAddresses(config.address);
    if (!addresses.isEmpty())
      detail += QStringLiteral(" A friend joins at %1.").arg(addresses.join(QStringLiteral(" or ")));
  }
  const bool waited = wait_->Wait(
      detail,
      [this] {
        // Someone who knocked and could not join is named; the wait goes on.
        const QString notice = QString::fromStdString(session_->Notice());
        if (wait_->lbNotice->text() != notice) wait_->lbNotice->setText(notice);
        return window_.Quitting() || session_->Ended() || session_->phase() == net::Phase::Ready;
      },
      [this] { session_->Cancel(); });
  window_.Reactivate();
  if (!waited || window_.Quitting()) return false;
  if (session->phase() != net::Phase::Ready) {
    lastEndText_ = session->EndText();
    ShowMessage(lastEndText_);
    return false;
  }

  Game& game = window_.CurrentGame();
  net::PrepareGame(game, session->Setup());
  active_ = true;
  pausedByPeer_ = false;
  pausedByBox_ = false;
  sharedPause_ = false;
  window_.Wells().ShowResults(false);
  ShowNames(true);
  // A pause left on from before holds both sides until it is lifted.
  if (window_.PauseChecked()) PauseToggled(true);

  // The replay keeps what both sides agree on: a copy of the game that runs each
  // tick once both players' keys for it are in, never a guess.
  const bool left = session->LocalPlayer() == 0;
  replay::GameRecorder recorder(session->ConfirmedHost());
  recorder.SetProgramVersion(GLINTROW_VERSION);
  recorder.OnFinished([this](const replay::Replay& r) { window_.Recording().Save(r); });
  recorder.SetNetworkPlayers(session->LocalPlayer(), left ? session->LocalName() : session->PeerName(),
                             left ? session->PeerName() : session->LocalName());
  Game confirmed(recorder);
  recorder.Attach(confirmed);
  net::PrepareGame(confirmed, session->Setup());
  confirmed.BeginGame(session->Setup().startLevel);
  session->FollowConfirmed(&confirmed);
  // However the game ends, the copy's recording is handed over while the copy lives.
  struct Unfollow {
    net::Session& session;
    replay::GameRecorder& recorder;
    ~Unfollow() {
      session.FollowConfirmed(nullptr);
      try {
        recorder.Finish();
      } catch (...) {
        // The replay is a help; the game ends all the same.
      }
    }
  } unfollow{*session, recorder};
  window_.Recording().Recorder().SkipNextGame();
  game.RunGame(session->Setup().startLevel);
  // The game's last tick ended it: the copy comes to the same end.
  if (confirmed.AnyGameOver()) confirmed.Step();

  const bool stillOurs = active_;
  active_ = false;
  // Ended by the rules: the keys already sent carry the other side to the same end.
  if (!session->Ended()) session->FinishGame();
  lastEndText_ = session->EndText();
  if (stillOurs) Finish();
  if (!lastEndText_.empty() && !window_.Quitting()) {
    // Ended from the other side: the wells show the game as over, without the
    // pairs that were falling, as after Stop.
    window_.RedrawWell(0);
    window_.RedrawWell(1);
    ShowMessage(lastEndText_);
  }
  return true;
}

void NetworkGame::Finish() {
  // A pause the other side or a box made ends with the game; one made here stays.
  if ((pausedByPeer_ || pausedByBox_) && window_.PauseChecked()) {
    applyingPeerPause_ = true;
    window_.SetPauseChecked(false);
    applyingPeerPause_ = false;
  }
  pausedByPeer_ = false;
  pausedByBox_ = false;
  sharedPause_ = false;
  pauseSync_.stop();
  SetPauseCaption(kPaused);
  FollowStall();
}

void NetworkGame::ShowMessage(const std::string& text) {
  if (text.empty() || window_.Quitting()) return;
  QMessageBox box(QMessageBox::Information, kAppTitle, QString::fromStdString(text),
                  QMessageBox::Ok, &window_.BoxParent());
  box.setTextFormat(Qt::PlainText);  // it may carry the other player's name
  box.exec();
  window_.Reactivate();
}

// ---- While the game runs ---------------------------------------------------------------

void NetworkGame::Service() {
  if (!session_) return;
  session_->Service(0);
  if (!session_) return;
  FollowStall();
  // Taken only in the game: a pause that comes first waits for it.
  const std::optional<bool> asked = active_ ? session_->TakePeerPause() : std::nullopt;
  if (asked && *asked != window_.PauseChecked()) {
    const bool paused = *asked;
    pausedByPeer_ = paused;
    sharedPause_ = paused;
    if (paused) SetPauseCaption(QStringLiteral("Paused by %1").arg(QString::fromStdString(session_->PeerName())));
    applyingPeerPause_ = true;
    window_.SetPauseChecked(paused);
    applyingPeerPause_ = false;
  }
  if (session_->Ended()) {
    // Nothing more will be read; a socket left readable must not keep waking us.
    if (notifier_) notifier_->setEnabled(false);
    Game& game = window_.CurrentGame();
    if (active_ && !game.AnyGameOver()) game.EndNow();
  }
}

void NetworkGame::BeginTick() {
  if (!active_ || !session_) return;
  const bool goOn = session_ && session_->BeginTick(window_.CurrentGame(), [this] {
    // Sleeps on the event queue; the link's socket and the pulse wake it.
    if (!window_.Quitting()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  });
  FollowStall();
  if (!goOn) {
    window_.CurrentGame().EndNow();
    return;
  }
  if (session_->TakeCorrection()) {
    // A past tick came out otherwise than guessed: the wells are drawn as the tick
    // runs, the labels the rules show only on a change are shown again here.
    const GameState& s = window_.CurrentGame().State();
    for (int p = 0; p < PlayerCount; ++p) {
      window_.Wells().ShowLevel(p, s.Level[p] + 1);
      window_.Wells().ShowScore(p, s.Score[p]);
      for (int color = 0; color < ColorCount; ++color) window_.Wells().ShowQuota(p, color, s.Quota[p][color]);
    }
  }
  // Running ahead of the other side: this tick takes a millisecond or two longer.
  if (const int ms = session_->PacingMs(); ms > 0 && !window_.Quitting()) {
    QEventLoop wait;
    QTimer::singleShot(ms, Qt::PreciseTimer, &wait, &QEventLoop::quit);
    wait.exec();
  }
}

void NetworkGame::FollowStall() {
  const bool show = active_ && session_ && !session_->Ended() && session_->HeldForMs() >= kStallShownAfterMs;
  for (int p = 0; p < 2; ++p) {
    QWidget* cover = stallCovers_[p];
    if (show == cover->isVisible()) continue;
    if (show) {
      const QString text = QStringLiteral("Waiting for %1...").arg(QString::fromStdString(session_->PeerName()));
      SetShadowCaption(stallLabels_[p], stallShadows_[p], text, cover->width(), cover->height() / 2 - 24);
      cover->show();
      cover->raise();
    } else {
      cover->hide();
    }
  }
}

void NetworkGame::Leave() {
  if (!active_ || !session_) return;
  active_ = false;
  session_->SendQuit();
  Finish();
  FollowStall();
  window_.CurrentGame().Stop1Click();
}

std::uint64_t NetworkGame::GarbageSeed() { return session_ ? session_->NextGarbageSeed() : 0; }

void NetworkGame::Key(GameKey key) {
  if (!active_ || !session_) return;
  if (key.pause)
    window_.SetPauseChecked(!window_.PauseChecked());
  else
    session_->PressKey(key.action);
}

void NetworkGame::BoxOpened() {
  if (!active_ || !session_ || window_.PauseChecked()) return;
  const Game& game = window_.CurrentGame();
  if (!game.Running() || game.AnyGameOver()) return;
  window_.SetPauseChecked(true);
  pausedByBox_ = true;
}

void NetworkGame::PauseToggled(bool paused) {
  if (!active_ || !session_ || applyingPeerPause_) return;
  pausedByBox_ = false;
  // The cover shows at once, with this player's name on it.
  if (paused) SetPauseCaption(QStringLiteral("Paused by %1").arg(QString::fromStdString(session_->LocalName())));
  pauseSync_.start();
}

void NetworkGame::SharePause() {
  if (!active_ || !session_) return;
  const bool paused = window_.PauseChecked();
  if (paused == sharedPause_) return;
  sharedPause_ = paused;
  pausedByPeer_ = false;
  session_->SendPause(paused);
}

void NetworkGame::SetPauseCaption(const QString& text) { window_.Wells().SetPauseCaption(text); }

void NetworkGame::ShowNames(bool show) {
  for (int p = 0; p < 2; ++p) {
    if (show && session_) {
      const bool local = p == session_->LocalPlayer();
      const std::string& name = local ? session_->LocalName() : session_->PeerName();
      const QRect well = window_.Wells().WellRect(p);
      SetShadowCaption(names_[p], nameShadows_[p], QString::fromStdString(name), well.width(), well.y() + 2);
      names_[p]->move(names_[p]->x() + well.x(), names_[p]->y());
      nameShadows_[p]->move(nameShadows_[p]->x() + well.x(), nameShadows_[p]->y());
      nameShadows_[p]->show();
      names_[p]->show();
      nameShadows_[p]->raise();
      names_[p]->raise();
    } else {
      names_[p]->hide();
      nameShadows_[p]->hide();
    }
  }
}

QString NetworkGame::ResultText(int p, TOutcome outcome) const {
  const bool win = outcome == TOutcome::Win;
  if (!session_ || p == session_->LocalPlayer()) return win ? QStringLiteral("You Win!") : QStringLiteral("You Lose!");
  // Over the other player's well "You" would read as this player: the name says whose.
  const QString verb = win ? QStringLiteral(" Wins!") : QStringLiteral(" Loses!");
  const QLabel& label = window_.Wells().ResultLabel(p);
  const QFontMetrics metrics(label.font());
  // The label keeps its place over the well; the name is cut so the text ends
  // inside the well rather than over the side column.
  const int room = window_.Wells().WellRect(p).right() - label.x() - kWellMargin -
                   metrics.horizontalAdvance(verb);
  return metrics.elidedText(QString::fromStdString(session_->PeerName()), Qt::ElideRight, room) + verb;
}

// ---- The local player ends it ------------------------------------------------------------

void NetworkGame::LocalStop() {
  if (!active_ || !session_) return;
  active_ = false;
  session_->SendStop();
  Finish();
}

void NetworkGame::LocalNewGame() {
  if (active_ && session_) {
    LocalStop();
    // The local game starts running, whoever paused the network game.
    if (window_.PauseChecked()) window_.SetPauseChecked(false);
  }
  ShowNames(false);
}

bool NetworkGame::ConfirmLeave() {
  if (!active_ || !session_ || window_.Quitting()) return true;
  QMessageBox box(QMessageBox::Question, kAppTitle,
                  QStringLiteral("Leave the network game with %1?").arg(QString::fromStdString(session_->PeerName())),
                  QMessageBox::Yes | QMessageBox::No, &window_.BoxParent());
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::No);
  const bool leave = box.exec() == QMessageBox::Yes;
  window_.Reactivate();
  // The game may have ended while the question was up.
  return leave || !active_;
}

void NetworkGame::WindowClosing() {
  if (closing_) return;
  closing_ = true;
  pending_.reset();
  if (!session_) return;
  active_ = false;
  if (session_->Ended()) return;
  const net::Phase phase = session_->phase();
  if (phase == net::Phase::Ready || phase == net::Phase::Playing)
    session_->SendQuit();
  else
    session_->Cancel();
}

}  // namespace glintrow
