// Fakes the tests put between the game and the real main window (TfrmMain's layer):
// each replaces a few of the window's host calls and passes the rest on.
#pragma once

#include <vector>

#include "app/host_layer.h"

namespace glintrow::testing {

// The music and the sound effects taken out; the effects the rules asked for are noted
// in order.
class SilentHost : public HostLayer {
 public:
  void PlaySoundEffect(TSoundEffect effect) override { effects.push_back(effect); }
  void StartLevelTune(int) override {}
  void StopMusic() override {}
  void PlayMusic() override {}

  std::vector<TSoundEffect> effects;
};

}  // namespace glintrow::testing
