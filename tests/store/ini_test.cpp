/*
 * Checks the settings store on two levels. The text functions FindIniValue, ParseIniInteger and
 * SetIniValue run over tables of input and expected result, while IniFile and its Batch run on
 * real files inside a TempDir. The disk tests plant bytes with WriteText, act through IniFile,
 * then compare the file's full text with ReadText, so a stray change to another line shows up too.
 * Several also list the folder to catch a leftover temporary. Reads that find nothing usable give
 * the caller's default, but writes that cannot be done throw StoreError and must leave the old
 * bytes in place.
 */
#include "store/inifile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace glintrow {
namespace {

using namespace std::string_literals;
using testing::ReadText;
using testing::RunningAsRoot;
using testing::TempDir;
using testing::WriteText;

// ---- Reading ----------------------------------------------------------------------

struct ReadCase {
  const char* what;
  // A std::string rather than a char pointer, so that rows can hold zero bytes.
  std::string text;
  const char* section;
  const char* key;
  // nullopt means that the key was not found; an empty string means that it was found with nothing
  // after the '='.
  std::optional<std::string> expected;
};

TEST(IniRead, FindsValuesByTheRules) {
  // Rows with a zero byte carry the s suffix: without it the text would end at that byte and the
  // row would test far less than it shows. Names are trimmed and compared without case, but a
  // value is every byte after the first '=' up to the line break, so "K = v" gives " v". The
  // search ends with the first section of that name, even when only a later duplicate holds the
  // key.
  const std::vector<ReadCase> cases = {
      {"plain", "[S]\nK=v\n", "S", "K", "v"},
      {"section and key ignore case", "[sEtTiNgS]\nsOuNd=0\n", "Settings", "Sound", "0"},
      {"blanks around names", "  [  S  ]  \n  K  =v\n", "S", "K", "v"},
      {"blanks around the value stay", "[S]\nName=  Bob  \n", "S", "Name", "  Bob  "},
      {"blank after = belongs to the value", "[S]\nK = v\n", "S", "K", " v"},
      {"empty value is empty, not missing", "[S]\nName=\n", "S", "Name", ""},
      {"value up to the end of the line", "[S]\nK=a=b;c\n", "S", "K", "a=b;c"},
      {"CRLF line", "[S]\r\nK=v\r\nL=w\r\n", "S", "K", "v"},
      {"no final newline", "[S]\nK=v", "S", "K", "v"},
      {"missing key", "[S]\nK=v\n", "S", "L", std::nullopt},
      {"missing section", "[S]\nK=v\n", "T", "K", std::nullopt},
      {"longer names do not match", "[Settings2]\nSound=0\n[Settings]\nSounds=0\n", "Settings",
       "Sound", std::nullopt},
      {"key of another section", "[S]\n[T]\nK=v\n", "S", "K", std::nullopt},
      {"first duplicate key wins", "[S]\nK=1\nK=2\n", "S", "K", "1"},
      {"first duplicate section wins", "[S]\nK=1\n[S]\nK=2\n", "S", "K", "1"},
      {"only the first duplicate section counts", "[S]\nA=1\n[S]\nK=2\n", "S", "K",
       std::nullopt},
      {"key outside any section is ignored", "K=0\n[S]\nK=1\n", "S", "K", "1"},
      {"lone key outside any section", "K=0\n", "S", "K", std::nullopt},
      {"line without = is no key", "[S]\nK\nK=v\n", "S", "K", "v"},
      {"byte-order mark before the first section", "\xEF\xBB\xBF[S]\nK=v\n", "S", "K", "v"},
      {"binary garbage around", "\0\xff\x01garbage\n[S]\n\xfe\0=\n K=v\n\x7f\x80"s, "S", "K",
       "v"},
      {"garbage inside the value", "[S]\nK=a\0b\xff\n"s, "S", "K", "a\0b\xff"s},
      {"lone CR inside a line stays", "[S]\nK=a\rb\n", "S", "K", "a\rb"},
      {"CR at the very end is a line break", "[S]\nK=v\r", "S", "K", "v"},
  };
  for (const ReadCase& c : cases) {
    EXPECT_EQ(FindIniValue(c.text, c.section, c.key), c.expected) << c.what;
  }
}

TEST(IniRead, LongValuesAndLines) {
  // Values are cut at 2047 bytes, never inside a UTF-8 character.
  std::string text = "[S]\nK=" + std::string(5000, 'a') + "\n";
  EXPECT_EQ(FindIniValue(text, "S", "K"), std::string(2047, 'a'));
  // The two-byte character takes bytes 2047 and 2048 of the value. A plain cut at 2047 would keep
  // its first half, so the whole character goes and 2046 bytes remain.
  text = "[S]\nK=" + std::string(2046, 'a') + "\xC3\xA9x\n";
  EXPECT_EQ(FindIniValue(text, "S", "K"), std::string(2046, 'a'));
  // Exactly at the limit nothing is lost, which guards against an off-by-one in the cut.
  text = "[S]\nK=" + std::string(2047, 'a') + "\n";
  EXPECT_EQ(FindIniValue(text, "S", "K"), std::string(2047, 'a'));

  // A huge line of junk before the section does not get in the way.
  text = std::string(3'000'000, '\x01') + "\n[S]\nK=v\n";
  EXPECT_EQ(FindIniValue(text, "S", "K"), "v");
}

TEST(IniRead, Integers) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> expected;
  };
  // The sign comes before the hex prefix, so "-$10" is -16 while "0x-1" is refused. Blanks may
  // surround the number but not split it, and leading zeros do not mean octal. Hex does not wrap
  // round to negative: 0x80000000 is 2147483648, one past the top, and so is refused. The lowest
  // value is written as a subtraction because 2147483648 alone does not fit a 32-bit int.
  const std::vector<Case> cases = {
      {"0", 0},
      {"42", 42},
      {"-7", -7},
      {"+7", 7},
      {"007", 7},
      {" 12 ", 12},
      {"\t-3\t", -3},
      {"$1F", 31},
      {"$ff", 255},
      {"0x10", 16},
      {"0X1a", 26},
      {"-$10", -16},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"$7FFFFFFF", 2147483647},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"0x80000000", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"-", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"abc", std::nullopt},
      {"12abc", std::nullopt},
      {"1 2", std::nullopt},
      {"1.5", std::nullopt},
      {"1e3", std::nullopt},
      {"--1", std::nullopt},
      {"0x-1", std::nullopt},
      {"$g", std::nullopt},
      {"\xd9\xa3", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseIniInteger(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(IniRead, TypedReadsFallBackToTheirDefaults) {
  TempDir dir;
  IniFile ini(dir.File("SCORE.DAT"));
  WriteText(ini.FileName(),
            "[S]\nZero=0\nTwo=2\nMinus=-1\nHexZero=$0\nWord=yes\nEmpty=\nNum= 17 \n");
  struct Case {
    const char* key;
    // No key in the file holds -9, so getting it back proves that the default was used.
    std::int32_t integer;  // with default -9
    // Each key is read with both defaults. Equal answers come from the file; true here and false
    // in the next field mean that the read fell back.
    bool whenDefaultOn;
    bool whenDefaultOff;
  };
  // A bool is read as an integer and any value but zero is on, so -1 and 2 count as true. "yes" is
  // not a number and gives the default, as an empty value or a missing key does.
  const std::vector<Case> cases = {
      {"Zero", 0, false, false},   {"Two", 2, true, true},     {"Minus", -1, true, true},
      {"HexZero", 0, false, false}, {"Word", -9, true, false}, {"Empty", -9, true, false},
      {"Num", 17, true, true},     {"Missing", -9, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ini.ReadInteger("S", c.key, -9), c.integer) << c.key;
    EXPECT_EQ(ini.ReadBool("S", c.key, true), c.whenDefaultOn) << c.key;
    EXPECT_EQ(ini.ReadBool("S", c.key, false), c.whenDefaultOff) << c.key;
  }
  // The string read keeps the blanks that the integer read skips: the same line gives " 17 " here
  // and 17 above.
  EXPECT_EQ(ini.ReadString("S", "Num", "d"), " 17 ");
  EXPECT_EQ(ini.ReadString("S", "Missing", "d"), "d");
}

// ---- Writing ----------------------------------------------------------------------

struct WriteCase {
  const char* what;
  std::string before;
  const char* section;
  const char* key;
  std::string value;
  // The complete text expected, not just the changed line, so that damage elsewhere fails the row.
  std::string after;
};

TEST(IniWrite, ReplacesOrAppendsAndKeepsEverythingElse) {
  // A replacement changes only what follows the '=', so a last line without a newline stays
  // without one. Appending has to end that line first: "[S]\nA=1" becomes "[S]\nA=1\nK=v\n". New
  // lines take the file's own line ending. Each CR or LF within a value turns into one blank, so
  // "a\r\n[X]\nb" is stored as "a  [X] b", with two blanks and then one, and cannot open a section
  // of its own.
  const std::vector<WriteCase> cases = {
      {"new file", "", "S", "K", "v", "[S]\nK=v\n"},
      {"replace in place", "; note\n[S]\nA=1\nK=old\nB=2\n", "S", "K", "new",
       "; note\n[S]\nA=1\nK=new\nB=2\n"},
      {"replace keeps the stored spelling", "[s]\n  k  =old\n", "S", "K", "new",
       "[s]\n  k  =new\n"},
      {"replace with empty", "[S]\nK=old\n", "S", "K", "", "[S]\nK=\n"},
      {"value with blanks and =", "[S]\nK=old\n", "S", "K", " a=b ", "[S]\nK= a=b \n"},
      {"append after the section's last key, before blank lines",
       "[S]\nA=1\n\n[T]\nB=2\n", "S", "K", "v", "[S]\nA=1\nK=v\n\n[T]\nB=2\n"},
      {"append to an empty section", "[S]\n[T]\n", "S", "K", "v", "[S]\nK=v\n[T]\n"},
      {"append to a section on the last line", "[T]\n[S]", "S", "K", "v",
       "[T]\n[S]\nK=v\n"},
      {"append to a last line without newline", "[S]\nA=1", "S", "K", "v", "[S]\nA=1\nK=v\n"},
      {"replace on a last line without newline", "[S]\nK=old", "S", "K", "v", "[S]\nK=v"},
      {"new section at the end", "[T]\nB=2\n", "S", "K", "v", "[T]\nB=2\n[S]\nK=v\n"},
      {"new section after a missing final newline", "[T]\nB=2", "S", "K", "v",
       "[T]\nB=2\n[S]\nK=v\n"},
      {"CRLF file: replace keeps CRLF", "[S]\r\nK=old\r\nL=1\r\n", "S", "K", "v",
       "[S]\r\nK=v\r\nL=1\r\n"},
      {"CRLF file: new lines use CRLF", "[T]\r\nB=2\r\n", "S", "K", "v",
       "[T]\r\nB=2\r\n[S]\r\nK=v\r\n"},
      {"CRLF file: append inside a section", "[S]\r\nA=1\r\n[T]\r\n", "S", "K", "v",
       "[S]\r\nA=1\r\nK=v\r\n[T]\r\n"},
      {"first duplicate section gets the key", "[S]\nA=1\n[S]\nK=old\n", "S", "K", "v",
       "[S]\nA=1\nK=v\n[S]\nK=old\n"},
      {"first duplicate key is replaced", "[S]\nK=1\nK=2\n", "S", "K", "v", "[S]\nK=v\nK=2\n"},
      {"key outside any section is left alone", "K=0\n[S]\n", "S", "K", "v",
       "K=0\n[S]\nK=v\n"},
      {"section only by that name", "[Settings2]\nSound=0\n", "Settings", "Sound", "1",
       "[Settings2]\nSound=0\n[Settings]\nSound=1\n"},
      {"line breaks in a value cannot add lines", "", "S", "K", "a\r\n[X]\nb",
       "[S]\nK=a  [X] b\n"},
      {"binary garbage survives", "\0\xff\n[S]\n\x01\x02\nK=1\n\x80"s, "S", "K", "2",
       "\0\xff\n[S]\n\x01\x02\nK=2\n\x80"s},
  };
  for (const WriteCase& c : cases) {
    EXPECT_EQ(SetIniValue(c.before, c.section, c.key, c.value), c.after) << c.what;
  }
}

// ---- The file on disk --------------------------------------------------------------

TEST(IniFileOnDisk, MissingFileReadsDefaultsAndFirstWriteCreatesIt) {
  TempDir dir;
  IniFile ini(dir.File("SCORE.DAT"));
  EXPECT_EQ(ini.ReadString("S", "K", "def"), "def");
  EXPECT_EQ(ini.ReadInteger("S", "K", -9), -9);
  EXPECT_TRUE(ini.ReadBool("S", "K", true));
  EXPECT_FALSE(std::filesystem::exists(ini.FileName())) << "reads must not create the file";

  ini.WriteInteger("S", "K", -42);
  ini.WriteBool("S", "B", false);
  EXPECT_EQ(ReadText(ini.FileName()), "[S]\nK=-42\nB=0\n");
  EXPECT_EQ(ini.ReadInteger("S", "K", 0), -42);
  // Listing the folder finds a leftover temporary whatever its name is.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"SCORE.DAT"}) << "no temporary left";
}

TEST(IniFileOnDisk, EveryReadSeesTheFileAsItIsNow) {
  TempDir dir;
  IniFile ini(dir.File("SCORE.DAT"));
  WriteText(ini.FileName(), "[S]\nK=1\n");
  // The same IniFile object is used throughout, so a copy of the text kept from this read would
  // give 1 again after the next edit.
  EXPECT_EQ(ini.ReadInteger("S", "K", 0), 1);
  WriteText(ini.FileName(), "[S]\nK=2\n");
  EXPECT_EQ(ini.ReadInteger("S", "K", 0), 2);
  // A write starts from the file as another program left it.
  WriteText(ini.FileName(), "[S]\nK=3\nX=edited\n");
  ini.WriteInteger("S", "K", 4);
  EXPECT_EQ(ReadText(ini.FileName()), "[S]\nK=4\nX=edited\n");
}

TEST(IniFileOnDisk, LaterWritesKeepEveryLineTheyDoNotOwn) {
  TempDir dir;
  IniFile ini(dir.File("SCORE.DAT"));
  // The s suffix on one piece applies to the whole joined literal, so the zero byte in the junk
  // line does not cut the fixture short. That line ends in a bare LF among CRLF lines, and the
  // last line has no ending at all.
  const std::string fixture =
      "; hand-written notes\r\n"
      "stray=outside\r\n"
      "[Settings]\r\n"
      "  sound = 0   \r\n"
      "\r\n"
      "\x01\xfe binary \0 junk\n"s
      "[Player1]\r\n"
      "Name=  Bob  \r\n"
      "[settings]\r\n"
      "Music=0\r\n"
      "Other=keep";
  WriteText(ini.FileName(), fixture);
  // Matches "  sound " despite its case and blanks. The part before the '=' keeps its spelling and
  // everything after it goes, trailing blanks included, which gives "  sound =1".
  ini.WriteBool("Settings", "Sound", true);
  // Music stands only in the second [settings], which does not count, so a new line joins the
  // first section, above its blank line.
  ini.WriteBool("Settings", "Music", true);
  // Writing back what was read must give the same line, which holds only if neither direction
  // trims the value.
  ini.WriteString("Player1", "Name", ini.ReadString("Player1", "Name", ""));
  // The section is new, so "Other=keep" first gets its missing CRLF and [Player2] follows it.
  ini.WriteInteger("Player2", "Score", 5);
  EXPECT_EQ(ReadText(ini.FileName()),
            "; hand-written notes\r\n"
            "stray=outside\r\n"
            "[Settings]\r\n"
            "  sound =1\r\n"
            "Music=1\r\n"
            "\r\n"
            "\x01\xfe binary \0 junk\n"s
            "[Player1]\r\n"
            "Name=  Bob  \r\n"
            "[settings]\r\n"
            "Music=0\r\n"
            "Other=keep\r\n"
            "[Player2]\r\n"
            "Score=5\r\n");
}

TEST(IniFileOnDisk, BatchGivesWhatKeyByKeyWritesGive) {
  TempDir dir;
  const std::string fixture = "[b]\nk2=old\n[A]\nx=1\n[B]\nk2=dup\n";
  struct Write {
    const char* section;
    const char* key;
    const char* value;
  };
  // Covers a key written twice, where the later value wins in the earlier place, a section created
  // by one write and found again by another in different case, and a key emptied. "K2" goes to the
  // first [b] and keeps the stored spelling "k2".
  const std::vector<Write> writes = {{"A", "k1", "1"}, {"B", "K2", "2"}, {"C", "k", "3"},
                                     {"A", "k1", "4"}, {"c", "j", "5"},  {"A", "x", ""}};
  IniFile one(dir.File("one.ini"));
  IniFile all(dir.File("all.ini"));
  WriteText(one.FileName(), fixture);
  WriteText(all.FileName(), fixture);
  IniFile::Batch batch(all);
  for (const Write& w : writes) {
    one.WriteString(w.section, w.key, w.value);
    batch.WriteString(w.section, w.key, w.value);
  }
  EXPECT_EQ(ReadText(all.FileName()), fixture) << "nothing is written before Commit";
  batch.Commit();
  EXPECT_EQ(ReadText(all.FileName()), ReadText(one.FileName()));
  // The literal text is checked as well, since both ways of writing could agree on the same wrong
  // result.
  EXPECT_EQ(ReadText(all.FileName()),
            "[b]\nk2=2\n[A]\nx=\nk1=4\n[B]\nk2=dup\n[C]\nk=3\nj=5\n");
}

// Checks that a failed write throws the user's message and leaves the file as it was.
void ExpectWriteFails(const std::filesystem::path& file, const std::string& before) {
  IniFile ini(file);
  try {
    ini.WriteString("S", "K", "new");
    // Reached only when the write did not throw.
    ADD_FAILURE() << "no error for " << file;
  } catch (const StoreError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + file.string());
  }
  try {
    // A batch must fail with the same message as a single write.
    IniFile::Batch(ini).WriteString("S", "K", "new").WriteString("S", "L", "x").Commit();
    ADD_FAILURE() << "no error from a batch for " << file;
  } catch (const StoreError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + file.string());
  }
  // A folder or a missing path has no text to compare, so callers pass an empty one for those.
  if (std::filesystem::is_regular_file(file)) {
    EXPECT_EQ(ReadText(file), before);
  }
}

