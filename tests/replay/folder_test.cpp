// The replays folder: what it keeps, lists and deletes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "replay/replay_file.h"
#include "replay/replay_folder.h"

namespace glintrow::replay {
namespace {

namespace fs = std::filesystem;

// A fixed start in Unix seconds, so that file names and order depend only on the minutes a test
// passes.
constexpr std::int64_t Base = 1700000000;

// A game that began `minutes` after Base; `top` gives it a Top 10 entry.
Replay Game(int minutes, std::optional<TopTenEntry> top = std::nullopt) {
  Replay r;
  r.startedUnixSeconds = Base + minutes * 60;
  r.setup.GameMode = gmSinglePlayer;
  // Makes the length differ with the minute as well, while two games of the same minute compare
  // equal.
  r.ticks = 100 + minutes;
  r.topTen = std::move(top);
  return r;
}

// Gives each test a new temporary directory and removes it afterwards. The replay folder lies one
// level below root_, so a test can also put files outside it, and it does not exist until
// something creates it.
class FolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
                          "glintrow-replays-XXXXXX";
    // mkdtemp replaces the six X's in the string itself, so afterwards pattern holds the real
    // path.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path Folder() const { return root_ / ReplayFolderName; }
  // Writes the file directly instead of through ReplayFolder::Save. The name comes from the start
  // second alone, so two games of the same second would share one path.
  void Put(const Replay& r) {
    fs::create_directories(Folder());
    WriteReplayFile(Folder() / (ReplayFileStem(r.startedUnixSeconds) + ReplaySuffix), r);
  }
  // Reads the folder back through List and turns start times into minutes again: Base + 180 gives
  // 3. Entries without a readable replay are left out.
  std::set<std::int64_t> KeptMinutes(const ReplayFolder::TopRows& rows) const {
    std::set<std::int64_t> kept;
    for (const auto& e : ReplayFolder(Folder()).List(rows))
      if (e.replay) kept.insert((e.replay->startedUnixSeconds - Base) / 60);
    return kept;
  }
  fs::path root_;
};

ReplayFolder::TopRows Rows(std::initializer_list<TScore> rows) {
  // Rows not given stay value-initialized. The list must not be longer than TopRows, as std::copy
  // does not check.
  ReplayFolder::TopRows out{};
  std::copy(rows.begin(), rows.end(), out.begin());
  return out;
}

// Games 0..104 (104 the newest); the cases say which old ones are Top 10 games and
// which rows stand.
TEST_F(FolderTest, KeepsTheNewestAndTheTopTensGames) {
  const TopTenEntry ann{"Ann", 3, 900}, bob{"Bob", 2, 500};
  const struct {
    const char* name;
    std::vector<std::pair<int, TopTenEntry>> topGames;  // minute, entry
    ReplayFolder::TopRows rows;
    std::set<std::int64_t> oldKept;  // of games 0..4, those kept
  } cases[] = {
      {"plain games", {}, Rows({}), {}},
      {"a row stands", {{1, ann}}, Rows({{"Ann", 3, 900}}), {1}},
      {"its row is gone", {{1, ann}}, Rows({{"Bob", 2, 500}}), {}},
      {"another score", {{1, ann}}, Rows({{"Ann", 3, 901}}), {}},
      {"another level", {{1, ann}}, Rows({{"Ann", 4, 900}}), {}},
      {"one row, two equal games: the older", {{1, ann}, {3, ann}}, Rows({{"Ann", 3, 900}}), {1}},
      {"two equal rows, two games", {{1, ann}, {3, ann}}, Rows({{"Ann", 3, 900}, {"Ann", 3, 900}}), {1, 3}},
      {"two players' rows", {{0, bob}, {2, ann}}, Rows({{"Ann", 3, 900}, {"Bob", 2, 500}}), {0, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty folder, or games kept by the case before would be counted.
    fs::remove_all(Folder());
    for (int m = 0; m < 105; ++m) {
      std::optional<TopTenEntry> top;
      for (const auto& [minute, entry] : c.topGames)
        if (minute == m) top = entry;
      Put(Game(m, top));
    }
    // An old game needs a row with its name, level and score, and a row keeps only one game. With
    // games 1 and 3 equal, a single row keeps 1; a second equal row keeps 3 too.
    ReplayFolder(Folder()).Prune(c.rows);
    const std::set<std::int64_t> kept = KeptMinutes(c.rows);
    std::set<std::int64_t> expected = c.oldKept;
    // Minutes 5 to 104 are the newest 100 games, which stay whatever the rows say.
    for (int m = 5; m < 105; ++m) expected.insert(m);
    EXPECT_EQ(kept, expected);
  }
}

TEST_F(FolderTest, ListsNewestFirstWithTheTopTenMarkedAndProblemsNamed) {
  Put(Game(1, TopTenEntry{"Ann", 3, 900}));
  Put(Game(2));
  fs::create_directories(Folder());
  std::ofstream(Folder() / ("2000-01-01 00-00-00" + std::string(ReplaySuffix))) << "not a replay";
  // Has no replay suffix, so it must not be listed: five files are made and four entries expected.
  std::ofstream(Folder() / "notes.txt") << "left alone";
  ::mkfifo((Folder() / ("2001-01-01 00-00-00" + std::string(ReplaySuffix))).c_str(), 0600);
  const auto entries = ReplayFolder(Folder()).List(Rows({{"Ann", 3, 900}}));
  ASSERT_EQ(entries.size(), 4u);
  ASSERT_TRUE(entries[0].replay);
  EXPECT_EQ(entries[0].replay->startedUnixSeconds, Base + 120);
  EXPECT_FALSE(entries[0].topTen);
  ASSERT_TRUE(entries[1].replay);
  EXPECT_TRUE(entries[1].topTen);
  EXPECT_FALSE(entries[2].replay);
  // An ordinary open of a pipe for reading waits for a writer, so List has to report this one
  // without waiting on it. Its name is dated 2001, which puts it after the games and before the
  // file of 2000.
  EXPECT_EQ(entries[2].problem, ProblemText(ReadProblem::NotAFile));
  EXPECT_FALSE(entries[3].replay);
  EXPECT_EQ(entries[3].problem, ProblemText(ReadProblem::NotAReplay));
}

TEST_F(FolderTest, SavesEachGameInAFileOfItsOwn) {
  ReplayFolder folder(Folder());
  const fs::path a = folder.Save(Game(7), Rows({}));
  const fs::path b = folder.Save(Game(7), Rows({}));  // begun in the same second
  EXPECT_NE(a, b);
  // The first save gets the plain name, 7 * 60 = 420 seconds after Base; the second must find
  // another and leave the first file in place.
  EXPECT_EQ(a.filename().string(), ReplayFileStem(Base + 420) + ReplaySuffix);
  EXPECT_EQ(ReadReplayFile(b), Game(7));
}

TEST_F(FolderTest, DeletesOnlyItsOwnReplays) {
  ReplayFolder folder(Folder());
  const fs::path a = folder.Save(Game(1), Rows({}));
  const fs::path outside = root_ / ("x" + std::string(ReplaySuffix));
  std::ofstream(outside) << "x";
  // The suffix alone is not enough: a file beside the folder is refused and stays.
  EXPECT_FALSE(folder.Delete(outside));
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_FALSE(folder.Delete(Folder() / "missing.glreplay"));
  EXPECT_TRUE(folder.Delete(a));
  EXPECT_FALSE(fs::exists(a));
}

TEST(ReplayFileStem, IsTheLocalDateAndTime) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  // With TZ set to UTC and read again by tzset, local time is the same on every machine. The
  // setting stays in force for the rest of the process.
  EXPECT_EQ(ReplayFileStem(0), "1970-01-01 00-00-00");
  EXPECT_EQ(ReplayFileStem(1714572239), "2024-05-01 14-03-59");
}

}  // namespace
}  // namespace glintrow::replay
