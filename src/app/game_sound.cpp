#include "app/game_sound.h"

#include <QMetaObject>
#include <QPointer>
#include <cstdio>

#include "app/paths.h"

namespace glintrow {

GameSound::GameSound(QObject* receiver, std::function<void(bool)> notify)
    : device_(std::make_unique<AudioDevice>()),
      effects_(std::make_unique<SoundEffects>(*device_)),
      player_(std::make_unique<MediaPlayer>(*device_)),
      guiThread_(std::this_thread::get_id()) {
  QPointer<QObject> target(receiver);
  player_->SetOnNotify([this, target, notify] {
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

GameSound::~GameSound() {
  player_->SetOnNotify({});
  player_.reset();
  effects_.reset();
  device_.reset();
}

void GameSound::PlaySoundEffect(const std::string& fileName) {
  effects_->PlaySoundEffect(AppFile(QString::fromStdString(fileName)).toStdString());
}

std::string GameSound::TuneName(int level) {
  char name[16];
  std::snprintf(name, sizeof name, "m%02d.mid", ((level % 10) + 10) % 10 + 1);
  return name;
}

void GameSound::StartLevelTune(int level) {
  player_->Close();
  player_->Open(AppFile(QString::fromStdString(TuneName(level))).toStdString());
  player_->Play();
}

}  // namespace glintrow