TEST(IniFileOnDisk, WritesThatCannotWorkEvenForRoot) {
  TempDir dir;
  // These paths fail by what they are, not by permissions, so root is refused as well.
  std::filesystem::create_directory(dir.File("folder"));
  ExpectWriteFails(dir.File("folder"), "");
  ExpectWriteFails(dir.File("no such folder") / "SCORE.DAT", "");
  // Also shows that the missing parent folder was not created.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"folder"});
}

// With no home folder the game has no file to name; nothing may land in the folder the
// game was started from, not even a temporary file.
TEST(IniFileOnDisk, AnEmptyOrRelativeNameWritesNothingInTheCurrentFolder) {
  TempDir dir;
  const std::filesystem::path before = std::filesystem::current_path();
  // The current folder belongs to the whole process. Moving it into the TempDir makes a stray file
  // visible in the listing below, and the old one is put back before the checks.
  std::filesystem::current_path(dir.Path());
  struct Case {
    std::filesystem::path file;
    std::string message;
  };
  const Case cases[] = {
      {"", "Unable to write the settings: no file was named for them"},
      {"SCORE.DAT", "Unable to write to SCORE.DAT"},
      {"sub/SCORE.DAT", "Unable to write to sub/SCORE.DAT"},
  };
  // With the folder present, "sub/SCORE.DAT" could be written, so its refusal comes from the name
  // being relative.
  std::filesystem::create_directory("sub");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    IniFile ini(c.file);
    try {
      ini.WriteString("Settings", "Sound", "0");
      ADD_FAILURE() << "no error";
    } catch (const StoreError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    // Reading under such a name gives the default instead of throwing.
    EXPECT_EQ(ini.ReadString("Settings", "Sound", "none"), "none");
  }
  std::filesystem::current_path(before);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"sub"});
  EXPECT_TRUE(std::filesystem::is_empty(dir.File("sub")));
}

