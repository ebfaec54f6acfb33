// The headless player: stepping, seeking both ways, what reaches a presenter, and
// the first tick where a game goes another way than its recording.
#include <gtest/gtest.h>

#include "engine/state_hash.h"
#include "replay/player.h"
#include "replay/recorder.h"
#include "support/monkey_host.h"

namespace glintrow::replay {
namespace {

Replay Record(std::uint64_t seed, int mode) {
  testing::MonkeyHost host(seed);
  host.pauseEvery = 300;
  return testing::RecordGame(host, seed, mode, 1);
}

class PlayerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { replay_ = new Replay(Record(17, gmSinglePlayer)); }
  static void TearDownTestSuite() { delete replay_; }
  static Replay* replay_;
};
Replay* PlayerTest::replay_ = nullptr;

TEST_F(PlayerTest, StepsOnePassATime) {
  ASSERT_GT(replay_->ticks, 200);
  ReplayPlayer player(*replay_);
  EXPECT_EQ(player.Tick(), 0);
  std::vector<std::uint64_t> hashes{HashPlay(player.State())};
  while (player.Step()) {
    EXPECT_EQ(player.Tick(), static_cast<std::int64_t>(hashes.size()));
    hashes.push_back(HashPlay(player.State()));
  }
  EXPECT_TRUE(player.Verified());
  EXPECT_FALSE(player.Step());

  // Seeking lands on the same states, forwards and back.
  for (std::int64_t tick : {std::int64_t{150}, std::int64_t{20}, std::int64_t{0}, replay_->ticks, std::int64_t{61}}) {
    player.SeekTo(tick);
    EXPECT_EQ(player.Tick(), tick);
    EXPECT_EQ(HashPlay(player.State()), hashes[static_cast<std::size_t>(tick)]) << "tick " << tick;
  }
}

// Counts what the game shows and plays.
struct Presenter : NullHost {
  int redraws = 0, sounds = 0, waits = 0;
  Presenter() { Sound = true; }
  void RedrawWell(int) override { ++redraws; }
  void PlaySoundEffect(TSoundEffect) override { ++sounds; }
  void WaitMs(int ms) override {
    NullHost::WaitMs(ms);
    ++waits;
  }
};

TEST_F(PlayerTest, PresentsWhenSteppedAndNeverWhenSeeking) {
  ReplayPlayer player(*replay_);
  Presenter presenter;
  player.SetPresenter(&presenter, false);
  player.SeekTo(100);
  EXPECT_EQ(presenter.redraws + presenter.sounds, 0);
  for (int i = 0; i < 100; ++i) player.Step();
  EXPECT_GE(presenter.redraws, 200);  // both wells every tick
  EXPECT_GT(presenter.sounds, 0);
  EXPECT_EQ(presenter.waits, 0);
  player.SetPresenter(&presenter, true);
  player.Step();
  EXPECT_GE(presenter.waits, 2);  // paced: the game's own waits
}

TEST_F(PlayerTest, ReportsTheFirstTickThatDiffers) {
  // An action moved a tick later changes the game from there; the next hash shows it.
  Replay r = *replay_;
  std::size_t i = 0;
  while (i < r.events.size() && (r.events[i].kind != EventKind::Action || r.events[i].at.tick < 130)) ++i;
  ASSERT_LT(i, r.events.size());
  const std::int64_t changedAt = r.events[i].at.tick;
  r.events[i].kind = EventKind::Action;
  r.events[i].action = r.events[i].action == PairAction::Left ? PairAction::Right : PairAction::Left;
  ReplayPlayer player(r);
  player.RunToEnd();
  ASSERT_TRUE(player.FirstMismatch());
  EXPECT_GE(player.FirstMismatch()->tick, changedAt);
  EXPECT_LE(player.FirstMismatch()->tick, (changedAt / HashEvery + 1) * HashEvery);
}

TEST_F(PlayerTest, StopEndsWithoutAMismatch) {
  ReplayPlayer player(*replay_);
  player.SeekTo(50);
  player.Stop();
  EXPECT_TRUE(player.Ended());
  EXPECT_FALSE(player.Step());
  EXPECT_FALSE(player.FirstMismatch());
}

TEST(Player, APauseNeverLiftedEndsTheReplay) {
  Replay r = Record(5, gmTwoPlayer);
  // Drop every event after a pause: the pause is never lifted.
  std::size_t i = 0;
  while (i < r.events.size() && r.events[i].kind != EventKind::PauseOn) ++i;
  ASSERT_LT(i, r.events.size());
  r.events.resize(i + 1);
  ReplayPlayer player(r);
  player.RunToEnd();
  EXPECT_TRUE(player.Ended());
  ASSERT_TRUE(player.FirstMismatch());
}

}  // namespace
}  // namespace glintrow::replay
