// The replay file: what it keeps, how small it is, and what the reader makes of
// anything that is not a whole file.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "replay/player.h"
#include "replay/recorder.h"
#include "replay/replay_file.h"
#include "support/monkey_host.h"
#include "support/planned_host.h"

namespace glintrow::replay {
namespace {

using testing::MonkeyHost;
using testing::PlannedHost;

Replay RecordMonkey(std::uint64_t seed, int mode) {
  MonkeyHost host(seed);
  return testing::RecordGame(host, seed, mode, 0);
}

class FileTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    replay_ = new Replay(RecordMonkey(3, gmTwoPlayer));
    replay_->network = true;
    replay_->names = {"Ann", "Bob \"the\" <builder>"};
    replay_->topTen = TopTenEntry{"Ann", 3, 1234};
    bytes_ = new std::string(EncodeReplay(*replay_));
  }
  static void TearDownTestSuite() {
    delete replay_;
    delete bytes_;
  }
  static Replay* replay_;
  static std::string* bytes_;
};
Replay* FileTest::replay_ = nullptr;
std::string* FileTest::bytes_ = nullptr;

TEST_F(FileTest, KeepsEveryField) { EXPECT_EQ(DecodeReplay(*bytes_), *replay_); }

ReadProblem ProblemOf(std::string_view bytes) {
  try {
    DecodeReplay(bytes);
  } catch (const ReplayError& e) {
    EXPECT_STRNE(e.what(), "");
    return e.Problem();
  }
  ADD_FAILURE() << "read as a replay";
  return ReadProblem::Unreadable;
}

TEST_F(FileTest, TellsWhatIsWrong) {
  const std::string& good = *bytes_;
  auto flipped = [&](std::size_t at) {
    std::string b = good;
    b[at] = static_cast<char>(b[at] ^ 0x20);
    return b;
  };
  auto withVersion = [&](int v) {
    std::string b = good;
    b[8] = static_cast<char>(v);
    return b;
  };
  const struct {
    const char* name;
    std::string bytes;
    ReadProblem problem;
  } cases[] = {
      {"empty", "", ReadProblem::NotAReplay},
      {"text", "[Player1]\nName=Ann\n", ReadProblem::NotAReplay},
      {"other magic", flipped(1), ReadProblem::NotAReplay},
      {"first byte only", good.substr(0, 1), ReadProblem::CutShort},
      {"magic only", good.substr(0, 8), ReadProblem::CutShort},
      {"header cut", good.substr(0, 15), ReadProblem::CutShort},
      {"header only", good.substr(0, 17), ReadProblem::CutShort},
      {"last byte missing", good.substr(0, good.size() - 1), ReadProblem::CutShort},
      {"half", good.substr(0, good.size() / 2), ReadProblem::CutShort},
      {"a byte too many", good + "x", ReadProblem::Damaged},
      {"a body byte changed", flipped(good.size() / 2), ReadProblem::Damaged},
      {"the checksum changed", flipped(14), ReadProblem::Damaged},
      {"the length changed", flipped(10), ReadProblem::CutShort},
      {"version 0", withVersion(0), ReadProblem::Damaged},
      {"newer version", withVersion(FormatVersion + 1), ReadProblem::Newer},
      {"much newer version", withVersion(255), ReadProblem::Newer},
      {"sound checksum, empty body", FrameReplayBody(""), ReadProblem::Damaged},
      {"sound checksum, nonsense body", FrameReplayBody("nonsense that is no replay"), ReadProblem::Damaged},
      {"sound checksum, body cut", FrameReplayBody(good.substr(17, good.size() - 18)), ReadProblem::Damaged},
  };
  for (const auto& c : cases) EXPECT_EQ(ProblemOf(c.bytes), c.problem) << c.name;
}

TEST_F(FileTest, AStateOfAnotherShapeIsAnotherVersion) {
  Replay r = *replay_;
  r.initialState.pop_back();
  try {
    ReplayPlayer player(DecodeReplay(EncodeReplay(r)));
    FAIL() << "played";
  } catch (const ReplayError& e) {
    EXPECT_EQ(e.Problem(), ReadProblem::OtherVersion);
  }
}

// Random bytes, framed bodies and damaged copies of a real file: the reader returns
// or throws a ReplayError, a replay it accepts reads back the same, and the player
// plays it to an end.
TEST_F(FileTest, AnyBytesReadSafely) {
  Random rng(99);
  const std::string body = bytes_->substr(17);
  int accepted = 0;
  for (int i = 0; i < 6000; ++i) {
    std::string b;
    switch (i % 3) {
      case 0:
        b.resize(rng.Below(64));
        for (char& c : b) c = static_cast<char>(rng.Below(256));
        if (rng.Below(2)) b = FrameReplayBody(b);
        break;
      case 1: {
        // A real body with a few bytes changed, cut or added, and the frame made right.
        b = body;
        for (int n = 1 + rng.Below(3); n > 0; --n) {
          const std::size_t at = rng.Below(static_cast<int>(b.size()));
          switch (rng.Below(3)) {
            case 0: b[at] = static_cast<char>(rng.Below(256)); break;
            case 1: b.erase(at, 1 + rng.Below(4)); break;
            case 2: b.insert(at, 1, static_cast<char>(rng.Below(256))); break;
          }
          if (b.empty()) b = "x";
        }
        b = FrameReplayBody(b);
        break;
      }
      case 2:
        b = bytes_->substr(0, rng.Below(static_cast<int>(bytes_->size())));
        break;
    }
    try {
      const Replay r = DecodeReplay(b);
      ++accepted;
      ASSERT_EQ(DecodeReplay(EncodeReplay(r)), r);
      if (accepted % 10 == 0) {
        ReplayPlayer player(r);
        player.RunToEnd();
        EXPECT_TRUE(player.Ended());
      }
    } catch (const ReplayError&) {
    }
  }
  EXPECT_GT(accepted, 0) << "no changed body was accepted: the player went untried";
}

// The game as a network game or two players at one keyboard play it: one action a
// tick from each well while a pair is steered, garbage seeds as the window gives
// them (the time of day in nanoseconds) or shared, cut off after five minutes.
TEST(FileSize, FiveMinutesFitIn16KB) {
  for (auto seeds : {PlannedHost::Seeds::TimeOfDay, PlannedHost::Seeds::Shared}) {
    Replay longest;
    for (std::uint64_t seed = 1; seed < 30 && longest.durationMs < 5 * 60000; ++seed) {
      PlannedHost host(seed, seeds);
      host.limitMs = 5 * 60000;
      GameRecorder recorder(host);
      recorder.OnFinished([&](const Replay& r) { longest = r; });
      Game game(recorder, seed);
      recorder.Attach(game);
      host.Attach(game);
      game.State().GameMode = gmTwoPlayer;
      game.State().Difficulty = DifficultyEasy;
      game.RunGame(0);
    }
    ASSERT_GE(longest.durationMs, 5u * 60000);
    EXPECT_GT(longest.events.size(), 4000u);  // both wells busy
    EXPECT_LE(EncodeReplay(longest).size(), 16u * 1024);
  }
}

}  // namespace
}  // namespace glintrow::replay
