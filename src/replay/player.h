// Plays a recorded game again with no window: the rules run on the recorded inputs,
// pass by pass or straight to any tick, and every recorded hash is checked on the way.
// A window that shows a replay steps it and hands over a host to present on.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/game.h"
#include "engine/host.h"
#include "replay/replay.h"

namespace glintrow::replay {

struct Mismatch {
  std::int64_t tick = 0;  // ticks played when it showed
  std::string what;
};

class ReplayPlayer {
 public:
  // Throws ReplayError (OtherVersion) when the replay's state does not fit this build's.
  explicit ReplayPlayer(Replay replay);
  ~ReplayPlayer();
  ReplayPlayer(const ReplayPlayer&) = delete;
  ReplayPlayer& operator=(const ReplayPlayer&) = delete;

  const Replay& Recording() const { return replay_; }
  // Where the wells are drawn and the sounds played while stepping; nullptr (the
  // start) for none. With paced set the waits are passed on too, so the game keeps
  // its own speed. Seeks never present.
  void SetPresenter(Host* presenter, bool paced);

  // Back to the game as it was set up, before its first pass.
  void Restart();
  // One pass of the loop (one tick); false once the game is over.
  bool Step();
  // Runs silently to the given tick (or the end), back from the start when it lies
  // behind.
  void SeekTo(std::int64_t tick);
  void RunToEnd() { SeekTo(INT64_MAX); }
  // Ends the replay where it stands (the window's Esc).
  void Stop();

  const GameState& State() const;
  std::int64_t Tick() const;
  bool Ended() const { return ended_; }
  // The first place where the game went another way than the recording's.
  const std::optional<Mismatch>& FirstMismatch() const;
  // Every recorded check was reached and passed: only once the end is reached.
  bool Verified() const;

 private:
  class Host;
  Replay replay_;
  std::unique_ptr<Host> host_;
  std::unique_ptr<Game> game_;
  bool ended_ = false;
};

}  // namespace glintrow::replay
