/*
 * Reads a file into memory under a size limit, with one loop serving both the whole-file and the
 * opening-bytes calls. The file is opened, judged through its descriptor and read in chunks; a
 * failure at any stage ends with an empty buffer.
 */
#include "audio/audio_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace glintrow {

namespace {

// whole: the file, or kTooLarge past maxBytes; else its first maxBytes at most.
AudioFileStatus Read(const std::filesystem::path& path, std::uint64_t maxBytes, bool whole,
                     std::vector<std::uint8_t>& out) {
  out.clear();
  // O_NONBLOCK: opening a FIFO with no writer returns at once instead of waiting for one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist either.
    return errno == ENOENT || errno == ENOTDIR ? AudioFileStatus::kMissing
                                               : AudioFileStatus::kUnreadable;
  }
  AudioFileStatus status = AudioFileStatus::kOk;
  struct stat st {};
  // Asking the open descriptor, not the path, ensures that the file checked is the one read.
  if (::fstat(fd, &st) != 0) {
    status = AudioFileStatus::kUnreadable;
  } else if (!S_ISREG(st.st_mode)) {
    status = AudioFileStatus::kNotRegular;
  } else if (whole && static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    status = AudioFileStatus::kTooLarge;
  }
  if (status == AudioFileStatus::kOk)
    out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes, st.st_size)));
  std::uint8_t buffer[65536];
  while (status == AudioFileStatus::kOk) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) status = AudioFileStatus::kUnreadable;
    if (n <= 0) break;
    // Exactly maxBytes still passes. With a limit of 100000 and full chunks of 65536, the second
    // chunk would make 131072, so a partial read takes only 34464 bytes of it.
    if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
      if (!whole) {
        out.insert(out.end(), buffer, buffer + (maxBytes - out.size()));
        break;
      }
      status = AudioFileStatus::kTooLarge;  // it grew while we read
      break;
    }
    out.insert(out.end(), buffer, buffer + n);
  }
  ::close(fd);
  // A read that fails midway must not leave its earlier chunks behind.
  if (status != AudioFileStatus::kOk) out.clear();
  return status;
}

}  // namespace

AudioFileStatus ReadAudioFile(const std::filesystem::path& path, std::uint64_t maxBytes,
                              std::vector<std::uint8_t>& out) {
  return Read(path, maxBytes, true, out);
}

AudioFileStatus ReadAudioFileStart(const std::filesystem::path& path, std::uint64_t maxBytes,
                                   std::vector<std::uint8_t>& out) {
  return Read(path, maxBytes, false, out);
}

}  // namespace glintrow
