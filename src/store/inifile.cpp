#include "store/inifile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "store/regular_file.h"

namespace glintrow {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  a = Trim(a);
  b = Trim(b);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// One line of the text: [begin, contentEnd) is the line without its line break,
// [contentEnd, end) the break itself ("\r\n", "\n", a CR at the very end, or none).
struct Line {
  std::size_t begin = 0;
  std::size_t contentEnd = 0;
  std::size_t end = 0;
};

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    Line line;
    line.begin = pos;
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) {
      line.end = text.size();
      line.contentEnd = text.back() == '\r' ? text.size() - 1 : text.size();
    } else {
      line.end = nl + 1;
      line.contentEnd = (nl > pos && text[nl - 1] == '\r') ? nl - 1 : nl;
    }
    lines.push_back(line);
    pos = line.end;
  }
  return lines;
}

enum class LineKind { kOther, kSection, kKey };

struct Parsed {
  LineKind kind = LineKind::kOther;
  std::string_view name;        // section or key name, untrimmed
  std::size_t valueOffset = 0;  // key lines: offset of the value within the content
};

Parsed ParseLine(std::string_view content, bool first) {
  Parsed p;
  std::string_view s = content;
  // A UTF-8 byte-order mark left by an editor must not hide the first section.
  if (first && s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  if (!s.empty() && s.front() == '[') {
    s.remove_prefix(1);
    p.kind = LineKind::kSection;
    p.name = s.substr(0, s.find(']'));
    return p;
  }
  std::size_t eq = content.find('=');
  if (eq != std::string_view::npos) {
    p.kind = LineKind::kKey;
    p.name = content.substr(0, eq);
    p.valueOffset = eq + 1;
  }
  return p;
}

// Where a key stands in the text, as far as the first matching section goes.
struct Location {
  bool sectionFound = false;
  bool keyFound = false;
  std::size_t keyLine = 0;     // index of the key's line when keyFound
  std::size_t afterLine = 0;   // index of the line to add the key after otherwise
  std::size_t valueOffset = 0;
};

Location Locate(std::string_view text, const std::vector<Line>& lines,
                std::string_view section, std::string_view key) {
  Location loc;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view content =
        text.substr(lines[i].begin, lines[i].contentEnd - lines[i].begin);
    Parsed p = ParseLine(content, i == 0);
    if (p.kind == LineKind::kSection) {
      if (loc.sectionFound) break;  // the first section of that name wins
      if (SameName(p.name, section)) {
        loc.sectionFound = true;
        loc.afterLine = i;
      }
    } else if (p.kind == LineKind::kKey && loc.sectionFound) {
      if (SameName(p.name, key)) {
        loc.keyFound = true;
        loc.keyLine = i;
        loc.valueOffset = p.valueOffset;
        break;
      }
      loc.afterLine = i;
    }
  }
  return loc;
}

std::string_view NewLineStyle(std::string_view text) {
  std::size_t nl = text.find('\n');
  if (nl != std::string_view::npos && nl > 0 && text[nl - 1] == '\r') return "\r\n";
  return "\n";
}

// What must follow the text up to `end` so that a new line can start there.
std::string_view BreakBefore(std::string_view text, std::size_t end, std::string_view nl) {
  if (end == 0 || text[end - 1] == '\n') return {};
  if (text[end - 1] == '\r') return "\n";
  return nl;
}

// ---- Files ---------------------------------------------------------------------------

using ReadStatus = IniFile::State;

ReadStatus ReadWholeFile(const std::filesystem::path& file, std::string& out,
                         std::uintmax_t* size = nullptr) {
  switch (ReadRegularFile(file, IniMaxFileBytes, out)) {
    case FileStatus::kOk:
      if (size) *size = out.size();
      return ReadStatus::kOk;
    case FileStatus::kMissing:
      return ReadStatus::kMissing;
    case FileStatus::kTooLarge:
      if (size) {
        std::error_code ec;
        *size = std::filesystem::file_size(file, ec);
      }
      return ReadStatus::kTooLarge;
    case FileStatus::kNotRegular:
    case FileStatus::kUnreadable:
      break;
  }
  return ReadStatus::kUnreadable;
}

[[noreturn]] void FailWrite(const std::filesystem::path& file) {
  if (file.empty()) throw StoreError("Unable to write the settings: no file was named for them");
  throw StoreError("Unable to write to " + file.string());
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Temporary files are named ".<file>.tmp<pid>-<count>-<ticks>" beside the file.
std::string TempPrefix(const std::filesystem::path& target) {
  std::string prefix = ".";
  prefix += target.filename().string();
  prefix += ".tmp";
  return prefix;
}

std::string TempSuffix() {
  static std::atomic<unsigned> counter{0};
  auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  return std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
         std::to_string(static_cast<unsigned long long>(ticks) % 1000000007ULL);
}

// A process killed in the middle of a write leaves its temporary file behind;
// remove those whose writer no longer runs. Best effort: errors are ignored.
void RemoveStaleTemps(const std::filesystem::path& dir, const std::string& prefix) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    std::size_t dash = name.find('-', prefix.size());
    std::string pidText = name.substr(prefix.size(), dash - prefix.size());
    if (pidText.empty() || pidText.find_first_not_of("0123456789") != std::string::npos ||
        pidText.size() > 9) {
      continue;
    }
    pid_t pid = static_cast<pid_t>(std::stol(pidText));
    if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH) ::unlink(it->path().c_str());
  }
}

