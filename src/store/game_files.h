// The names of the game's own files, which every part of the program agrees on: the
// settings and scores file, and the two pictures the wells show when none was chosen.
#pragma once

namespace glintrow {

inline constexpr char SettingsFileName[] = "SCORE.DAT";

// The picture a well shows when none was chosen: well 0 left, well 1 right.
inline constexpr const char* DefaultPictureNames[2] = {"DEFAULT1.JPG", "DEFAULT2.JPG"};

}  // namespace glintrow