TEST(IniFileOnDisk, ReadOnlyFileStaysIntact) {
  if (RunningAsRoot()) GTEST_SKIP() << "root ignores file permissions";
  TempDir dir;
  const auto file = dir.File("SCORE.DAT");
  WriteText(file, "[S]\nK=old\n");
  // The folder stays writable, so renaming a new file over this one would still succeed; the write
  // has to respect the file's own permission.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read);
  ExpectWriteFails(file, "[S]\nK=old\n");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"SCORE.DAT"});
}

TEST(IniFileOnDisk, UnreadableFileIsNotOverwritten) {
  if (RunningAsRoot()) GTEST_SKIP() << "root ignores file permissions";
  TempDir dir;
  const auto file = dir.File("SCORE.DAT");
  WriteText(file, "[S]\nK=old\n");
  // Writable but not readable: a write that took the failed read for an empty file would wipe out
  // the old lines.
  std::filesystem::permissions(file, std::filesystem::perms::owner_write);
  EXPECT_EQ(IniFile(file).ReadString("S", "K", "def"), "def");
  // The text cannot be read back yet, hence the empty one here; the real comparison follows once
  // read permission is restored.
  ExpectWriteFails(file, "");
  std::filesystem::permissions(file, std::filesystem::perms::owner_read,
                               std::filesystem::perm_options::add);
  EXPECT_EQ(ReadText(file), "[S]\nK=old\n");
}

