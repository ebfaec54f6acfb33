// Network games through the real window: this process hosts, the other player joins
// from a process of its own (tests/app/peer) over 127.0.0.1, and both report how
// the game went. Every wait is on a condition with a generous limit.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <map>
#include <set>
#include <memory>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QRadioButton>

#include "app/frm_about.h"
#include "app/frm_network_game.h"
#include "app/frm_start_game.h"
#include "app/network_game.h"
#include "app/frm_top10.h"
#include "net/session.h"
#include "store/score_table.h"
#include "support/app_support.h"
#include "support/game_folder.h"
#include "support/net_window.h"

namespace glintrow {
namespace {

using testing::After;
using testing::App;
using testing::NetScript;
using testing::NetWindow;
using testing::Summary;
using testing::WhenTrue;
using testing::WhenShown;

using Report = std::map<std::string, std::string>;

// Generous: a game of a few hundred ticks takes some ten seconds on an idle machine.
constexpr int kGameLimitMs = 180000;

class NetworkGameTest : public ::testing::Test {
 protected:
  NetworkGameTest() {
    App().setQuitOnLastWindowClosed(false);
    net = std::make_unique<NetWindow>();
    window = &net->window;
    window->show();
    QCoreApplication::processEvents();
  }
  ~NetworkGameTest() override {
    if (peer.state() != QProcess::NotRunning) {
      peer.kill();
      peer.waitForFinished(10000);
    }
  }

  static NetworkChoice Alice() {
    NetworkChoice choice;
    choice.host = true;
    choice.name = "Alice";
    choice.port = 0;  // any free port
    choice.listenAddress = "127.0.0.1";
    choice.difficulty = 50;
    choice.startLevel = 4;
    choice.seed = 1234;
    return choice;
  }

  // Hosts here; the other player joins as Bob with `peerArgs` once the game is open.
  // Closes any box that comes up, noting its text. Returns Play's answer.
  bool PlayAgainstPeer(const QStringList& peerArgs, const NetScript& script) {
    QObject scope;
    NetScript mine = script;
    mine.name = "Alice";
    net->script.Run(*window, mine);
    WhenTrue(
        &scope, [this] { return window->Network().ListeningPort() != 0; },
        [this, peerArgs] {
          peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
          peer.start(QStringLiteral(GLINTROW_NET_PEER),
                     QStringList{"--join", QString::number(window->Network().ListeningPort())} + peerArgs);
        },
        20000);
    WatchBoxes(&scope);
    After(&scope, kGameLimitMs, [this] {
      ADD_FAILURE() << "the network game did not end";
      window->Menu().Stop1->trigger();
    });
    NetworkChoice choice = Alice();
    choice.quietLimitMs = quietLimitMs;
    return window->Network().Play(choice);
  }

  void WatchBoxes(QObject* scope) {
    auto* watch = new QTimer(scope);
    watch->setInterval(10);
    QObject::connect(watch, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        // A question is the test's own to answer.
        if (box->standardButtons() & QMessageBox::Yes) return;
        boxes.push_back(box->text().toStdString());
        if (box->textFormat() != Qt::PlainText) richBoxes.push_back(box->text().toStdString());
        box->accept();
      }
    });
    watch->start();
  }

  Report PeerReport() {
    const bool ended = peer.state() == QProcess::NotRunning || peer.waitForFinished(60000);
    EXPECT_TRUE(ended) << "the other player's program did not end";
    Report report;
    for (const QByteArray& line : peer.readAllStandardOutput().split('\n')) {
      const qsizetype eq = line.indexOf('=');
      if (eq > 0) report[line.left(eq).toStdString()] = line.mid(eq + 1).toStdString();
    }
    return report;
  }

  std::unique_ptr<NetWindow> net;
  TfrmMain* window = nullptr;  // net's
  QProcess peer;
  std::vector<std::string> boxes;
  std::vector<std::string> richBoxes;  // boxes that would read their text as markup
  int quietLimitMs = 0;  // this side's; 0: the usual
};

