// SHA-256, for naming a tune file's exact bytes: a rendering of a tune records the digest
// of the MIDI file it was made from, and plays only beside that file.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace glintrow {

std::array<std::uint8_t, 32> Sha256(std::span<const std::uint8_t> bytes);

// The digest as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::span<const std::uint8_t> bytes);

}  // namespace glintrow
