// The stand-in sound played when an effect's file is missing or broken, made in memory.
#pragma once

#include <cstdint>
#include <vector>

namespace glintrow {

// A short, soft two-note chime as a complete 16-bit mono WAV file.
std::vector<std::uint8_t> DefaultSoundWav();

}  // namespace glintrow
