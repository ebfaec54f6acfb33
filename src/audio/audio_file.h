// Reading a sound or tune file from a folder that others may write to: a FIFO, device or
// folder in the file's place is refused at once (a plain open() of a FIFO waits for ever).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace glintrow {

enum class AudioFileStatus { kOk, kMissing, kNotRegular, kTooLarge, kUnreadable };

// The whole file, when it is a regular file of at most maxBytes; out is empty otherwise.
AudioFileStatus ReadAudioFile(const std::filesystem::path& path, std::uint64_t maxBytes,
                              std::vector<std::uint8_t>& out);

// The first maxBytes of the file at most, when it is a regular file; out is empty otherwise.
AudioFileStatus ReadAudioFileStart(const std::filesystem::path& path, std::uint64_t maxBytes,
                                   std::vector<std::uint8_t>& out);

}  // namespace glintrow
