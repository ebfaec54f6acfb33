#include "app/game_sound.h"

#include <QMetaObject>
#include <QPointer>
#include <cstdio>

#include "app/paths.h"

namespace glintrow {

namespace {

// How long the output stays open after the last request, and between looks while
// something still sounds.
constexpr int kRestAfterMs = 3000;

}  // namespace

GameSound::GameSound(QObject* receiver, std::function<void(bool)> notify)
    : guiThread_(std::this_thread::get_id()), receiver_(receiver), notify_(std::move(notify)) {
  restTimer_.setSingleShot(true);
  restTimer_.setTimerType(Qt::VeryCoarseTimer);
  restTimer_.setInterval(kRestAfterMs);
  QObject::connect(&restTimer_, &QTimer::timeout, [this] { RestWhenSilent(); });
}

void GameSound::Open() {
  if (device_) return;
  device_ = std::make_unique<AudioDevice>();
  effects_ = std::make_unique<SoundEffects>(*device_);
  player_ = std::make_unique<MediaPlayer>(*device_);
  restTimer_.start();
  QPointer<QObject> target = receiver_;
  player_->SetOnNotify([this, target, notify = notify_] {
    // A request cut short by our own stop, seek, close or new play is reported
    // right inside that call, on this thread; the end of a tune comes from the
    // audio thread.
    const bool naturalEnd = std::this_thread::get_id() != guiThread_;
    if (!target) return;
    QMetaObject::invokeMethod(
        target.data(),
        [target, notify, naturalEnd] {
          if (target) notify(naturalEnd);
        },
        Qt::QueuedConnection);
  });
}

MediaPlayer& GameSound::MediaPlayer1() {
  Open();
  return *player_;
}

SoundEffects& GameSound::Effects() {
  Open();
  return *effects_;
}

AudioDevice& GameSound::Device() {
  Open();
  return *device_;
}

void GameSound::CloseTune() {
  if (player_) player_->Close();
}

GameSound::~GameSound() {
  restTimer_.stop();
  if (player_) player_->SetOnNotify({});
  player_.reset();
  effects_.reset();
  device_.reset();
}

void GameSound::PlaySoundEffect(const std::string& fileName) {
  Open();
  restTimer_.start();
  effects_->PlaySoundEffect(AppFile(QString::fromStdString(fileName)).toStdString());
}

void GameSound::RestWhenSilent() {
  if (!device_) return;
  if (effects_->IsPlaying() || !player_->IsSilent()) {
    restTimer_.start();
    return;
  }
  device_->Rest();
}

std::string GameSound::TuneName(int level) {
  char name[16];
  std::snprintf(name, sizeof name, "m%02d.mid", ((level % 10) + 10) % 10 + 1);
  return name;
}

void GameSound::PreloadMusic() {
  Open();
  std::vector<std::string> tunes;
  for (int level = 0; level < 10; ++level)
    tunes.push_back(AppFile(QString::fromStdString(TuneName(level))).toStdString());
  player_->Preload(std::move(tunes));
}

void GameSound::StartLevelTune(int level) {
  Open();
  restTimer_.start();
  player_->Close();
  player_->Open(AppFile(QString::fromStdString(TuneName(level))).toStdString());
  player_->Play();
}

}  // namespace glintrow
