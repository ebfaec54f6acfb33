// The sound font search: the best font the system has, in a fixed order, else any .sf2.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/media_player.h"
#include "audio/sound_font.h"
#include "support/audio_support.h"

namespace glintrow {
namespace {

class SoundFontTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_.File(name); }
  std::string Make(const std::string& name) const {
    std::ofstream(Path(name)) << "RIFF";
    return Path(name);
  }

  test::TempDir dir_;
};

TEST_F(SoundFontTest, TakesTheFirstPreferredFontThatIsThere) {
  const std::string fluid = Make("FluidR3_GM.sf2");
  const std::string tim = Make("TimGM6mb.sf2");
  EXPECT_EQ(FindSoundFont({Path("default-GM.sf2"), fluid, tim}, dir_.Path().string()), fluid);
  // The system's default link, when it points at a font, comes first.
  ASSERT_EQ(::symlink(tim.c_str(), Path("default-GM.sf2").c_str()), 0);
  EXPECT_EQ(FindSoundFont({Path("default-GM.sf2"), fluid, tim}, dir_.Path().string()),
            Path("default-GM.sf2"));
}

TEST_F(SoundFontTest, ADanglingLinkOrAFolderIsNoFont) {
  ASSERT_EQ(::symlink(Path("gone.sf2").c_str(), Path("default-GM.sf2").c_str()), 0);
  std::filesystem::create_directory(Path("FluidR3_GM.sf2"));
  const std::string other = Make("zz-other.sf2");
  EXPECT_EQ(FindSoundFont({Path("default-GM.sf2"), Path("FluidR3_GM.sf2")}, dir_.Path().string()),
            other);
}

TEST_F(SoundFontTest, AnyFontInTheFolderByNameElseNothing) {
  const std::string folder = dir_.Path().string();
  EXPECT_EQ(FindSoundFont({Path("none.sf2")}, folder), "");
  Make("notes.txt");
  EXPECT_EQ(FindSoundFont({}, folder), "");
  Make("b.sf2");
  const std::string first = Make("a.sf2");
  EXPECT_EQ(FindSoundFont({}, folder), first);
}

TEST(SoundFont, TheGameAlwaysNamesAFont) {
  // With no font at all it names the one its package depends on, so the error says what to get.
  const std::string chosen = DefaultSoundFontPath();
  EXPECT_FALSE(chosen.empty());
  const std::vector<std::string> usual = UsualSoundFonts();
  EXPECT_EQ(usual.back(), FallbackSoundFont);
}

}  // namespace
}  // namespace glintrow
