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
  EXPECT_FALSE(std::filesystem::exists(dir.File(SettingsFileName)));
}

TEST(Settings, CheckMarksReadAsNumbers) {
  struct Case {
    const char* value;
    bool on;
  };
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
  const auto file = dir.File("missing folder") / SettingsFileName;
  try {
    WriteSoundMusic(file, true, false);
    FAIL() << "no error";
  } catch (const StoreError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + file.string());
  }
  EXPECT_THROW(WriteBackground(file, 0, "x.jpg"), StoreError);
}

}  // namespace
}  // namespace glintrow
