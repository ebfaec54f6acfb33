// The corpus: games played by hand in the window, kept in tests/replays/. Each one is
// played again by today's rules and must pass every hash it recorded, so a change that
// alters the rules shows up here. A change made on purpose records the corpus again
// (tools/replays/record_corpus.py) and says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/host.h"
#include "replay/player.h"
#include "replay/replay_folder.h"

namespace glintrow::replay {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(GLINTROW_REPLAY_CORPUS))
    if (entry.path().extension() == ".glreplay") files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  return files;
}

// Counts what the replayed game showed and played, with the sound on.
struct Listener : NullHost {
  Listener() { Sound = true; }
  void PlaySoundEffect(TSoundEffect effect) override { ++effects[static_cast<int>(effect)]; }
  int Heard(TSoundEffect effect) const { return effects[static_cast<int>(effect)]; }
  int effects[4] = {};
};

// What a corpus game was and what happened in it.
struct Played {
  Replay replay;
  bool verified = false;
  std::string mismatch;
  std::int64_t ticks = 0;
  std::array<int, 2> levels{};
  int diamonds = 0;
  int iceClears = 0;
};

Played Play(const std::string& name) {
  Played played;
  played.replay = ReadReplayFile(fs::path(GLINTROW_REPLAY_CORPUS) / name);
  ReplayPlayer player(played.replay);
  Listener listener;
  player.SetPresenter(&listener, false);
  // Pass by pass, so that the sounds reach the listener (a seek is silent). An ice gem
  // leaves a well only by firing, or with the whole well when the computer's fills up.
  auto count = [&player](int p, auto test) {
    int n = 0;
    for (int row = 0; row < BoardRows; ++row)
      for (int col = 0; col < BoardCols; ++col) n += test(player.State().Board[p](col, row).Kind) ? 1 : 0;
    return n;
  };
  auto isIce = [](int kind) { return kind == gkIceVert || kind == gkIceHorz || kind == gkIceAll; };
  auto occupied = [](int kind) { return kind != gkEmpty; };
  std::array<int, 2> ice{};
  do {
    for (int p = 0; p < PlayerCount; ++p) {
      const int now = count(p, isIce);
      if (now < ice[p] && count(p, occupied) > 0) ++played.iceClears;
      ice[p] = now;
    }
  } while (player.Step());
  played.verified = player.Verified();
  if (const auto& m = player.FirstMismatch()) played.mismatch = "tick " + std::to_string(m->tick) + ": " + m->what;
  played.ticks = player.Tick();
  played.levels = {player.State().Level[0], player.State().Level[1]};
  played.diamonds = listener.Heard(TSoundEffect::Diamond);
  return played;
}

class CorpusGame : public testing::TestWithParam<std::string> {};

TEST_P(CorpusGame, PlaysAgainToEveryRecordedHash) {
  const Played played = Play(GetParam());
  EXPECT_EQ(played.mismatch, "");
  EXPECT_TRUE(played.verified);
  EXPECT_EQ(played.ticks, played.replay.ticks);
  EXPECT_EQ(played.levels[0], played.replay.levels[0]);
  EXPECT_EQ(played.levels[1], played.replay.levels[1]);
}

INSTANTIATE_TEST_SUITE_P(Kept, CorpusGame, testing::ValuesIn(CorpusFiles()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = fs::path(info.param).stem().string();
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// The corpus keeps covering what it was recorded for: a game that leaves the corpus
// should not quietly take a whole part of the rules with it.
TEST(Corpus, CoversBothModesEveryDifficultyAndTheRulesEvents) {
  std::set<int> singleDifficulties;
  bool twoPlayer = false, network = false, filled = false, paused = false, garbage = false, levelUp = false;
  int diamonds = 0, iceClears = 0;
  for (const std::string& name : CorpusFiles()) {
    const Played played = Play(name);
    const Replay& r = played.replay;
    if (r.network)
      network = true;
    else if (r.setup.GameMode == gmTwoPlayer)
      twoPlayer = true;
    else
      singleDifficulties.insert(r.setup.Difficulty);
    filled |= r.ending == Ending::Played;
    garbage |= !r.garbageSeeds.empty() || r.network;
    paused |= std::any_of(r.events.begin(), r.events.end(),
                          [](const Event& e) { return e.kind == EventKind::PauseOn; });
    diamonds += played.diamonds;
    iceClears += played.iceClears;
    levelUp |= std::max(played.levels[0], played.levels[1]) > r.setup.StartLevel;
  }
  EXPECT_EQ(singleDifficulties.size(), 3u);
  EXPECT_TRUE(twoPlayer);
  EXPECT_TRUE(network);
  EXPECT_TRUE(filled);
  EXPECT_TRUE(paused);
  EXPECT_TRUE(garbage);
  EXPECT_GT(diamonds, 0);
  EXPECT_GT(iceClears, 0);
  EXPECT_TRUE(levelUp);
}

}  // namespace
}  // namespace glintrow::replay
