/*
 * Plays one side of a network game from a script and collects what the test compares afterwards.
 * Run ties the script to a window; from then on BeginTick turns the tick number into key presses
 * and menu actions while the network game is active. Pauses come back through the Pause action's
 * toggled signal and are recorded with their captions.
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

void NetScripted::Run(TfrmMain& window, const NetScript& script) {
  script_ = script;
  // A later call only swaps the script: connecting again would note each pause twice.
  if (window_) return;
  window_ = &window;
  QObject::connect(window.Menu().Pause1, &QAction::toggled, &window, [this](bool paused) {
    // Noted where the check mark settles: the Pause command flips it on its way.
    if (paused) QTimer::singleShot(0, window_, [this] { NotePause(); });
  });
}

void NetScripted::NotePause() {
  if (!window_->Menu().Pause1->isChecked()) return;
  const QString caption = PauseCaption();
  pauseCaptions.push_back(caption.toStdString());
  // A caption ending in a space and this side's name counts as its own pause, so the two sides
  // need different names.
  const bool fromOtherSide = !caption.endsWith(QString::fromStdString(" " + script_.name));
  if (script_.answerPause && fromOtherSide) QTest::keyClick(window_, Qt::Key_Escape);
}

void NetScripted::BeginTick() {
  // Ticks count even before the network game is active, so a script tick that falls there is
  // skipped for good.
  const int t = ticks++;
  if (window_ && window_->Network().Active()) {
    TfrmMain* window = window_;
    // Keys arrive between ticks, as a player's do.
    auto press = [window](Qt::Key key) { QTest::keyClick(window, key); };
    if (script_.spread) {
      const int phase = t % 16;
      // Sides cycle left, right, none: t = 18 gives phase 2, side 1, so Right; t = 34 gives side
      // 2, no press.
      const int side = (t / 16) % 3;
      if ((phase == 2 || phase == 4) && side != 2) press(side == 0 ? Qt::Key_Left : Qt::Key_Right);
      if (phase == 6 && (t / 16) % 2 == 0) press(Qt::Key_Up);
      if (phase == 10) press(Qt::Key_Down);
    } else {
      if (t % 48 == 1) press(Qt::Key_Left);
      if (t % 24 == 3) press(Qt::Key_Down);
    }
    if (t == script_.pauseAt) press(Qt::Key_Escape);
    // Queued, so that Stop runs from the event loop and not inside this tick.
    if (t == script_.stopAt) QTimer::singleShot(0, window, [window] { window->Menu().Stop1->trigger(); });
    if (t == script_.closeAt) QTimer::singleShot(0, window, [window] { window->close(); });
    if (t == script_.freezeAt) ::raise(SIGSTOP);
  }
  SilentHost::BeginTick();
}

QString NetScripted::PauseCaption() const { return window_->Wells().PauseCaption(); }

std::map<std::string, std::string> Summary(TfrmMain& window) {
  GameState& s = window.State();
  auto shown = [](const QLabel* label) {
    // Tested relative to its window, so a label still counts as shown when the window itself is
    // closed.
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