TEST_F(NetworkGameTest, AWholeGameEndsTheSameOnBothSidesAndEntersNoTop10) {
  const auto top10 = window->Dialogs().Top10().Table().Rows();
  // The actions the game applied, by well: this player's and the other's.
  struct Keys : GameObserver {
    std::set<std::pair<int, PairAction>> applied;
    void OnAction(int p, PairAction action) override { applied.insert({p, action}); }
  } keys;
  window->CurrentGame().SetObserver(&keys);
  NetScript script;
  script.spread = true;
  ASSERT_TRUE(PlayAgainstPeer({}, script));
  window->CurrentGame().SetObserver(nullptr);
  // This player's arrows steer the left well; the other's steer the right well over
  // there, and reach here as that well's keys: the same game to the last tick (below)
  // says they did. (Here they may be applied only in a correction's silent re-run,
  // which no observer of this game sees, so they are counted where they were pressed.)
  using A = PairAction;
  for (PairAction action : {A::Left, A::Right, A::Rotate, A::Drop})
    EXPECT_TRUE(keys.applied.count({0, action})) << "left well, action " << static_cast<int>(action);
  Report host = Summary(*window);
  Report join = PeerReport();
  for (PairAction action : {A::Left, A::Drop})
    EXPECT_NE(join["applied"].find("1:" + std::to_string(static_cast<int>(action)) + "|"), std::string::npos)
        << "right well, action " << static_cast<int>(action) << "; applied: " << join["applied"];
  RecordProperty("ticks", net->script.ticks);

  // Ended by the rules: no message on either side, one well (or both) full.
  EXPECT_EQ(host["text"], "");
  EXPECT_EQ(join["text"], "");
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  EXPECT_EQ(join["box"], "");
  EXPECT_NE(host["over"], "00");
  // The same game, to the last gem and tick.
  EXPECT_EQ(join["played"], "1");
  for (const char* key : {"hash", "tick", "score", "over"}) EXPECT_EQ(host[key], join[key]) << key;
  EXPECT_GT(net->script.ticks, 200) << "a real game, not one that ended at once";

  // Each side reads the result as its own player: "You" over its own well, the
  // other player's name over the other.
  EXPECT_EQ(host["names"], "Alice|Bob");
  EXPECT_EQ(join["names"], "Alice|Bob");
  if (host["over"] == "01") {
    EXPECT_EQ(host["left"], "You Win!");
    EXPECT_EQ(host["right"], "Bob Loses!");
    EXPECT_EQ(join["left"], "Alice Wins!");
    EXPECT_EQ(join["right"], "You Lose!");
  } else if (host["over"] == "10") {
    EXPECT_EQ(host["left"], "You Lose!");
    EXPECT_EQ(host["right"], "Bob Wins!");
    EXPECT_EQ(join["left"], "Alice Loses!");
    EXPECT_EQ(join["right"], "You Win!");
  }
  // A network game is a two-player game: no Top 10 entry.
  EXPECT_EQ(window->Dialogs().Top10().Table().Rows(), top10);
  EXPECT_FALSE(window->Network().Active());
}

struct EndCase {
  const char* name;
  QStringList peerArgs;
  NetScript hostScript;
  const char* hostSees;  // the box on this side; "" for none
  const char* joinSees;  // the box on the other side; "" for none; nullptr: it cannot tell
  int quietLimitMs = 0;
};

NetScript HostAt(int NetScript::*when, int tick) {
  NetScript script;
  script.*when = tick;
  return script;
}

