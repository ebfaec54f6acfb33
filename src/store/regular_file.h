// Opening the files the game reads. They sit in folders that other people may write to, so
// a FIFO, a device or a folder in a file's place must be refused, never read: a FIFO would
// block the game for good in a plain open().
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace glintrow {

enum class FileStatus {
  kOk,
  kMissing,     // no such file
  kNotRegular,  // a FIFO, device, socket or folder
  kTooLarge,    // larger than the caller's limit
  kUnreadable,  // no permission, or a read failed
};

// Opens path for reading without ever blocking, and checks that it is a regular file of at
// most maxBytes. On success returns a descriptor in blocking mode (close-on-exec), which the
// caller closes; otherwise -1. status says which, and size the file's size when known.
int OpenRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes, FileStatus& status,
                    std::uint64_t* size = nullptr);

// OpenRegularFile, then the whole file. A file that grows past maxBytes while it is read is
// kTooLarge. out is empty unless kOk.
FileStatus ReadRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes,
                           std::string& out);
FileStatus ReadRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes,
                           std::vector<std::uint8_t>& out);

}  // namespace glintrow
