#include "app/replay_viewer.h"

#include <QAction>
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "app/error_box.h"
#include "app/main_window.h"
#include "app/wells_panel.h"
#include "replay/player.h"

namespace glintrow {

// How long a replay waiting to begin checks again for the game it stopped to unwind.
constexpr int kBeginRetryMs = 15;

ReplayViewer::ReplayViewer(TfrmMain& window) : QObject(&window), window_(window) {
  slider_ = new QSlider(Qt::Horizontal, &window.Wells());
  // The arrows belong to the viewer's keys, never to the slider.
  slider_->setFocusPolicy(Qt::NoFocus);
  slider_->setPageStep(static_cast<int>(kJumpTicks));
  slider_->hide();
  connect(slider_, &QSlider::valueChanged, this, [this](int value) {
    if (!settingSlider_) SeekTo(value);
  });
}

ReplayViewer::~ReplayViewer() = default;

void ReplayViewer::Watch(const replay::Replay& replay) {
  // Stopped as the menu stops it (a network game's other side is told).
  if (window_.CurrentGame().Running()) window_.Menu().Stop1->trigger();
  pending_ = std::make_unique<replay::Replay>(replay);
  if (active_) ending_ = true;
  if (!beginQueued_) {
    beginQueued_ = true;
    QTimer::singleShot(0, this, [this] { BeginWhenFree(); });
  }
}

void ReplayViewer::BeginWhenFree() {
  beginQueued_ = false;
  if (!pending_) return;
  if (window_.Quitting()) {
    pending_.reset();
    return;
  }
  // The game or the replay it replaces ends at its next check; its loop has to
  // unwind before this one begins, or one would run inside the other's wait.
  if (active_ || window_.CurrentGame().Running()) {
    beginQueued_ = true;
    QTimer::singleShot(kBeginRetryMs, this, [this] { BeginWhenFree(); });
    return;
  }
  const replay::Replay replay = std::move(*std::exchange(pending_, nullptr));
  RunGuarded(&window_, [&] { Run(replay); });
}

void ReplayViewer::Run(const replay::Replay& replay) {
  // A replay of another version is refused here, with its reason.
  player_ = std::make_unique<replay::ReplayPlayer>(replay);
  struct Watching {
    ReplayViewer& v;
    explicit Watching(ReplayViewer& viewer) : v(viewer) { v.active_ = true; }
    ~Watching() {
      v.active_ = false;
      v.player_.reset();
      v.slider_->hide();
      v.window_.Wells().SetReplayBar(nullptr);
      v.window_.Wells().ShowReplayCaption({});
    }
  } watching(*this);
  ending_ = false;
  paused_ = false;
  speed_ = 1;
  seek_.reset();
  tuneLevel_.reset();
  settingSlider_ = true;
  slider_->setRange(0, static_cast<int>(std::min<std::int64_t>(replay.ticks, INT32_MAX)));
  slider_->setValue(0);
  settingSlider_ = false;
  window_.Wells().SetReplayBar(slider_);
  slider_->show();
  ShowCaption();
  window_.Wells().ShowResults(false);
  player_->SetPresenter(this, true);
  PresentAll();
  Retune();

  while (!ending_ && !window_.Quitting()) {
    if (seek_) {
      Land(*std::exchange(seek_, std::nullopt));
      Retune();
      ShowCaption();
      if (StoppedAtMismatch()) break;
      continue;
    }
    if (paused_ || player_->Ended()) {
      window_.GameHost().WaitForEvent();
      continue;
    }
    player_->Step();
    UpdateSlider();
    if (player_->Ended()) ShowCaption();
    if (StoppedAtMismatch()) break;
  }
  // Ended before the game did: its tune ends with it.
  if (!player_->Ended() && !window_.Quitting() && MusicChecked()) window_.GameHost().StopMusic();
  if (then_ && !window_.Quitting()) {
    const auto then = std::exchange(then_, {});
    QTimer::singleShot(0, this, then);
  }
  then_ = {};
}

bool ReplayViewer::StoppedAtMismatch() {
  if (!player_->FirstMismatch()) return false;
  const replay::Mismatch at = *player_->FirstMismatch();
  // A seek may have run past it: back to where it showed, and shown there.
  if (player_->Tick() != at.tick) Land(at.tick);
  if (!window_.Quitting())
    ShowErrorBox(&window_, "The replay went another way than the recorded game at tick " +
                               std::to_string(at.tick) + ": " + at.what + ". It stops there");
  window_.Reactivate();
  return true;
}

bool ReplayViewer::KeyPress(int qtKey, bool autoRepeat) {
  if (!active_) return false;
  // Held, the arrows keep moving; a held Space or Esc does its work once.
  if (autoRepeat && (qtKey == Qt::Key_Space || qtKey == Qt::Key_Escape)) return true;
  switch (qtKey) {
    case Qt::Key_Space: TogglePause(); break;
    case Qt::Key_Up:
    case Qt::Key_Plus:
    case Qt::Key_Equal: SetSpeed(speed_ * 2); break;
    case Qt::Key_Down:
    case Qt::Key_Minus: SetSpeed(speed_ / 2); break;
    case Qt::Key_Left: SeekTo(Tick() - kJumpTicks); break;
    case Qt::Key_Right: SeekTo(Tick() + kJumpTicks); break;
    case Qt::Key_Home: SeekTo(0); break;
    case Qt::Key_End: SeekTo(INT64_MAX); break;
    case Qt::Key_Escape: End(); break;
    default: break;
  }
  return true;
}

bool ReplayViewer::Intercept(QAction* action, std::function<void()> command) {
  if (!Watching()) return false;
  const MainMenu& menu = window_.Menu();
  if (action == menu.Pause1) {
    // The menu flipped the game's check mark; the game's pause is not the replay's.
    action->setChecked(!action->isChecked());
    if (active_) TogglePause();
    return true;
  }
  if (action != menu.Start1 && action != menu.Stop1 && action != menu.NetworkGame1) return false;
  pending_.reset();
  if (!active_) {
    command();
    return true;
  }
  then_ = std::move(command);
  End();
  return true;
}

void ReplayViewer::TogglePause() {
  if (!active_) return;
  paused_ = !paused_;
  // As in the game: the tune stops while paused.
  if (MusicChecked() && !AtEnd()) {
    if (paused_)
      window_.GameHost().StopMusic();
    else
      window_.GameHost().PlayMusic();
  }
  ShowCaption();
}

void ReplayViewer::SetSpeed(int speed) {
  speed_ = std::clamp(speed, 1, kMaxSpeed);
  ShowCaption();
}

void ReplayViewer::SeekTo(std::int64_t tick) {
  if (!active_) return;
  seek_ = std::clamp<std::int64_t>(tick, 0, player_->Recording().ticks);
}

void ReplayViewer::End() {
  if (active_) ending_ = true;
  pending_.reset();
}

std::int64_t ReplayViewer::Tick() const { return player_ ? player_->Tick() : 0; }
bool ReplayViewer::AtEnd() const {
  // The last tick played, the game is over: its loop only has to see so.
  return player_ && (player_->Ended() || player_->Tick() >= player_->Recording().ticks);
}
QString ReplayViewer::Caption() const { return window_.Wells().ReplayCaption(); }

void ReplayViewer::ShowCaption() {
  QString text = QStringLiteral("Replay");
  if (speed_ > 1) text += QStringLiteral(" %1x").arg(speed_);
  if (AtEnd())
    text += QStringLiteral(" - end");
  else if (paused_)
    text += QStringLiteral(" - paused");
  window_.Wells().ShowReplayCaption(text);
}

void ReplayViewer::UpdateSlider() {
  settingSlider_ = true;
  slider_->setValue(static_cast<int>(std::min<std::int64_t>(Tick(), INT32_MAX)));
  settingSlider_ = false;
}

bool ReplayViewer::Hurry() const { return ending_ || seek_ || window_.Quitting(); }

void ReplayViewer::Mirror() { window_.State() = player_->State(); }

void ReplayViewer::Land(std::int64_t tick) {
  window_.Wells().ShowResults(false);
  // The last tick is played aloud, with no waits and no sounds: the wells show
  // exactly what they showed at that tick (a tick's end is not always its last
  // frame), and a result decided in it shows too.
  player_->SeekTo(std::max<std::int64_t>(0, tick - 1));
  PresentAll();
  if (tick > 0) {
    landing_ = true;
    player_->Step();
    landing_ = false;
  }
  UpdateSlider();
}

void ReplayViewer::PresentAll() {
  Mirror();
  const GameState& s = player_->State();
  for (int p = 0; p < PlayerCount; ++p) {
    window_.GameHost().RedrawWell(p);
    window_.GameHost().ShowLevel(p, s.Level[p] + 1);
    window_.GameHost().ShowScore(p, s.Score[p]);
    for (int color = 0; color < ColorCount; ++color) window_.GameHost().ShowQuota(p, color, s.Quota[p][color]);
  }
}

void ReplayViewer::Retune() {
  const GameState& s = player_->State();
  if (!MusicChecked()) return;
  if (AtEnd()) {
    window_.GameHost().StopMusic();
    tuneLevel_.reset();
  } else if (tuneLevel_ != s.Level[0]) {
    StartLevelTune(s.Level[0]);
    if (paused_) window_.GameHost().StopMusic();
  }
}

// ---- Host ------------------------------------------------------------------------------

std::uint32_t ReplayViewer::TickCountMs() { return window_.GameHost().TickCountMs(); }
void ReplayViewer::ProcessMessages() { window_.GameHost().ProcessMessages(); }
void ReplayViewer::WaitForEvent() { window_.GameHost().WaitForEvent(); }

void ReplayViewer::WaitMs(int ms) {
  if (Hurry() || landing_) return;
  window_.GameHost().WaitMs(std::max(1, ms / speed_));
  // Paused inside a tick (a clear animation, say) it stays just where it is.
  while (paused_ && !Hurry()) window_.GameHost().WaitForEvent();
}

bool ReplayViewer::SoundChecked() { return window_.GameHost().SoundChecked(); }
bool ReplayViewer::MusicChecked() { return window_.GameHost().MusicChecked(); }

void ReplayViewer::RedrawWell(int p) {
  if (Hurry()) return;
  Mirror();
  window_.GameHost().RedrawWell(p);
}

void ReplayViewer::ShrinkCell(int p, int col, int row, int step) {
  if (Hurry()) return;
  Mirror();
  window_.GameHost().ShrinkCell(p, col, row, step);
}

void ReplayViewer::PresentWell(int p) {
  if (!Hurry()) window_.GameHost().PresentWell(p);
}

void ReplayViewer::ShowLevel(int p, int shownLevel) {
  if (!Hurry()) window_.GameHost().ShowLevel(p, shownLevel);
}

void ReplayViewer::ShowScore(int p, int score) {
  if (!Hurry()) window_.GameHost().ShowScore(p, score);
}

void ReplayViewer::ShowQuota(int p, int color, int quota) {
  if (!Hurry()) window_.GameHost().ShowQuota(p, color, quota);
}

void ReplayViewer::ShowResult(int p, TOutcome outcome) {
  if (!Hurry()) window_.GameHost().ShowResult(p, outcome);
}

void ReplayViewer::ShowResultLabels() {
  if (!Hurry()) window_.GameHost().ShowResultLabels();
}

void ReplayViewer::PlaySoundEffect(TSoundEffect effect) {
  if (!Hurry() && !landing_) window_.GameHost().PlaySoundEffect(effect);
}

void ReplayViewer::StartLevelTune(int level) {
  if (Hurry()) return;
  tuneLevel_ = level;
  window_.GameHost().StartLevelTune(level);
}

void ReplayViewer::StopMusic() {
  if (Hurry()) return;
  tuneLevel_.reset();
  window_.GameHost().StopMusic();
}

void ReplayViewer::PlayMusic() {
  if (!Hurry()) window_.GameHost().PlayMusic();
}

}  // namespace glintrow
