// A seeded monkey for the main window: random keys, menu commands, paints and
// answers to whatever modal box comes up, all while games run inside Start.
// Every step is queued on its own timer, so a step that blocks (a nested game,
// a dialog) never stops the next ones from coming.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/links.h"
#include "app/host_layer.h"
#include "app/main_window.h"

class QAction;
class QWidget;

namespace glintrow::testing {

// The real window over a fake that counts its dialogs and the steps of its clear
// animations and repaints in the middle of them now and then; the rules are checked
// at the end of every tick.
class AbusedWindow {
 public:
  AbusedWindow();
  ~AbusedWindow();
  AbusedWindow(const AbusedWindow&) = delete;
  AbusedWindow& operator=(const AbusedWindow&) = delete;

  // Start commands that have not returned yet.
  int startsRunning() const { return window.StartsRunning(); }
  int startDialogs = 0;
  int dialogsAfterClose = 0;
  int shrinks = 0;
  bool closed = false;
  bool closeInClear = false;  // close the window in the middle of a clear animation
  bool closedInClear = false;
  QElapsedTimer clock;  // from the window's making
  qint64 closedAtMs = -1;
  // The first fault the simulator's checks find at the end of a tick, or "".
  const std::string& insanity() const { return checker_.fault; }

 private:
  // Between the game and the window.
  class Watch : public HostLayer {
   public:
    explicit Watch(AbusedWindow& a) : a_(a) {}
    std::optional<TGameSetup> ShowStartDialog() override;
    std::string ShowCongratulations() override;
    void ShowTop10() override;
    void ShowGameOverDialog() override;
    void ShrinkCell(int p, int col, int row, int step) override;

   private:
    AbusedWindow& a_;
  };
  // Notes when the window is first asked to close.
  class CloseNote : public QObject {
   public:
    explicit CloseNote(AbusedWindow& a) : a_(a) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

   private:
    AbusedWindow& a_;
  };
  struct TickChecker : GameObserver {
    explicit TickChecker(const Game& game) : game(game) {}
    void OnTickEnd() override;
    const Game& game;
    std::string fault;
  };
  Watch watch_{*this};  // made before the window and gone after it

 public:
  TfrmMain window{&watch_};

 private:
  CloseNote closeNote_{*this};
  TickChecker checker_{window.CurrentGame()};
  LinkOpener previousOpener_;
};

// Bad and good pictures for the picture commands, in folder.
std::vector<QString> MakePictureFiles(const QString& folder, std::mt19937& rng);

// One run of the monkey over a window. Start() schedules the first step; the
// run ends by itself: the script's time is up (or the watchdog's), every game
// is stopped, every box answered, then `done` is called.
class Monkey {
 public:
  struct Options {
    unsigned seed = 1;
    int scriptMs = 8000;      // random steps for this long
    bool untilClear = false;  // and on until a clear animation has run
    int minKeys = 0;          // and on until this many keys were pressed
    // The script gives up waiting for the clear and the keys here; a loaded machine
    // plays slower, so these are conditions to wait for, not figures of a fixed time.
    int scriptLimitMs = 45000;
    int watchdogMs = 60000;   // then the run is a failure and is wound down
    std::vector<QString> pictures;
    // Called on a step once the script has run closeAtMs (if >= 0); it closes
    // the window, possibly while a box is up.
    int closeAtMs = -1;
    bool closeOnlyWithModal = false;
  };

  Monkey(AbusedWindow& window, Options options, std::function<void()> done)
      : w_(window), o_(std::move(options)), rng_(o_.seed), done_(std::move(done)) {}

  void Start();

  // Figures for the report.
  int keys = 0, commands = 0, paints = 0, answered = 0, nestedStarts = 0;
  bool watchdogFired = false;
  bool closedWithModal = false;
  std::vector<std::string> log;  // the last commands, for failure messages

 private:
  int Rand(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool Chance(int percent) { return Rand(100) < percent; }
  void Later(int ms, std::function<void()> f) { QTimer::singleShot(ms, &w_.window, std::move(f)); }
  void Note(std::string what);
  void Command(QAction* action);
  bool Winding() const { return winding_; }

  void Step();

  void Key();

  void Paint();

  void RandomCommand();

  // Answers whatever box is up, after a short random while (the script goes on
  // meanwhile); the answer is queued so that a box the answer opens is answered
  // too.
  void Answer();

  void AnswerBox(QWidget* modal);

  // Stops every game, answers every box (cancelling new games), then ends the
  // run.
  void WindDown();

  AbusedWindow& w_;
  Options o_;
  std::mt19937 rng_;
  std::function<void()> done_;
  QElapsedTimer clock_;
  bool winding_ = false;
  bool finished_ = false;
  QWidget* seen_ = nullptr;
  QWidget* answering_ = nullptr;
  qint64 due_ = 0;
  qint64 lastStop_ = -1000;

 public:
  std::vector<std::string> boxTexts;
  std::vector<std::string> unknownBoxes;
};

}  // namespace glintrow::testing
