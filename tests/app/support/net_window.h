// The real window for network games in tests, made over a fake that silences it and
// runs a script: it presses the local player's keys through the window tick by tick
// and can stop, close, pause or freeze at a chosen tick; and a summary of the game
// both sides compare.
#pragma once

#include <map>
#include <string>

#include "app/main_window.h"
#include "support/fake_hosts.h"

namespace glintrow::testing {

struct NetScript {
  std::string name;  // the name this side plays under
  // Steers each pair sideways and turns it before dropping it; otherwise the pairs
  // are dropped into two columns only, which fills the well sooner.
  bool spread = false;
  // At these ticks (-1: never) the player chooses Stop, closes the window, presses
  // Esc, or the program stops dead (no more traffic at all).
  int stopAt = -1;
  int closeAt = -1;
  int pauseAt = -1;
  int freezeAt = -1;
  // Lifts a pause the other side made as soon as it shows.
  bool answerPause = false;
};

class NetScripted : public SilentHost {
 public:
  void BeginTick() override;

  // Plays `script` in `window`, which was made over this.
  void Run(TfrmMain& window, const NetScript& script);
  // The caption over the left well while paused.
  QString PauseCaption() const;

  int ticks = 0;  // ticks begun since the window opened
  std::vector<std::string> pauseCaptions;  // each pause as this side showed it

 private:
  void NotePause();
  TfrmMain* window_ = nullptr;
  NetScript script_;
};

// The real window over its script, which outlives it.
struct NetWindow {
  NetScripted script;
  TfrmMain window{&script};
};

// What both sides must agree on at the end, plus what each shows.
std::map<std::string, std::string> Summary(TfrmMain& window);

}  // namespace glintrow::testing
