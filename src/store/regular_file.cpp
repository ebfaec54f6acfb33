/*
 * Opens a path, checks what was opened, and reads it whole into a string or a byte vector. Both
 * ReadRegularFile overloads go through ReadAll, which takes its descriptor from OpenRegularFile
 * and closes it after the loop.
 */
#include "store/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace glintrow {

namespace {

template <typename Buffer>
FileStatus ReadAll(const std::filesystem::path& path, std::uint64_t maxBytes, Buffer& out) {
  out.clear();
  FileStatus status;
  std::uint64_t size = 0;
  const int fd = OpenRegularFile(path, maxBytes, status, &size);
  if (fd < 0) return status;
  out.reserve(static_cast<std::size_t>(size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      status = FileStatus::kUnreadable;
      break;
    }
    if (n == 0) break;
    // The size checked at opening may be out of date, so the limit is applied again before each
    // append. With maxBytes 100000 and a file grown to 140000, a full first chunk of 65536 fits,
    // but a second would make 131072 and is refused.
    if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
      status = FileStatus::kTooLarge;
      break;
    }
    out.insert(out.end(), buffer, buffer + n);
  }
  ::close(fd);
  if (status != FileStatus::kOk) out.clear();
  return status;
}

}  // namespace

int OpenRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes, FileStatus& status,
                    std::uint64_t* size) {
  if (size) *size = 0;
  // O_NONBLOCK: opening a FIFO with no writer returns at once instead of waiting for one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist either.
    status = errno == ENOENT || errno == ENOTDIR ? FileStatus::kMissing : FileStatus::kUnreadable;
    return -1;
  }
  struct stat st {};
  // Asking the descriptor, not the path, ensures that the file checked is the one read, even if
  // the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0) {
    status = FileStatus::kUnreadable;
  } else if (!S_ISREG(st.st_mode)) {
    status = FileStatus::kNotRegular;
  } else {
    if (size) *size = static_cast<std::uint64_t>(st.st_size);
    status = static_cast<std::uint64_t>(st.st_size) > maxBytes ? FileStatus::kTooLarge
                                                                : FileStatus::kOk;
  }
  if (status == FileStatus::kOk) {
    // Only the open needed O_NONBLOCK; the current flags are fetched first so that clearing it
    // leaves the others as they are.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) status = FileStatus::kUnreadable;
  }
  if (status != FileStatus::kOk) {
    ::close(fd);
    return -1;
  }
  return fd;
}

FileStatus ReadRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes,
                           std::string& out) {
  return ReadAll(path, maxBytes, out);
}

FileStatus ReadRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes,
                           std::vector<std::uint8_t>& out) {
  return ReadAll(path, maxBytes, out);
}

}  // namespace glintrow