TEST(IniFileOnDisk, ReadOnlyFolderStaysIntact) {
  if (RunningAsRoot()) GTEST_SKIP() << "root ignores file permissions";
  TempDir dir;
  const auto file = dir.File("SCORE.DAT");
  WriteText(file, "[S]\nK=old\n");
  // Without write permission no file can be created in the folder; the execute bit stays so that
  // the names inside can still be reached.
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_read |
                                               std::filesystem::perms::owner_exec);
  ExpectWriteFails(file, "[S]\nK=old\n");
  ExpectWriteFails(dir.File("NEW.DAT"), "");
  EXPECT_FALSE(std::filesystem::exists(dir.File("NEW.DAT")));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"SCORE.DAT"});
}

// Runs in a child process: a file size limit fails writes the way a full disk
// does, and works for root too. Exits 0 when the write failed as it should.
[[noreturn]] void WriteWithFileSizeLimit(const std::filesystem::path& file) {
  // The default action of SIGXFSZ ends the process. Ignored, it lets the write past the limit
  // return an error that the store can report.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{4096, 4096};
  setrlimit(RLIMIT_FSIZE, &limit);
  bool ok = false;
  try {
    IniFile ini(file);
    // The three values come to over 6000 bytes against a limit of 4096, so the failure strikes
    // partway through the new text.
    IniFile::Batch(ini)
        .WriteString("S", "K", std::string(2000, 'x'))
        .WriteString("S", "L", std::string(2000, 'y'))
        .WriteString("S", "M", std::string(2000, 'z'))
        .Commit();
  } catch (const StoreError& e) {
    // Stays false when nothing is thrown or the message differs, and the exit code carries that to
    // the parent.
    ok = std::string(e.what()) == "Unable to write to " + file.string();
  }
  std::exit(ok ? 0 : 1);
}

