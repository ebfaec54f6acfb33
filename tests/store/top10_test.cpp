/*
 * Checks which scores enter the ten-row table, where they land, and what loading and saving do to
 * the file. Most tests write a file with ScoreFile or WriteText, load it, then change the table
 * through InsertScore, which works in memory, or AddScore, which also saves. Results are compared
 * as rows or as the one-line text from Describe. Fresh rows hold "noname" with level and score -9,
 * and many expected values rest on that.
 */
#include "store/score_table.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "store/inifile.h"
#include "support/temp_dir.h"

namespace glintrow {
namespace {

using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

struct Row {
  const char* name;
  std::int32_t score;
};

// A score file holding the given rows as Player1, Player2, ... with level 1.
std::string ScoreFile(const std::vector<Row>& rows) {
  std::ostringstream out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    out << "[Player" << i + 1 << "]\nName=" << rows[i].name << "\nLevel=1\nScore="
        << rows[i].score << "\n";
  }
  return out.str();
}

std::string Describe(const ScoreTable& table) {
  std::ostringstream out;
  for (const TScore& row : table.Rows()) out << row.Name << ":" << row.Score << " ";
  return out.str();
}

ScoreTable Loaded(const TempDir& dir, const std::vector<Row>& rows) {
  WriteText(dir.File("SCORE.DAT"), ScoreFile(rows));
  ScoreTable table;
  table.LoadScores(dir.File("SCORE.DAT"));
  return table;
}

TEST(Top10, FreshTableAndTheFirstSave) {
  TempDir dir;
  const auto file = dir.File("SCORE.DAT");
  ScoreTable table;
  table.LoadScores(file);
  for (const TScore& row : table.Rows()) EXPECT_EQ(row, (TScore{"noname", -9, -9}));

  // A first game that scored nothing still beats -9 and becomes row 1.
  ASSERT_TRUE(table.Qualifies(0));
  table.AddScore(file, "Ann", 3, 0);
  EXPECT_EQ(table.Rows()[0], (TScore{"Ann", 3, 0}));
  for (int i = 1; i < ScoreRows; ++i) EXPECT_EQ(table.Rows()[i], (TScore{"noname", -9, -9}));

  std::string expected = "[Player1]\nName=Ann\nLevel=3\nScore=0\n";
  // A save writes all ten rows, the unused ones included.
  for (int n = 2; n <= 10; ++n) {
    expected += "[Player" + std::to_string(n) + "]\nName=noname\nLevel=-9\nScore=-9\n";
  }
  EXPECT_EQ(ReadText(file), expected);

  ScoreTable again;
  again.LoadScores(file);
  EXPECT_EQ(again.Rows(), table.Rows());
}

TEST(Top10, ANewRowTakesItsPlaceByScoreThenByName) {
  struct Case {
    const char* what;
    std::vector<Row> before;  // as stored, row 1 first; missing rows stay fresh
    Row added;
    std::vector<const char*> after;  // names of the first rows afterwards
  };
  // Rows run from the highest score down, and equal scores are ordered by the bytes of the name.
  // So "Bob" (B is 0x42) comes before "al" (a is 0x61), "zed" before a name starting with 0xC3,
  // and "Al" before the longer "Alan". A score of -5 still beats the fresh rows' -9.
  const std::vector<Case> cases = {
      {"higher score goes above", {{"Al", 500}}, {"Bob", 600}, {"Bob", "Al", "noname"}},
      {"equal score: Bob after Al", {{"Al", 500}}, {"Bob", 500}, {"Al", "Bob", "noname"}},
      {"equal score: upper case first", {{"Al", 500}, {"Bob", 500}}, {"al", 500},
       {"Al", "Bob", "al", "noname"}},
      {"equal score: a name before a longer one", {{"Alan", 500}}, {"Al", 500},
       {"Al", "Alan", "noname"}},
      {"bytes, not letters", {{"\xc3\xa9mile", 5}}, {"zed", 5}, {"zed", "\xc3\xa9mile"}},
      {"lower score goes below", {{"Al", 500}}, {"Bob", 400}, {"Al", "Bob", "noname"}},
      {"negative scores",
       {},
       {"Neg", -5},
       {"Neg", "noname", "noname"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ScoreTable table = Loaded(dir, c.before);
    table.InsertScore(c.added.name, 1, c.added.score);
    for (std::size_t i = 0; i < c.after.size(); ++i) {
      EXPECT_EQ(table.Rows()[i].Name, c.after[i]) << c.what << ": " << Describe(table);
    }
  }
}

TEST(Top10, AmongEqualLowestRowsTheGreaterNameLeaves) {
  TempDir dir;
  ScoreTable table = Loaded(dir, {{"A", 900}, {"B", 800}, {"C", 700}, {"D", 600}, {"E", 500},
                                  {"F", 400}, {"G", 300}, {"H", 200}, {"Amy", 100},
                                  {"Zed", 100}});
  // Row 10 holds 100 and a new score has to exceed it: 101 enters, 100 does not.
  ASSERT_TRUE(table.Qualifies(101));
  ASSERT_FALSE(table.Qualifies(100));
  // Eleven rows now compete for ten places. Amy and Zed tie at 100, and Zed sorts last by name, so
  // Zed drops out.
  table.InsertScore("New", 4, 1000);
  EXPECT_EQ(Describe(table), "New:1000 A:900 B:800 C:700 D:600 E:500 F:400 G:300 H:200 Amy:100 ");
  EXPECT_EQ(table.Rows()[0], (TScore{"New", 4, 1000}));
}

TEST(Top10, HandEditedTableIsTestedAgainstItsRowTenAndThenSorted) {
  TempDir dir;
  ScoreTable table = Loaded(dir, {{"Low", 10}, {"Mid", 50}, {"noname", -9}, {"Top", 90},
                                  {"x", 20}, {"y", 30}, {"z", 40}, {"w", 60}, {"v", 70},
                                  {"Last", 80}});
  // Row 10 holds 80, whatever lies above it.
  EXPECT_FALSE(table.Qualifies(80));
  EXPECT_FALSE(table.Qualifies(55));
  EXPECT_TRUE(table.Qualifies(81));
  // The score is tested against row 10, but the row that leaves is the lowest after sorting:
  // "noname" with -9 goes, while Last with 80 moves up to third place.
  table.InsertScore("Win", 1, 81);
  EXPECT_EQ(Describe(table), "Top:90 Win:81 Last:80 v:70 w:60 Mid:50 z:40 y:30 x:20 Low:10 ");
}

TEST(Top10, ClearThenZeroDoesNotEnter) {
  TempDir dir;
  ScoreTable table = Loaded(dir, {{"Al", 500}});
  table.ClearScores();
  table.SaveScores(dir.File("SCORE.DAT"));  // as the Clear button does
  for (const TScore& row : table.Rows()) EXPECT_EQ(row, (TScore{"...", 0, 0}));
  // Cleared rows hold 0 instead of -9, so a game without points no longer gets in as it does with
  // a fresh table.
  EXPECT_FALSE(table.Qualifies(0));
  EXPECT_TRUE(table.Qualifies(1));
  table.AddScore(dir.File("SCORE.DAT"), "One", 1, 1);
  EXPECT_EQ(table.Rows()[0], (TScore{"One", 1, 1}));
  EXPECT_EQ(table.Rows()[9], (TScore{"...", 0, 0}));
}

TEST(Top10, LoadTakesEntriesAsTheyStand) {
  TempDir dir;
  const auto file = dir.File("SCORE.DAT");
  // Values that are missing, no number or out of range become -9: "abc" does, and so does
  // 2147483648, one more than 32 bits can hold. "$10" is hexadecimal and gives 16. Of two
  // [Player3] sections the first counts, so the name is "Cy" and not "Dup".
  WriteText(file,
            "[player1]\r\nNAME=\r\nlevel=abc\r\n"
            "[Player2]\r\nName=  Bob  \r\nLevel=$10\r\nScore=2147483648\r\n"
            "[Player3]\r\nName=Cy\r\nScore=-12\r\n"
            "[Player3]\r\nName=Dup\r\n"
            "Name=outside\r\n");
  ScoreTable table;
  table.LoadScores(file);
  EXPECT_EQ(table.Rows()[0], (TScore{"", -9, -9})) << "empty name stays empty";
  EXPECT_EQ(table.Rows()[1], (TScore{"  Bob  ", 16, -9}));
  EXPECT_EQ(table.Rows()[2], (TScore{"Cy", -9, -12}));
  EXPECT_EQ(table.Rows()[3], (TScore{}));

  // Saving writes the names back unchanged and keeps the foreign lines.
  table.SaveScores(file);
  ScoreTable again;
  again.LoadScores(file);
  EXPECT_EQ(again.Rows(), table.Rows());
  const std::string text = ReadText(file);
  EXPECT_NE(text.find("[Player3]\r\nName=Dup\r\nName=outside\r\n"), std::string::npos) << text;
  // Existing keys keep their spelling, "abc" gives way to the -9 that was loaded, and the missing
  // Score is added with the file's own CRLF.
  EXPECT_NE(text.find("[player1]\r\nNAME=\r\nlevel=-9\r\nScore=-9\r\n"), std::string::npos)
      << text;
}

TEST(Top10, FailedSaveKeepsTheNewRowsInMemory) {
  TempDir dir;
  const auto file = dir.File("missing folder") / "SCORE.DAT";
  ScoreTable table;
  try {
    table.AddScore(file, "Ann", 2, 300);
    FAIL() << "no error";
  } catch (const StoreError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + file.string());
  }
  // The insertion must hold although the save threw, so the new entry can still be shown.
  EXPECT_EQ(table.Rows()[0], (TScore{"Ann", 2, 300}));
}

TEST(Top10, KilledSaveLeavesTheOldOrTheNewFile) {
  TempDir dir;
  const auto file = dir.File("SCORE.DAT");
  ScoreTable first;
  ScoreTable second;
  for (int i = 0; i < ScoreRows; ++i) {
    // The long names make the two files differ in size as well as content, so a mix of both or a
    // shortened file matches neither text. Ten inserts push out the fresh rows.
    first.InsertScore("first" + std::string(200, 'a' + i), i, 1000 + i);
    second.InsertScore("second" + std::string(300, 'a' + i), i, 2000 + i);
  }
  first.SaveScores(file);
  const std::string firstText = ReadText(file);
  second.SaveScores(file);
  const std::string secondText = ReadText(file);

  for (int round = 0; round < 15; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Saves the two tables in turn without end; the child stops only when it is killed.
      for (int i = 0;; ++i) (i % 2 ? second : first).SaveScores(file);
    }
    // The delay grows from 2 ms in the first round to 23 ms in the last, so the kills fall at
    // different points of a save.
    usleep(2000 + 1500 * round);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const std::string text = ReadText(file);
    EXPECT_TRUE(text == firstText || text == secondText)
        << "round " << round << ": " << text.size() << " bytes";
  }
  // The file still reads and writes normally afterwards.
  ScoreTable table;
  table.LoadScores(file);
  // 5000 beats the highest score either table can have left, 2009, so the new row comes first
  // whichever file survived. This is also the save that has to clear away leftover temporary files
  // before the folder is listed.
  table.AddScore(file, "After", 1, 5000);
  EXPECT_EQ(table.Rows()[0].Name, "After");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"SCORE.DAT"})
      << "temporary files of the killed writers are cleared away";
}

}  // namespace
}  // namespace glintrow