class NetworkEndTest : public NetworkGameTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(NetworkEndTest, EndingOnOneSideEndsTheGameOnBothWithAClearMessage) {
  const EndCase& c = GetParam();
  quietLimitMs = c.quietLimitMs;
  EXPECT_TRUE(PlayAgainstPeer(c.peerArgs, c.hostScript));
  Report host = Summary(*window);
  // Neither side goes on playing, and nothing claims a result.
  EXPECT_EQ(host["over"], "11");
  EXPECT_EQ(host["left"], "(hidden)");
  EXPECT_EQ(host["right"], "(hidden)");
  if (*c.hostSees) {
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], c.hostSees);
    EXPECT_EQ(host["text"], c.hostSees);
  } else {
    EXPECT_TRUE(boxes.empty()) << boxes.front();
  }
  if (c.joinSees) {
    Report join = PeerReport();
    EXPECT_EQ(join["box"], c.joinSees);
    EXPECT_EQ(join["over"], "11");
    EXPECT_EQ(join["left"], "(hidden)");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, NetworkEndTest,
    ::testing::Values(
        EndCase{"OtherStops", {"--stop-at", "60"}, {}, "Bob stopped the game.", ""},
        EndCase{"OtherClosesItsWindow", {"--close-at", "60"}, {}, "Bob left the game.", ""},
        EndCase{"OtherGoesQuiet", {"--freeze-at", "60"}, {}, "The connection to Bob was lost.", nullptr, 3000},
        EndCase{"ThisSideStops", {}, HostAt(&NetScript::stopAt, 60), "", "Alice stopped the game."},
        EndCase{"ThisSideCloses", {}, HostAt(&NetScript::closeAt, 60), "", "Alice left the game."}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST_F(NetworkGameTest, PauseFromEitherSidePausesBothAndSaysWho) {
  // This side pauses; the other sees who did and lifts it. Then the other pauses,
  // this side sees who did and lifts it; the other stops some ticks later, which it
  // can only reach when both were playing again.
  NetScript script;
  script.pauseAt = 30;
  QObject scope;
  bool lifted = false;
  WhenTrue(
      &scope, [&] { return net->script.pauseCaptions.size() >= 2 && window->Menu().Pause1->isChecked(); },
      [&] {
        lifted = true;
        window->Menu().Pause1->trigger();  // Game/Pause, as a player would
      },
      kGameLimitMs);
  EXPECT_TRUE(PlayAgainstPeer({"--answer-pause", "--pause-at", "60", "--stop-at", "90"}, script));
  Report join = PeerReport();
  EXPECT_EQ(net->script.pauseCaptions, (std::vector<std::string>{"Paused by Alice", "Paused by Bob"}));
  EXPECT_TRUE(lifted);
  EXPECT_EQ(join["pauses"], "Paused by Alice|Paused by Bob|");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Bob stopped the game.");
  // The pause this side lifted stays lifted, and the caption is the plain one again.
  EXPECT_FALSE(window->Menu().Pause1->isChecked());
  EXPECT_EQ(net->script.PauseCaption(), "Paused");
}

TEST_F(NetworkGameTest, ABoxOpenedOnOneSidePausesBoth) {
  // A box holds this side's game still while it is up: both sides pause at once,
  // rather than the other player's game standing still without a word. The other
  // side lifts the pause and stops some ticks later, which it reaches only when both
  // play again.
  QObject scope;
  bool shown = false;
  WhenTrue(
      &scope,
      [&] { return window->Network().Active() && window->State().TickCounter >= 30; },
      [&] {
        WhenShown<TfrmAbout>(&scope, [&](TfrmAbout* about) {
          shown = true;
          about->reject();
        });
        window->Menu().About1->trigger();
      },
      kGameLimitMs);
  EXPECT_TRUE(PlayAgainstPeer({"--answer-pause", "--stop-at", "90"}, NetScript{}));
  Report join = PeerReport();
  EXPECT_TRUE(shown);
  EXPECT_EQ(net->script.pauseCaptions, (std::vector<std::string>{"Paused by Alice"}));
  EXPECT_EQ(join["pauses"], "Paused by Alice|");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Bob stopped the game.");
  EXPECT_FALSE(window->Menu().Pause1->isChecked());
}

TEST_F(NetworkGameTest, APlayersNameIsShownAsItWasTypedNeverAsMarkup) {
  // Markup that would make a heading of the name and read a picture off the disk.
  const std::string name = "<b>x</b><img src=a>";
  NetScript script;
  script.answerPause = true;
  QObject scope;
  std::vector<std::string> rich;
  int showingName = 0;
  WhenTrue(
      &scope, [this] { return !net->script.pauseCaptions.empty(); },
      [&] {
        for (QLabel* label : window->findChildren<QLabel*>()) {
          // Long captions are cut to the well's width; the markup's start is always there.
          if (!label->text().contains(QStringLiteral("<b>"))) continue;
          ++showingName;
          if (label->textFormat() != Qt::PlainText) rich.push_back(label->text().toStdString());
        }
      },
      kGameLimitMs);
  EXPECT_TRUE(PlayAgainstPeer({"--name", QString::fromStdString(name), "--pause-at", "30", "--stop-at", "60"}, script));
  Report host = Summary(*window);
  EXPECT_EQ(host["names"], "Alice|" + name);
  ASSERT_EQ(net->script.pauseCaptions.size(), 1u);
  EXPECT_EQ(net->script.pauseCaptions[0].rfind("Paused by <b>", 0), 0u) << net->script.pauseCaptions[0];
  // The name over the well and the pause caption, each with its shadow.
  EXPECT_GE(showingName, 4);
  EXPECT_TRUE(rich.empty()) << rich.front();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], name + " stopped the game.");
  EXPECT_TRUE(richBoxes.empty()) << richBoxes.front();
  // The result labels, where a name stands in "<name> Wins!", read no markup either.
  for (int p = 0; p < 2; ++p) EXPECT_EQ(window->Wells().ResultLabel(p).textFormat(), Qt::PlainText);
}