TEST(IniFileOnDisk, FullDiskLeavesTheOldFile) {
  TempDir dir;
  const auto file = dir.File("SCORE.DAT");
  // At 1011 bytes the old file is well under the limit, so only the new text runs into it.
  const std::string before = "[S]\nK=old\n" + std::string(1000, ';') + "\n";
  WriteText(file, before);
  // The child process takes the limit and the ignored signal with it when it exits, so later tests
  // are not affected.
  EXPECT_EXIT(WriteWithFileSizeLimit(file), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadText(file), before);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"SCORE.DAT"}) << "temporary removed";
}

TEST(IniFileOnDisk, KeepsTheModeOfTheFileItReplaces) {
  TempDir dir;
  const auto file = dir.File("SCORE.DAT");
  WriteText(file, "[S]\n");
  // Mode 0640 differs from the 0644 that a new file gets under the common umask 022, so a
  // replacement that forgot to copy the mode would show.
  const auto mode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                    std::filesystem::perms::group_read;
  std::filesystem::permissions(file, mode);
  IniFile(file).WriteInteger("S", "K", 1);
  EXPECT_EQ(std::filesystem::status(file).permissions(), mode);
}

TEST(IniFileOnDisk, WritesThroughASymlinkKeepTheLink) {
  TempDir dir;
  WriteText(dir.File("real.ini"), "[S]\nK=1\n");
  // The target is relative and is resolved from the link's own folder, not from the current one.
  std::filesystem::create_symlink("real.ini", dir.File("SCORE.DAT"));
  IniFile(dir.File("SCORE.DAT")).WriteInteger("S", "K", 2);
  // Renaming a new file over the link's name would turn it into a regular file and leave real.ini
  // at K=1.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("SCORE.DAT")));
  EXPECT_EQ(ReadText(dir.File("real.ini")), "[S]\nK=2\n");
}

}  // namespace
}  // namespace glintrow