// Replaces the file with content in one step: a complete temporary file beside it
// is synced and renamed over it, so readers and crashes see the old or the new file.
void ReplaceFile(const std::filesystem::path& file, std::string_view content) {
  std::filesystem::path target = file;
  struct stat st {};
  if (::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // Replace what the link points at, not the link itself; but only a file of our
    // own, or a link planted in the folder would let us write wherever we may.
    std::error_code ec;
    target = std::filesystem::weakly_canonical(file, ec);
    if (ec) FailWrite(file);
    struct stat linked {};
    if (::stat(target.c_str(), &linked) != 0 || linked.st_uid != ::geteuid()) FailWrite(file);
  }
  mode_t mode = 0;
  bool exists = false;
  if (::stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) FailWrite(file);
    // rename() would replace a read-only file in a writable folder: refuse first.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) FailWrite(file);
    exists = true;
    mode = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    FailWrite(file);
  }

  std::filesystem::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  std::filesystem::path temp;
  int fd = -1;
  // A new file gets the usual 0666 less the umask; a replacement is never created
  // wider than the file it replaces.
  const mode_t createMode = exists ? (mode & 0666) : 0666;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = dir / (TempPrefix(target) + TempSuffix());
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW,
                createMode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) FailWrite(file);

  if (exists) {
    // The file keeps its owner and group where we may set them (root: both; a
    // member of the file's group: the group), and then its exact mode, before any
    // content is written. A different owner or mode is no failure.
    if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) &&
        ::fchown(fd, st.st_uid, st.st_gid) != 0) {
      [[maybe_unused]] int ignored = ::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    }
    ::fchmod(fd, mode);
  }
  bool ok = WriteAll(fd, content);
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    FailWrite(file);
  }
  // Make the rename itself durable. Some file systems cannot sync a folder; the
  // new file is in place by now either way.
  int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  RemoveStaleTemps(dir, TempPrefix(target));
}

// The longest start of value that reads back whole: at most IniMaxValueLength
// bytes, and when the first byte dropped continues a UTF-8 character, that
// character's lead byte goes as well.
std::string_view CutToReadLimit(std::string_view value) {
  if (value.size() <= IniMaxValueLength) return value;
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(value[i]); };
  std::size_t cut = IniMaxValueLength;
  std::size_t start = cut;
  while (start > 0 && cut - start < 3 && (byte(start) & 0xC0) == 0x80) --start;
  if (start < cut && (byte(start) & 0xC0) == 0xC0) cut = start;
  return value.substr(0, cut);
}

// Folders this process holds the lock of: descriptor and nesting depth.
struct HeldLock {
  int fd = -1;
  int depth = 0;
};
std::mutex heldLocksMutex;
std::map<std::string, HeldLock>& HeldLocks() {
  static std::map<std::string, HeldLock> locks;
  return locks;
}

constexpr auto kLockPatience = std::chrono::seconds(10);

}  // namespace

std::string StoredIniValue(std::string_view value) {
  std::string out(CutToReadLimit(value));
  for (char& c : out) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

// ---- Text rules --------------------------------------------------------------------

std::optional<std::string> FindIniValue(std::string_view text, std::string_view section,
                                        std::string_view key) {
  std::vector<Line> lines = SplitLines(text);
  Location loc = Locate(text, lines, section, key);
  if (!loc.keyFound) return std::nullopt;
  const Line& line = lines[loc.keyLine];
  std::string_view value = text.substr(line.begin + loc.valueOffset,
                                       line.contentEnd - line.begin - loc.valueOffset);
  value = CutToReadLimit(value);
  return std::string(value);
}

std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value) {
  std::string clean = StoredIniValue(value);
  std::vector<Line> lines = SplitLines(text);
  Location loc = Locate(text, lines, section, key);
  std::string out;
  out.reserve(text.size() + section.size() + key.size() + clean.size() + 8);
  std::string_view nl = NewLineStyle(text);
  if (loc.keyFound) {
    const Line& line = lines[loc.keyLine];
    out.append(text.substr(0, line.begin + loc.valueOffset));
    out.append(clean);
    out.append(text.substr(line.contentEnd));
  } else if (loc.sectionFound) {
    std::size_t at = lines[loc.afterLine].end;
    out.append(text.substr(0, at));
    out.append(BreakBefore(text, at, nl));
    out.append(key).append("=").append(clean).append(nl);
    out.append(text.substr(at));
  } else {
    out.append(text);
    out.append(BreakBefore(text, text.size(), nl));
    out.append("[").append(section).append("]").append(nl);
    out.append(key).append("=").append(clean).append(nl);
  }
  return out;
}

