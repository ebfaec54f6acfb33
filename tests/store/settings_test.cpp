/*
 * Checks that settings survive the trip to a text file and back, and what a reader gets when the
 * file is missing or holds odd values. Tests lay down exact bytes with WriteText and look at the
 * parsed struct, or call the writers and compare the whole file with ReadText. The expected texts
 * therefore pin key order, line ends and neighbouring sections as well as values. Each test works
 * in its own temporary folder, so no state passes between them.
 */
#include "store/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/inifile.h"
#include "support/temp_dir.h"

namespace glintrow {
namespace {

using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

TEST(Settings, NoFileGivesTheDefaults) {
  TempDir dir;
  StoredSettings s = ReadSettings(dir.File(SettingsFileName));
  EXPECT_TRUE(s.sound);
  EXPECT_TRUE(s.music);
  EXPECT_EQ(s.background[0], "DEFAULT1.JPG");
  EXPECT_EQ(s.background[1], "DEFAULT2.JPG");
  // Reading must not create the file as a side effect.
  EXPECT_FALSE(std::filesystem::exists(dir.File(SettingsFileName)));
}

TEST(Settings, CheckMarksReadAsNumbers) {
  struct Case {
    const char* value;
    bool on;
  };
  // A number is off when it equals zero, in hex ("$0", "0x0") or with blanks around it too, and on
  // otherwise, so "-1" is on. Text that is no number falls back to the default, which is on; that
  // is why even "off" reads as true.
  const std::vector<Case> cases = {{"0", false}, {"1", true},     {"2", true},  {"-1", true},
                                   {"$0", false}, {"0x0", false}, {"abc", true}, {"", true},
                                   {" 0 ", false}, {"off", true}};
  TempDir dir;
  const auto file = dir.File(SettingsFileName);
  for (const Case& c : cases) {
    WriteText(file, std::string("[Settings]\nSound=") + c.value + "\nMusic=" + c.value + "\n");
    StoredSettings s = ReadSettings(file);
    EXPECT_EQ(s.sound, c.on) << '"' << c.value << '"';
    EXPECT_EQ(s.music, c.on) << '"' << c.value << '"';
  }
}

TEST(Settings, PictureNamesAreReadAsTheyStand) {
  TempDir dir;
  const auto file = dir.File(SettingsFileName);
  // The section and the first key are in another case than the writers use, and the lines end in
  // CRLF: names must match regardless of case, and the "\r" must not end up in the value.
  WriteText(file, "[SETTINGS]\r\nbackground0=/home/me/My Pictures/sea.jpg\r\nBackground1=\r\n");
  StoredSettings s = ReadSettings(file);
  EXPECT_EQ(s.background[0], "/home/me/My Pictures/sea.jpg");
  EXPECT_EQ(s.background[1], "") << "an empty value is the picture loader's business";
}

TEST(Settings, WritesGoInPlaceAndLeaveTheRestAlone) {
  TempDir dir;
  const auto file = dir.File(SettingsFileName);
  WriteSoundMusic(file, false, true);
  EXPECT_EQ(ReadText(file), "[Settings]\nSound=0\nMusic=1\n");

  // Music and Background0 exist and are changed where they stand. Sound and Background1 are
  // missing and go to the end of the section, in the order of the calls.
  WriteText(file, "[Player1]\nName=Al\n[Settings]\nBackground0=/tmp/a.jpg\nMusic=0\n");
  WriteSoundMusic(file, true, true);
  // "Change to Default Pictures".
  WriteBackground(file, 0, DefaultPictureName(0));
  WriteBackground(file, 1, DefaultPictureName(1));
  EXPECT_EQ(ReadText(file),
            "[Player1]\nName=Al\n[Settings]\nBackground0=DEFAULT1.JPG\nMusic=1\nSound=1\n"
            "Background1=DEFAULT2.JPG\n");

  WriteBackground(file, 1, "  /pics/with blanks.bmp ");
  WriteSoundMusic(file, false, false);
  StoredSettings s = ReadSettings(file);
  EXPECT_FALSE(s.sound);
  EXPECT_FALSE(s.music);
  EXPECT_EQ(s.background[0], "DEFAULT1.JPG");
  EXPECT_EQ(s.background[1], "  /pics/with blanks.bmp ");
}

TEST(Settings, FailedWriteNamesTheFile) {
  TempDir dir;
  // The parent folder does not exist, so the write fails for root as well.
  const auto file = dir.File("missing folder") / SettingsFileName;
  try {
    WriteSoundMusic(file, true, false);
    FAIL() << "no error";
  } catch (const StoreError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + file.string());
  }
  EXPECT_THROW(WriteBackground(file, 0, "x.jpg"), StoreError);
}

TEST(DisplaySettings, OwnSectionWithDefaultsAndSaneSizes) {
  TempDir dir;
  const auto file = dir.File(SettingsFileName);
  DisplaySettings none = ReadDisplaySettings(file);
  EXPECT_FALSE(none.gemSymbols);
  EXPECT_FALSE(none.fullScreen);
  EXPECT_FALSE(none.maximized);
  EXPECT_EQ(none.width, 0);
  EXPECT_EQ(none.height, 0);

  WriteText(file, "[Settings]\nSound=0\n");
  WriteGemSymbols(file, true);
  // gemSymbols is false here although the file holds 1: placing the window must not write that
  // field.
  WriteWindowPlacement(file, {.gemSymbols = false, .fullScreen = true, .maximized = false,
                              .width = 1216, .height = 908});
  // The game's own keys stay where they were, untouched.
  EXPECT_EQ(ReadText(file),
            "[Settings]\nSound=0\n[Display]\nGemSymbols=1\nWidth=1216\nHeight=908\n"
            "Maximized=0\nFullScreen=1\n");
  const DisplaySettings d = ReadDisplaySettings(file);
  EXPECT_TRUE(d.gemSymbols) << "placing the window keeps the symbols";
  EXPECT_TRUE(d.fullScreen);
  EXPECT_EQ(d.width, 1216);
  EXPECT_EQ(d.height, 908);
  EXPECT_FALSE(ReadSettings(file).sound);

  // A size no screen holds, or half a size, is dropped.
  for (const char* size : {"Width=0\nHeight=400", "Width=-5\nHeight=400", "Width=99999\nHeight=400",
                           "Width=800\nHeight=abc", "Width=800"}) {
    // Width and height count only as a pair, so a valid 400 or 800 is dropped along with its bad
    // or missing partner.
    WriteText(file, std::string("[Display]\n") + size + "\n");
    const DisplaySettings bad = ReadDisplaySettings(file);
    EXPECT_EQ(bad.width, 0) << size;
    EXPECT_EQ(bad.height, 0) << size;
  }
}

}  // namespace
}  // namespace glintrow
