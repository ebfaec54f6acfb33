/*
 * Plays one side of a network game from a script. Run stores the script and hooks the Pause
 * action; from then on BeginTick presses keys through the window's own key handling before the
 * base class does the tick. Pauses take a separate path, through the hook to NotePause, and
 * Summary reads the final state and labels.
 */
#include "support/net_window.h"

#include <signal.h>

#include <QAction>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "app/network_game.h"
#include "net/state_hash.h"

namespace glintrow::testing {

void NetWindow::Run(const NetScript& script) {
  script_ = script;
  // A later call swaps the script but must not connect again, or each pause would be noted twice.
  if (scripted_) return;
  scripted_ = true;
  connect(Menu().Pause1, &QAction::toggled, this, [this](bool paused) {
    // Noted where the check mark settles: the Pause command flips it on its way.
    if (paused) QTimer::singleShot(0, this, [this] { NotePause(); });
  });
}

void NetWindow::NotePause() {
  // This call was queued, so the pause may already be lifted again.
  if (!Menu().Pause1->isChecked()) return;
  const QString caption = PauseCaption();
  pauseCaptions.push_back(caption.toStdString());
  // The space keeps the name "Ann" from matching a caption that ends in "JoAnn".
  const bool fromOtherSide = !caption.endsWith(QString::fromStdString(" " + script_.name));
  if (script_.answerPause && fromOtherSide) QTest::keyClick(this, Qt::Key_Escape);
}

void NetWindow::BeginTick() {
  // Counts ticks outside network games too. The script's ticks are compared for equality, so one
  // that passes while no network game is active is skipped for good.
  const int t = ticks++;
  if (scripted_ && Network().Active()) {
    // Keys arrive between ticks, as a player's do.
    auto press = [this](Qt::Key key) { QTest::keyClick(this, key); };
    if (script_.spread) {
      // Sixteen ticks make one round: ticks 2 and 4 press Left, 18 and 20 Right, 34 and 36
      // nothing. Up comes in every second round (6, 38), Down in each (10, 26, 42).
      const int phase = t % 16;
      const int side = (t / 16) % 3;
      if ((phase == 2 || phase == 4) && side != 2) press(side == 0 ? Qt::Key_Left : Qt::Key_Right);
      if (phase == 6 && (t / 16) % 2 == 0) press(Qt::Key_Up);
      if (phase == 10) press(Qt::Key_Down);
    } else {
      // Left at 1 and 49, Down at 3, 27, 51: every second drop follows a Left.
      if (t % 48 == 1) press(Qt::Key_Left);
      if (t % 24 == 3) press(Qt::Key_Down);
    }
    if (t == script_.pauseAt) press(Qt::Key_Escape);
    // Stop and close are queued, so they run from the event loop and not inside this tick.
    if (t == script_.stopAt) QTimer::singleShot(0, this, [this] { Menu().Stop1->trigger(); });
    if (t == script_.closeAt) QTimer::singleShot(0, this, [this] { close(); });
    // Halts the whole process with its sockets still open, so the other side meets silence and not
    // a disconnect.
    if (t == script_.freezeAt) ::raise(SIGSTOP);
  }
  TfrmMain::BeginTick();
}

QString NetWindow::PauseCaption() const { return const_cast<NetWindow*>(this)->Wells().PauseCaption(); }

std::map<std::string, std::string> Summary(NetWindow& window) {
  GameState& s = window.State();
  // isVisibleTo ignores whether the window itself is shown and asks only about the label and the
  // parents between.
  auto shown = [](const QLabel* label) {
    return label->isVisibleTo(label->window()) ? label->text().toStdString() : std::string("(hidden)");
  };
  return {
      {"hash", std::to_string(net::HashState(s))},
      {"tick", std::to_string(s.TickCounter)},
      {"score", std::to_string(s.Score[0]) + "," + std::to_string(s.Score[1])},
      {"over", std::string(s.GameOver[0] ? "1" : "0") + (s.GameOver[1] ? "1" : "0")},
      {"left", shown(&window.Wells().ResultLabel(0))},
      {"right", shown(&window.Wells().ResultLabel(1))},
      {"names", shown(window.Network().NameLabels()[0]) + "|" + shown(window.Network().NameLabels()[1])},
      {"text", window.Network().LastEndText()},
  };
}

}  // namespace glintrow::testing