struct StallCase {
  const char* name;
  bool leave;  // the player leaves, rather than waiting for the other side to come back
};

class NetworkStallTest : public NetworkGameTest, public ::testing::WithParamInterface<StallCase> {};

TEST_P(NetworkStallTest, ASilentOtherSideIsWaitedForWithAWayToLeave) {
  // The other program stops dead at tick 60. Both wells say whom the game waits
  // for; then either the player leaves, or the other program goes on and stops
  // the game itself at tick 120, which it reaches only if the game resumed.
  QObject scope;
  bool covered = false;
  QString caption;
  WhenTrue(
      &scope, [this] { return window->Network().StallCovers()[1]->isVisible(); },
      [&] {
        covered = window->Network().StallCovers()[0]->isVisible();
        for (QLabel* label : window->Network().StallCovers()[0]->findChildren<QLabel*>())
          if (label->palette().color(QPalette::WindowText) != QColor(Qt::black)) caption = label->text();
        if (GetParam().leave)
          window->Network().LeaveButton(0)->click();
        else
          ::kill(static_cast<pid_t>(peer.processId()), SIGCONT);
      },
      kGameLimitMs);
  EXPECT_TRUE(PlayAgainstPeer({"--freeze-at", "60", "--stop-at", "120"}, NetScript{}));
  Report host = Summary(*window);
  EXPECT_TRUE(covered);
  EXPECT_EQ(caption, "Waiting for Bob...");
  EXPECT_FALSE(window->Network().StallCovers()[0]->isVisible());
  EXPECT_EQ(host["over"], "11");
  if (GetParam().leave) {
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_LT(net->script.ticks, 120);
  } else {
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Bob stopped the game.");
    EXPECT_GE(net->script.ticks, 115);
  }
}

INSTANTIATE_TEST_SUITE_P(Stall, NetworkStallTest,
                         ::testing::Values(StallCase{"OtherSideComesBack", false}, StallCase{"PlayerLeaves", true}),
                         [](const ::testing::TestParamInfo<StallCase>& info) { return std::string(info.param.name); });

