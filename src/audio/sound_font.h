// Which General MIDI sound font plays the tunes: the best one the system has.
#pragma once

#include <string>
#include <vector>

namespace glintrow {

// The first of `preferred` that is a readable regular file (links followed), else the first
// *.sf2 file in `folder` by name; empty when there is none.
std::string FindSoundFont(const std::vector<std::string>& preferred, const std::string& folder);

// Debian's places, best first: the font chosen at build time (if any), the system's default
// General MIDI font, FluidR3, TimGM6mb.
std::vector<std::string> UsualSoundFonts();

// Where the search looks last, every .sf2 in it.
inline constexpr char SoundFontFolder[] = "/usr/share/sounds/sf2";

// Named in the error when no font is found at all: the one the game's package depends on.
inline constexpr char FallbackSoundFont[] = "/usr/share/sounds/sf2/TimGM6mb.sf2";

}  // namespace glintrow