std::optional<std::int32_t> ParseIniInteger(std::string_view text) {
  std::string_view s = Trim(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (!s.empty() && s.front() == '$') {
    base = 16;
    s.remove_prefix(1);
  } else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return std::nullopt;
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t magnitude = 0;
  for (char c : s) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    magnitude = magnitude * base + digit;
    if (magnitude > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

// ---- IniFile -------------------------------------------------------------------------

IniFile::IniFile(std::filesystem::path file) : file_(std::move(file)) {}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view def) const {
  return Snapshot(*this).ReadString(section, key, def);
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t def) const {
  return Snapshot(*this).ReadInteger(section, key, def);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return Snapshot(*this).ReadBool(section, key, def);
}

IniFile::Snapshot::Snapshot(const IniFile& file) {
  state_ = ReadWholeFile(file.file_, text_, &size_);
}

std::string IniFile::Snapshot::ReadString(std::string_view section, std::string_view key,
                                          std::string_view def) const {
  std::optional<std::string> value = FindIniValue(text_, section, key);
  return value ? *value : std::string(def);
}

std::int32_t IniFile::Snapshot::ReadInteger(std::string_view section, std::string_view key,
                                            std::int32_t def) const {
  std::optional<std::string> value = FindIniValue(text_, section, key);
  if (!value) return def;
  return ParseIniInteger(*value).value_or(def);
}

bool IniFile::Snapshot::ReadBool(std::string_view section, std::string_view key,
                                 bool def) const {
  std::optional<std::string> value = FindIniValue(text_, section, key);
  if (!value) return def;
  std::optional<std::int32_t> number = ParseIniInteger(*value);
  return number ? *number != 0 : def;
}

IniFile::Lock::Lock(const IniFile& file) {
  const std::filesystem::path dir = file.file_.parent_path();
  if (!file.file_.is_absolute()) return;  // never written: nothing to lock
  folder_ = dir.string();
  std::lock_guard guard(heldLocksMutex);
  HeldLock& held = HeldLocks()[folder_];
  if (held.depth++ > 0) return;
  held.fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (held.fd < 0) return;
  // Polled rather than blocking, so a copy that hangs with the lock cannot hang us.
  const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
  for (;;) {
    if (::flock(held.fd, LOCK_EX | LOCK_NB) == 0) return;
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    const bool busy = errno == EWOULDBLOCK;
    ::close(held.fd);
    held.fd = -1;
    if (!busy) return;  // no locks on this file system: go on without
    HeldLocks().erase(folder_);
    FailWrite(file.file_);
  }
}

IniFile::Lock::~Lock() {
  if (folder_.empty()) return;
  std::lock_guard guard(heldLocksMutex);
  auto it = HeldLocks().find(folder_);
  if (it == HeldLocks().end() || --it->second.depth > 0) return;
  if (it->second.fd >= 0) ::close(it->second.fd);  // closing releases the lock
  HeldLocks().erase(it);
}

void IniFile::WriteString(std::string_view section, std::string_view key,
                          std::string_view value) {
  Batch(*this).WriteString(section, key, value).Commit();
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
  Batch(*this).WriteInteger(section, key, value).Commit();
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  Batch(*this).WriteBool(section, key, value).Commit();
}

IniFile::Batch& IniFile::Batch::WriteString(std::string_view section, std::string_view key,
                                            std::string_view value) {
  entries_.push_back({std::string(section), std::string(key), std::string(value)});
  return *this;
}

IniFile::Batch& IniFile::Batch::WriteInteger(std::string_view section, std::string_view key,
                                             std::int32_t value) {
  return WriteString(section, key, std::to_string(value));
}

IniFile::Batch& IniFile::Batch::WriteBool(std::string_view section, std::string_view key,
                                          bool value) {
  return WriteString(section, key, value ? "1" : "0");
}

void IniFile::Batch::Commit() {
  // The game names its files in full; a name without a folder would write the file and
  // its temporary files wherever the game was started from.
  if (!file_.file_.is_absolute()) FailWrite(file_.file_);
  Lock lock(file_);
  std::string text;
  std::uintmax_t size = 0;
  switch (ReadWholeFile(file_.file_, text, &size)) {
    case State::kOk:
    case State::kMissing:
      break;
    case State::kUnreadable:
      // A file we cannot read cannot be rewritten without losing what it holds.
      FailWrite(file_.file_);
    case State::kTooLarge:
      throw StoreError(TooLargeMessage(file_.file_, size));
  }
  for (const Entry& e : entries_) text = SetIniValue(text, e.section, e.key, e.value);
  ReplaceFile(file_.file_, text);
  entries_.clear();
}

std::string TooLargeMessage(const std::filesystem::path& file, std::uintmax_t size) {
  return "The settings file " + file.string() + " is too large to use (" +
         std::to_string(size) + " bytes; at most " + std::to_string(IniMaxFileBytes) +
         "); it is left as it is";
}

}  // namespace glintrow

namespace glintrow {

void WriteWholeFile(const std::filesystem::path& file, std::string_view content) { ReplaceFile(file, content); }

}  // namespace glintrow