TEST_F(NetworkGameTest, StartingALocalGameAsksFirstAndTheLocalGameRunsUnpausedWithoutTheNames) {
  QObject scope;
  std::vector<std::string> questions;
  // The question is answered No the first time, Yes the second.
  auto* answer = new QTimer(&scope);
  answer->setInterval(10);
  QObject::connect(answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !(box->standardButtons() & QMessageBox::Yes)) return;
    questions.push_back(box->text().toStdString());
    box->button(questions.size() == 1 ? QMessageBox::No : QMessageBox::Yes)->click();
  });
  answer->start();
  bool localStarted = false;
  int ticksAtStart = 0;
  WhenTrue(
      &scope,
      [this] { return window->Network().Active() && net->script.ticks >= 30 && !QApplication::activeModalWidget(); },
      [&] {
        window->Menu().Start1->trigger();  // F2; answered No
        WhenTrue(
            &scope, [&] { return questions.size() == 1 && !QApplication::activeModalWidget(); },
            [&] {
              EXPECT_TRUE(window->Network().Active()) << "No keeps the network game";
              WhenShown<TfrmStartGame>(&scope, [&](TfrmStartGame* d) {
                d->cbGameMode->setCurrentIndex(gmSinglePlayer);
                localStarted = true;
                ticksAtStart = net->script.ticks;
                d->btnStart->click();
              });
              window->Menu().Start1->trigger();  // answered Yes
            },
            20000);
      },
      kGameLimitMs);
  bool paused = true;
  bool namesShown = true;
  WhenTrue(
      &scope, [&] { return localStarted && net->script.ticks > ticksAtStart + 5; },
      [&] {
        paused = window->Menu().Pause1->isChecked();
        namesShown = window->Network().NameLabels()[0]->isVisible() || window->Network().NameLabels()[1]->isVisible();
        window->Menu().Stop1->trigger();
      },
      kGameLimitMs);
  After(&scope, 60000, [this] {
    if (window->Menu().Pause1->isChecked()) window->Menu().Pause1->trigger();  // the local game was left paused
  });
  EXPECT_TRUE(PlayAgainstPeer({}, NetScript{}));
  Report join = PeerReport();
  EXPECT_EQ(questions, (std::vector<std::string>{"Leave the network game with Bob?", "Leave the network game with Bob?"}));
  EXPECT_TRUE(localStarted);
  EXPECT_FALSE(paused);
  EXPECT_FALSE(namesShown);
  EXPECT_EQ(join["box"], "Alice stopped the game.");
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A UDP port nothing on this machine uses at the moment.
std::uint16_t FreePort() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

TEST_F(NetworkGameTest, ChosenDuringALocalGameItBeginsOnceThatGameHasUnwound) {
  qputenv("GLINTROW_LISTEN_ADDRESS", "127.0.0.1");
  QObject scope;
  bool opened = false;
  bool localGameOnTheStack = true;
  WhenShown<TfrmStartGame>(&scope, [](TfrmStartGame* d) {
    d->cbGameMode->setCurrentIndex(gmTwoPlayer);
    d->btnStart->click();
  });
  WhenTrue(
      &scope,
      [this] { return window->CurrentGame().Running() && window->State().TickCounter > 3 && !QApplication::activeModalWidget(); },
      [&] {
        WhenShown<TfrmNetworkGame>(&scope, [](TfrmNetworkGame* d) {
          d->rbHost->setChecked(true);
          d->edPort->setText(QString::number(FreePort()));
          d->btnStart->click();
        });
        // The wait for the other player (or, should the port have been taken in the
        // meantime, the box that says so) comes only once the local game is gone.
        auto* watch = new QTimer(&scope);
        watch->setInterval(10);
        QObject::connect(watch, &QTimer::timeout, [&, watch] {
          QWidget* modal = QApplication::activeModalWidget();
          auto* wait = dynamic_cast<TfrmNetworkWait*>(modal);
          auto* box = qobject_cast<QMessageBox*>(modal);
          if (!wait && !box) return;
          watch->stop();
          opened = true;
          localGameOnTheStack = window->CurrentGame().Running();
          if (wait) wait->btnCancel->click();
          if (box) box->accept();
        });
        watch->start();
        window->Menu().NetworkGame1->trigger();
      },
      20000);
  After(&scope, 60000, [this] {
    ADD_FAILURE() << "the local game did not end";
    window->Menu().Stop1->trigger();
  });
  window->Menu().Start1->trigger();  // returns once the local game has ended
  EXPECT_TRUE(window->State().GameOver[0] && window->State().GameOver[1]) << "it was stopped";
  QEventLoop loop;
  WhenTrue(&scope, [&] { return opened && !QApplication::activeModalWidget(); }, [&] { loop.quit(); }, 20000);
  loop.exec();
  qunsetenv("GLINTROW_LISTEN_ADDRESS");
  EXPECT_TRUE(opened);
  EXPECT_FALSE(localGameOnTheStack);
  EXPECT_FALSE(window->CurrentGame().Running());
  EXPECT_EQ(window->Network().ListeningPort(), 0);
}

