// SCORE.DAT in a folder that others share: two copies of the game, a root run in a
// player's folder, links planted by the folder's owner, files far too large.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "store/inifile.h"
#include "store/regular_file.h"
#include "store/settings.h"
#include "store/score_table.h"
#include "support/temp_dir.h"

namespace glintrow {
namespace {

using testing::ReadText;
using testing::RunningAsRoot;
using testing::TempDir;
using testing::WriteText;

std::vector<std::string> Names(const ScoreTable& table) {
  std::vector<std::string> names;
  for (const TScore& row : table.Rows()) names.push_back(row.Name);
  return names;
}

// Runs a write that has to fail with the exact StoreError text, which names the path the caller
// passed, even when that is a link. A write that succeeds is recorded with ADD_FAILURE, which lets
// the calling test go on to its checks of the file.
void ExpectUnableToWrite(const std::filesystem::path& file, const std::function<void()>& write) {
  try {
    write();
    ADD_FAILURE() << "no error for " << file;
  } catch (const StoreError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + file.string());
  }
}

// ---- Two copies of the game in one folder ----------------------------------------------

TEST(SharedFolder, EachCopysTop10EntryKeepsTheOthers) {
  TempDir dir;
  const auto file = dir.File("SCORE.DAT");
  ScoreTable first;
  ScoreTable second;
  first.LoadScores(file);
  second.LoadScores(file);  // both started before either game ended
  first.AddScore(file, "Ann", 3, 500);
  // The second table was loaded before Ann was saved, so its own rows know nothing of her.
  // AddScore has to take in the file's present rows before it inserts Bob; saving the old rows
  // plus Bob would wipe Ann out.
  second.AddScore(file, "Bob", 2, 300);
  ScoreTable again;
  again.LoadScores(file);
  EXPECT_EQ(Names(again)[0], "Ann");
  EXPECT_EQ(Names(again)[1], "Bob");
  EXPECT_EQ(again.Rows(), second.Rows()) << "the table shown is the one in the file";
}

TEST(SharedFolder, SoundAndMusicLeaveTheOtherCopysKeysAlone) {
  TempDir dir;
  const auto file = dir.File("SCORE.DAT");
  ScoreTable table;
  table.LoadScores(file);
  WriteSoundMusic(file, false, true);  // this copy closes
  table.AddScore(file, "Ann", 1, 10);  // the other copy's game ends
  WriteBackground(file, 1, "/pictures/x.jpg");
  // Reverses both values of the first write, so a stale pair would show. Coming last, it also has
  // to leave Ann's row and Background1 in place.
  WriteSoundMusic(file, true, false);
  const StoredSettings s = ReadSettings(file);
  EXPECT_TRUE(s.sound);
  EXPECT_FALSE(s.music);
  EXPECT_EQ(s.background[1], "/pictures/x.jpg");
  ScoreTable again;
  again.LoadScores(file);
  EXPECT_EQ(again.Rows()[0], (TScore{"Ann", 1, 10}));
}

// Several processes adding at once: without the lock, a save made from a table read
// before another's save dropped that entry.
TEST(SharedFolder, ConcurrentAddsAllSurvive) {
  TempDir dir;
  const auto file = dir.File("SCORE.DAT");
  constexpr int kProcesses = 4;
  constexpr int kEach = 2;  // 8 entries: all fit in the table
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int failures = 0;
      for (int i = 0; i < kEach; ++i) {
        try {
          ScoreTable table;
          // The table is fresh and never loaded, so the rows of the other processes can come only
          // from the read inside AddScore. Scores differ from entry to entry: process 3 with i = 1
          // adds 131.
          table.AddScore(file, "p" + std::to_string(p) + "-" + std::to_string(i), 1,
                         100 + p * 10 + i);
        } catch (...) {
          ++failures;
        }
      }
      // _exit skips destructors, so the child does not delete the folder that the parent and the
      // other children still use. The exit status carries the number of failed adds, 0 to 2.
      _exit(failures);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  ScoreTable table;
  table.LoadScores(file);
  int kept = 0;
  // Unused rows are called "noname", so a leading 'p' picks out the entries added by the children.
  for (const TScore& row : table.Rows()) kept += row.Name[0] == 'p' ? 1 : 0;
  EXPECT_EQ(kept, kProcesses * kEach) << "every entry of every process is in the file";
}

TEST(SharedFolder, TheLockHoldsOtherProcessesOffAndNestsWithinOne) {
  TempDir dir;
  IniFile ini(dir.File("SCORE.DAT"));
  // Reports whether a separate process could take the lock at this moment. The answer comes back
  // as the exit status, and a lock the child did get ends with the child.
  auto tryFromAnotherProcess = [&] {
    const pid_t child = fork();
    if (child == 0) {
      // The lock sits on the folder, not on SCORE.DAT. The child must open the folder itself:
      // flock belongs to the open file, so a descriptor inherited through fork would share the
      // parent's lock and never conflict with it. LOCK_NB makes a held lock fail at once instead
      // of waiting.
      const int fd = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
      _exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  {
    IniFile::Lock outer(ini);
    EXPECT_FALSE(tryFromAnotherProcess());
    {
      IniFile::Lock inner(ini);  // would wait for ever if it locked again
      ini.WriteInteger("S", "K", 1);
    }
    EXPECT_FALSE(tryFromAnotherProcess()) << "the inner lock's end keeps the outer one";
  }
  EXPECT_TRUE(tryFromAnotherProcess());
}

// ---- Owner, mode, links ----------------------------------------------------------------

TEST(Replacement, KeepsOwnerAndGroup) {
  if (!RunningAsRoot()) GTEST_SKIP() << "only root can make a file of another user";
  TempDir dir;
  const auto file = dir.File("SCORE.DAT");
  WriteText(file, "[S]\nK=1\n");
  // User and group get different numbers, neither of them root's 0, so a replacement left with
  // root's ownership, or with the two swapped, would be noticed.
  ASSERT_EQ(::chown(file.c_str(), 4242, 4343), 0);
  IniFile(file).WriteInteger("S", "K", 2);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4242u);
  EXPECT_EQ(st.st_gid, 4343u);
  EXPECT_EQ(ReadText(file), "[S]\nK=2\n");
}

// The temporary file is never readable by more people than the file: a writer killed
// right in its first write leaves it behind as it was created.
TEST(Replacement, TemporaryFileHasTheFinalModeFromTheStart) {
  TempDir dir;
  const auto file = dir.File("SCORE.DAT");
  WriteText(file, "[S]\n");
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // With a umask of 0 the mode found later is exactly the one the writer asked for when it created
  // the file. A usual umask could hide a request that was too wide.
  if (child == 0) {
    ::umask(0);
    // SIGXFSZ dumps core by default; a limit of 0 prevents that.
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    rlimit limit{4096, 4096};  // SIGXFSZ ends us in the middle of the write
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      IniFile ini(file);
      // Three values of 2000 bytes make more than 6000 bytes of text, well past the 4096 limit,
      // while each is still short enough to be stored uncut.
      IniFile::Batch(ini)
          .WriteString("S", "K", std::string(2000, 'x'))
          .WriteString("T", "K", std::string(2000, 'y'))
          .WriteString("U", "K", std::string(2000, 'z'))
          .Commit();
    } catch (...) {
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child was to die of SIGXFSZ";
  int temps = 0;
  for (const std::string& name : dir.Entries()) {
    if (name == "SCORE.DAT") continue;
    ++temps;
    struct stat st {};
    ASSERT_EQ(::stat(dir.File(name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
  }
  // Exactly one leftover shows that the child died with its temporary file in place. With none,
  // the loop above would have checked nothing and still passed.
  EXPECT_EQ(temps, 1);
}

TEST(Replacement, ALinkIsFollowedOnlyToAFileOfOurOwn) {
  TempDir dir;
  const auto link = dir.File("SCORE.DAT");
  // Dangling: writing would create a file wherever the link points.
  std::filesystem::create_symlink(dir.File("nowhere.ini"), link);
  // The message has to name the link, not the place it points to.
  ExpectUnableToWrite(link, [&] { IniFile(link).WriteInteger("S", "K", 1); });
  EXPECT_FALSE(std::filesystem::exists(dir.File("nowhere.ini")));
  std::filesystem::remove(link);

  if (!RunningAsRoot()) GTEST_SKIP() << "only root can make a file of another user";
  const auto victim = dir.File("victim.conf");
  WriteText(victim, "secret=1\n");
  // Root could write to this file, so the refusal has to come from a check of the owner and not
  // from file permissions.
  ASSERT_EQ(::chown(victim.c_str(), 4242, 4242), 0);
  std::filesystem::create_symlink(victim, link);
  ExpectUnableToWrite(link, [&] { WriteSoundMusic(link, true, true); });
  EXPECT_EQ(ReadText(victim), "secret=1\n");
  // Replacing the file by renaming another over its name would have turned the link into a regular
  // file.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
}

// ---- What is written reads back --------------------------------------------------------

TEST(LongValues, WhatIsStoredIsWhatReadsBack) {
  TempDir dir;
  const auto file = dir.File("SCORE.DAT");
  // The longest value kept is 2047 bytes. The two-byte character takes bytes 2047 and 2048, so a
  // plain cut at the limit would split it; the name has to end at 2046 instead.
  const std::string longName = std::string(2046, 'a') + "\xC3\xA9" + std::string(500, 'b');
  ScoreTable table;
  table.AddScore(file, longName, 1, 100);
  ScoreTable again;
  again.LoadScores(file);
  // The table in memory must hold the shortened name as well, or the rows on show would differ
  // from those in the file.
  EXPECT_EQ(again.Rows(), table.Rows());
  EXPECT_EQ(again.Rows()[0].Name, std::string(2046, 'a')) << "cut before the whole character";
  // Saving what was read changes nothing.
  const std::string before = ReadText(file);
  again.SaveScores(file);
  EXPECT_EQ(ReadText(file), before);

  // One value exactly at the limit, one a byte over, one far over, and one with both kinds of line
  // break, which would otherwise end the value early and turn its rest into lines of their own.
  for (const std::string& value : {std::string(2047, 'x'), std::string(2048, 'y'),
                                   std::string(4000, 'z'), std::string("a\nb\r\nc")}) {
    const std::string text = SetIniValue("[S]\n", "S", "K", value);
    EXPECT_EQ(FindIniValue(text, "S", "K"), StoredIniValue(value));
    EXPECT_LE(StoredIniValue(value).size(), IniMaxValueLength);
  }
}

TEST(LongValues, PictureNamesThatCannotBeKeptAreNamed) {
  EXPECT_EQ(UnstorableNameProblem("/home/ann/pictures/sea.jpg"), "");
  // The slash plus 2046 letters is 2047 bytes, the longest name accepted. The last check below has
  // one letter more and is refused.
  EXPECT_EQ(UnstorableNameProblem("/" + std::string(2046, 'p')), "");
  EXPECT_NE(UnstorableNameProblem("/home/ann/two\nlines.jpg").find("line break"),
            std::string::npos);
  EXPECT_NE(UnstorableNameProblem("/a\rb.jpg").find("line break"), std::string::npos);
  EXPECT_NE(UnstorableNameProblem("/" + std::string(2047, 'p')).find("longer"),
            std::string::npos);
}

// ---- Reading the file ------------------------------------------------------------------

// How often the file is opened while `read` runs.
int OpensDuring(const std::filesystem::path& file, const std::function<void()>& read) {
  // Non-blocking, so that the read loop below ends once the queue is empty instead of waiting for
  // further events. A failure gives -1, which cannot match an expected count.
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return -1;
  inotify_add_watch(fd, file.c_str(), IN_OPEN);
  read();
  int opens = 0;
  // The buffer is read through inotify_event pointers and needs that type's alignment.
  alignas(inotify_event) char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
    for (char* p = buffer; p < buffer + n;) {
      auto* event = reinterpret_cast<inotify_event*>(p);
      if (event->mask & IN_OPEN) ++opens;
      // Events vary in size: a fixed header followed by len bytes of name.
      p += sizeof(inotify_event) + event->len;
    }
  }
  ::close(fd);
  return opens;
}

TEST(Reading, EachStartUpReadOpensTheFileOnce) {
  TempDir dir;
  const auto file = dir.File("SCORE.DAT");
  ScoreTable table;
  // The watch is set on the file itself, so the file has to exist before OpensDuring is called.
  table.AddScore(file, "Ann", 1, 10);
  WriteSoundMusic(file, false, false);
  EXPECT_EQ(OpensDuring(file, [&] { ReadSettings(file); }), 1);
  EXPECT_EQ(OpensDuring(file, [&] { ScoreTable().LoadScores(file); }), 1);
}

TEST(Reading, ATooLargeFileIsNeitherParsedNorTouched) {
  TempDir dir;
  const auto file = dir.File("SCORE.DAT");
  // Valid keys stand first and the filler of IniMaxFileBytes semicolons comes after them. A reader
  // that parsed just the start would find Sound=0 and Ann, so defaults and a fresh first row show
  // that nothing was parsed.
  const std::string text = "[Settings]\nSound=0\n[Player1]\nName=Ann\nLevel=1\nScore=5\n" +
                           std::string(IniMaxFileBytes, ';') + "\n";
  WriteText(file, text);
  const StoredSettings s = ReadSettings(file);
  EXPECT_TRUE(s.sound) << "defaults";
  EXPECT_EQ(s.problem, TooLargeMessage(file, text.size()));
  EXPECT_NE(s.problem.find(file.string()), std::string::npos);
  EXPECT_NE(s.problem.find("too large"), std::string::npos);
  ScoreTable table;
  table.LoadScores(file);
  EXPECT_EQ(table.Rows()[0], TScore{});

  // Writers have to refuse as well: a save built on a file they could not read would replace its
  // content with their own keys alone. The error is the same text that the reader puts in problem.
  for (auto write : std::vector<std::function<void()>>{
           [&] { WriteSoundMusic(file, true, true); },
           [&] { WriteBackground(file, 0, "x.jpg"); },
           [&] { table.AddScore(file, "Bob", 1, 50); },
       }) {
    try {
      write();
      ADD_FAILURE() << "wrote to a file too large to read";
    } catch (const StoreError& e) {
      EXPECT_EQ(std::string(e.what()), TooLargeMessage(file, text.size()));
    }
  }
  EXPECT_EQ(ReadText(file), text);
  EXPECT_EQ(table.Rows()[0].Name, "Bob") << "the new row stays in memory";
}

TEST(Reading, OnlyRegularFilesAreRead) {
  TempDir dir;
  const auto fifo = dir.File("SCORE.DAT");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string text;
  // Opening a FIFO for reading normally waits until a writer appears, so a plain open would hang
  // the test here.
  EXPECT_EQ(ReadRegularFile(fifo, 100, text), FileStatus::kNotRegular);  // at once, no writer
  EXPECT_EQ(ReadRegularFile(dir.Path(), 100, text), FileStatus::kNotRegular);
  EXPECT_EQ(ReadRegularFile(dir.File("missing"), 100, text), FileStatus::kMissing);
  EXPECT_TRUE(ReadSettings(fifo).sound);
  // A write must fail and not put a regular file in the FIFO's place.
  ExpectUnableToWrite(fifo, [&] { WriteSoundMusic(fifo, false, false); });

  WriteText(dir.File("ten"), "0123456789");
  // The limit is inclusive: ten bytes are refused at 9 and read at 10. A refused file hands over
  // no partial text.
  EXPECT_EQ(ReadRegularFile(dir.File("ten"), 9, text), FileStatus::kTooLarge);
  EXPECT_EQ(text, "");
  EXPECT_EQ(ReadRegularFile(dir.File("ten"), 10, text), FileStatus::kOk);
  EXPECT_EQ(text, "0123456789");
}

}  // namespace
}  // namespace glintrow
