#include "app/game_input.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QStyleHints>

#include "engine/game.h"

namespace glintrow {
namespace {

// How often the pads are read while one is connected and no game runs. A running
// game reads them at each of its waits, every 16 ms, and this timer never fires.
constexpr int kPadPollMs = 20;
// After a new input device shows up, SDL may see it only once udev has set it up:
// it is looked for again this often, this many times.
constexpr int kSettlePollMs = 250;
constexpr int kSettlePolls = 12;

// Qt's own answer when the platform tells it nothing.
constexpr int kQtFallbackRate = 30;

}  // namespace

RepeatTiming DesktopRepeatTiming() {
  RepeatTiming timing;  // 170 ms, 50 ms
  // Qt has no call for the delay; its rate is the desktop's only when it differs
  // from Qt's own fallback.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    const int rate = app->styleHints()->keyboardAutoRepeatRate();
    if (rate > 0 && rate != kQtFallbackRate && rate <= 100)
      timing.intervalMs = static_cast<std::uint32_t>(1000 / rate);
  }
  return timing;
}

GameInput::GameInput(Perform perform, Clock clock, TwoPlayer twoPlayer)
    : perform_(std::move(perform)),
      clock_(std::move(clock)),
      twoPlayer_(std::move(twoPlayer)),
      repeater_(DesktopRepeatTiming()),
      positions_(PlatformHasKeyPositions()) {
  repeatTimer_.setSingleShot(true);
  repeatTimer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&repeatTimer_, &QTimer::timeout, [this] { RunDueRepeats(); });
  padTimer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&padTimer_, &QTimer::timeout, [this] { PollPads(); });
}

GameInput::~GameInput() {
  deviceWatch_.reset();
  if (inotify_ >= 0) ::close(inotify_);
}

void GameInput::SetBindings(const KeyBindings& bindings) {
  ReleaseKeyboard();
  bindings_ = bindings;
}

bool GameInput::KeyPress(int qtKey, std::uint32_t scanCode, bool autoRepeat) {
  if (qtKey == Qt::Key_Escape) {
    // Pause flips once per press: a held Esc would make it flicker.
    if (!autoRepeat) Fire(GameKey::Pause());
    return true;
  }
  const auto index = bindings_.Find(qtKey, scanCode, positions_);
  if (!index) return false;
  if (autoRepeat) return true;  // the game repeats its keys itself
  const int player = *index / kActionCount;
  const auto action = static_cast<PlayerAction>(*index % kActionCount);
  Fire(repeater_.Press({kKeyboard, static_cast<std::uint32_t>(*index)}, ActionKey(player, action),
                       true, clock_()));
  return true;
}

bool GameInput::KeyRelease(int qtKey, std::uint32_t scanCode, bool autoRepeat) {
  if (qtKey == Qt::Key_Escape) return true;
  const auto index = bindings_.Find(qtKey, scanCode, positions_);
  if (!index) return false;
  if (!autoRepeat) repeater_.Release({kKeyboard, static_cast<std::uint32_t>(*index)});
  Rearm();
  return true;
}

void GameInput::ReleaseKeyboard() {
  repeater_.ReleaseDevice(kKeyboard);
  Rearm();
}

void GameInput::RunDueRepeats() {
  for (const GameKey key : repeater_.Due(clock_())) perform_(key);
  Rearm();
}

void GameInput::Fire(std::optional<GameKey> key) {
  if (key) perform_(*key);
  Rearm();
}

void GameInput::Rearm() {
  const auto in = repeater_.NextDueIn(clock_());
  if (!in) {
    repeatTimer_.stop();
    return;
  }
  repeatTimer_.start(static_cast<int>(*in));
}

// ---- Pads --------------------------------------------------------------------------

void GameInput::StartPads() {
  if (sdl_) return;
  sdl_ = std::make_unique<SdlPads>();
  if (!sdl_->Available()) return;
  WatchInputDevices();
  PollPads();  // the pads already connected
}

void GameInput::WatchInputDevices() {
  inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify_ < 0) return;
  // Pads come and go as device nodes here; udev changes a new node's rights once
  // it has set it up.
  if (inotify_add_watch(inotify_, "/dev/input", IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVE) < 0) {
    ::close(inotify_);
    inotify_ = -1;
    return;
  }
  deviceWatch_ = std::make_unique<QSocketNotifier>(inotify_, QSocketNotifier::Read);
  QObject::connect(deviceWatch_.get(), &QSocketNotifier::activated, deviceWatch_.get(), [this] {
    char buffer[4096];
    while (::read(inotify_, buffer, sizeof buffer) > 0) {
    }
    settlePolls_ = kSettlePolls;
    PollPads();
  });
}

void GameInput::PollPads() {
  if (!sdl_) return;
  sdl_->Poll(*this);
  if (settlePolls_ > 0) --settlePolls_;
  SchedulePadPolls();
}

void GameInput::PollPadsInWait() {
  if (sdl_ && sdl_->Open() > 0) PollPads();
}

void GameInput::SchedulePadPolls() {
  if (sdl_->Open() > 0) {
    padTimer_.start(kPadPollMs);  // put off by every poll, so the game's waits keep it quiet
  } else if (settlePolls_ > 0) {
    if (!padTimer_.isActive() || padTimer_.interval() != kSettlePollMs) padTimer_.start(kSettlePollMs);
  } else {
    padTimer_.stop();
  }
}

void GameInput::PadAttached(std::int32_t pad) { pads_.Attach(pad); }

void GameInput::PadDetached(std::int32_t pad) {
  pads_.Detach(pad);
  Rearm();
}

void GameInput::PadControlChanged(std::int32_t pad, PadControl control, bool down) {
  Fire(pads_.Control(pad, control, down, twoPlayer_(), clock_()));
}

void GameInput::PadStickX(std::int32_t pad, int value) {
  Fire(pads_.StickX(pad, value, twoPlayer_(), clock_()));
}

void GameInput::PadStickY(std::int32_t pad, int value) {
  Fire(pads_.StickY(pad, value, twoPlayer_(), clock_()));
}

}  // namespace glintrow