TEST_F(NetworkGameTest, TheWaitingBoxSaysWhereToJoinAndWhoCouldNot) {
  // Someone with another version knocks while this side waits: the wait goes on
  // and says so, with the visitor's name as it was sent.
  QObject scope;
  QString detail;
  QString notice;
  Qt::TextFormat format = Qt::RichText;
  std::unique_ptr<net::Session> visitor;
  WhenShown<TfrmNetworkWait>(&scope, [&](TfrmNetworkWait* wait) {
    detail = wait->lbDetail->text();
    net::SessionConfig config;
    config.host = false;
    config.port = window->Network().ListeningPort();
    config.name = "<i>Eve</i>";
    config.version = "0.1";
    visitor = std::make_unique<net::Session>(config);
    ASSERT_TRUE(visitor->Open());
    auto* pump = new QTimer(&scope);
    pump->setInterval(5);
    QObject::connect(pump, &QTimer::timeout, [&] { visitor->Service(0); });
    pump->start();
    WhenTrue(
        &scope, [wait] { return !wait->lbNotice->text().isEmpty(); },
        [&, wait, port = config.port] {
          notice = wait->lbNotice->text();
          format = wait->lbNotice->textFormat();
          EXPECT_EQ(window->Network().ListeningPort(), port) << "still waiting";
          wait->btnCancel->click();
        },
        20000);
  });
  WatchBoxes(&scope);
  EXPECT_FALSE(window->Network().Play(Alice()));
  EXPECT_TRUE(detail.contains(QStringLiteral("A friend joins at 127.0.0.1."))) << detail.toStdString();
  EXPECT_TRUE(notice.startsWith(QStringLiteral("<i>Eve</i> tried to join with Glintrow 0.1; both players need the same version")))
      << notice.toStdString();
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  ASSERT_TRUE(visitor);
  EXPECT_TRUE(visitor->Ended());
  EXPECT_NE(visitor->EndText().find("Both players need the same version."), std::string::npos) << visitor->EndText();
}

struct WaitCase {
  const char* name;
  bool closeWindow;
};

class NetworkWaitTest : public NetworkGameTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(NetworkWaitTest, LeavingTheWaitStopsItAndFreesThePort) {
  QObject scope;
  std::uint16_t port = 0;
  QString detail;
  WhenShown<TfrmNetworkWait>(&scope, [&](TfrmNetworkWait* wait) {
    port = window->Network().ListeningPort();
    detail = wait->lbDetail->text();
    if (GetParam().closeWindow)
      window->close();
    else
      wait->btnCancel->click();
  });
  WatchBoxes(&scope);
  After(&scope, 30000, [this] {
    ADD_FAILURE() << "the wait did not end";
    if (auto* wait = dynamic_cast<TfrmNetworkWait*>(QApplication::activeModalWidget())) wait->btnCancel->click();
  });
  EXPECT_FALSE(window->Network().Play(Alice()));
  ASSERT_NE(port, 0);
  EXPECT_TRUE(detail.contains(QString::number(port))) << detail.toStdString();
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  EXPECT_EQ(window->Network().ListeningPort(), 0);
  EXPECT_EQ(window->Quitting(), GetParam().closeWindow);
  // Nothing listens there any more: another game can open on the same port.
  net::SessionConfig again;
  again.address = "127.0.0.1";
  again.port = port;
  net::Session session(again);
  EXPECT_TRUE(session.Open()) << session.EndText();
}

INSTANTIATE_TEST_SUITE_P(Leave, NetworkWaitTest,
                         ::testing::Values(WaitCase{"Cancel", false}, WaitCase{"CloseTheWindow", true}),
                         [](const ::testing::TestParamInfo<WaitCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace glintrow
