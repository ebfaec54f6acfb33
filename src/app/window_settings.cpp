/*
 * Carries the main window's settings to and from the file at SettingsPath(). Reads go straight
 * through, while each save asks ReadyToSave first and returns without a word when refused. Only
 * the keys have state here: ReadKeys and SaveKeys share saved_.
 */
#include "app/window_settings.h"

#include "app/paths.h"

namespace glintrow {

StoredSettings WindowSettings::Read() const { return ReadSettings(SettingsPath()); }

KeyBindings WindowSettings::ReadKeys() {
  saved_ = ReadBindings(SettingsPath());
  return saved_;
}

void WindowSettings::SaveSoundMusic(bool sound, bool music) const {
  if (ReadyToSave(SettingsPath())) WriteSoundMusic(SettingsPath(), sound, music);
}

void WindowSettings::SaveBackground(int p, const std::string& name) const {
  if (ReadyToSave(SettingsPath())) WriteBackground(SettingsPath(), p, name);
}

void WindowSettings::SaveKeys(const KeyBindings& keys) {
  if (!ReadyToSave(SettingsPath())) return;
  SaveChangedBindings(SettingsPath(), saved_, keys);
  // Reached only when the write did not throw, so after a failure the next save still compares
  // with the old keys.
  saved_ = keys;
}

DisplaySettings WindowSettings::ReadDisplay() const { return ReadDisplaySettings(SettingsPath()); }

void WindowSettings::SaveGemSymbols(bool on) const {
  if (ReadyToSave(SettingsPath())) WriteGemSymbols(SettingsPath(), on);
}

void WindowSettings::SaveWindowPlacement(const DisplaySettings& display) const {
  if (ReadyToSave(SettingsPath())) WriteWindowPlacement(SettingsPath(), display);
}

}  // namespace glintrow
