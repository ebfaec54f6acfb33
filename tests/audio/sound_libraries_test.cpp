// The sound libraries are opened by the game itself, the first time it needs them.
#include "audio/sound_libraries.h"

#include <gtest/gtest.h>

namespace glintrow {
namespace {

TEST(SoundLibraries, OpenWithEveryFunctionTheGameCalls) {
  std::string error;
  ASSERT_TRUE(LoadSoundLibraries(&error)) << error;
  // One from each library, called through its pointer.
  EXPECT_NE(SDL_GetError(), nullptr);
  EXPECT_EQ(Mix_Playing(-1), 0);
  fluid_settings_t* settings = new_fluid_settings();
  ASSERT_NE(settings, nullptr);
  delete_fluid_settings(settings);
  EXPECT_NE(ov_open_callbacks, nullptr);
  EXPECT_NE(vorbis_comment_query, nullptr);
  // Later calls give the first answer.
  EXPECT_TRUE(LoadSoundLibraries());
}

}  // namespace
}  // namespace glintrow
