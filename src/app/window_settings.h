// The settings the main window reads at start-up and writes back: Sound and Music,
// the wells' pictures and the keys, all in SCORE.DAT. A write that would spoil the
// file (one the program cannot read back) is not made; a failed one throws.
#pragma once

#include <string>

#include "app/key_bindings.h"
#include "store/settings.h"

namespace glintrow {

class WindowSettings {
 public:
  // Both wells' picture names, Sound and Music, from one reading of the file.
  StoredSettings Read() const;
  // The keys as the file has them; a later SaveKeys stores only what differs.
  KeyBindings ReadKeys();
  void SaveSoundMusic(bool sound, bool music) const;
  void SaveBackground(int p, const std::string& name) const;
  void SaveKeys(const KeyBindings& keys);
  DisplaySettings ReadDisplay() const;
  void SaveGemSymbols(bool on) const;
  void SaveWindowPlacement(const DisplaySettings& display) const;

 private:
  // The keys as this copy read or last saved them.
  KeyBindings saved_;
};

}  // namespace glintrow
