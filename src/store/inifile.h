// INI files read and written key by key. The file is opened anew for every read
// and every write and never held open. Sections and keys match without regard to
// (ASCII) case; the first of duplicate sections or keys wins. A write replaces the
// value where its key stands, or adds the key at the end of its section, or adds
// the section at the end of the file; nothing is ever deleted and every other line
// keeps its bytes. A write replaces the whole file atomically (temporary file,
// fsync, rename), so a kill or a full disk never leaves half a file behind. The
// replacement keeps the file's mode, owner and group where the process may set them.
// A write reads the file again just before replacing it, under an advisory lock on
// the file's folder, so two copies of the game sharing a folder never lose each
// other's keys. A symbolic link is written through only to a file of the user
// running the game.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace glintrow {

// A write to a settings file failed. what() is "Unable to write to <full path>", or for
// an empty path says that no file was named. A path that is not absolute is never written.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Longest string value a read returns, in bytes. Longer values are cut to this on
// writing too, so what is stored is exactly what reads back.
inline constexpr std::size_t IniMaxValueLength = 2047;

// A larger settings file is neither parsed nor rewritten: reads give their defaults
// and writes throw StoreError with TooLargeMessage(); the file stays as it is.
inline constexpr std::uintmax_t IniMaxFileBytes = 4u << 20;
std::string TooLargeMessage(const std::filesystem::path& file, std::uintmax_t size);

// Writes a whole file the same careful way as a settings write (a synced temporary
// file renamed over it; a link is written through only to a file of our own), for
// files the game writes whole. Throws StoreError.
void WriteWholeFile(const std::filesystem::path& file, std::string_view content);

// ---- The rules on text, without any file ----------------------------------------

// The raw value of key in section (text after the first "=", up to the end of the
// line without the CR of a CRLF line, at most IniMaxValueLength bytes), or nothing
// when the section or key is missing.
std::optional<std::string> FindIniValue(std::string_view text, std::string_view section,
                                        std::string_view key);

// The text with key in section set to value. Line breaks inside value become
// blanks, so a value can never add lines of its own, and the value is cut to
// IniMaxValueLength bytes (never inside a UTF-8 character).
std::string SetIniValue(std::string_view text, std::string_view section,
                        std::string_view key, std::string_view value);

// What a write of value stores, and so what a read gives back: value with its line
// breaks made blanks and cut as SetIniValue cuts it.
std::string StoredIniValue(std::string_view value);

// An optionally signed decimal, or hexadecimal after "$" or "0x", in the range of
// a signed 32-bit integer; blanks around it are allowed. Anything else: nothing.
std::optional<std::int32_t> ParseIniInteger(std::string_view text);

// ---- The file -----------------------------------------------------------------------

class IniFile {
 public:
  explicit IniFile(std::filesystem::path file);

  const std::filesystem::path& FileName() const { return file_; }

  // A missing or unreadable file, section or key gives def.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) const;
  // Also def when the value is not a number.
  std::int32_t ReadInteger(std::string_view section, std::string_view key,
                           std::int32_t def) const;
  // Read as an integer: 0 is off, any other number on, anything else def.
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;

  // Each write replaces the file once; throws StoreError when it cannot.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);

  enum class State { kOk, kMissing, kUnreadable, kTooLarge };

  // The file read once for several reads, as it was when the snapshot was made.
  // A missing, unreadable or too large file reads as empty: every read gives def.
  class Snapshot {
   public:
    explicit Snapshot(const IniFile& file);

    State Status() const { return state_; }
    std::uintmax_t Size() const { return size_; }
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view def) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t def) const;
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;

   private:
    std::string text_;
    State state_ = State::kMissing;
    std::uintmax_t size_ = 0;
  };

  // The advisory lock on the file's folder, held from construction to destruction.
  // Every write takes it for its read and replace; take it around a read that
  // decides what to write. Nested locks on one folder within a process cost nothing.
  // Where the folder cannot be locked (no read permission, a file system without
  // locks) the lock is skipped; a lock held elsewhere for more than ten seconds
  // throws StoreError ("Unable to write to <file>").
  class Lock {
   public:
    explicit Lock(const IniFile& file);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    std::string folder_;
  };

  // Several writes applied in order in memory and committed as one replacement of
  // the file; the result is what the same writes one by one would give.
  class Batch {
   public:
    explicit Batch(IniFile& file) : file_(file) {}

    Batch& WriteString(std::string_view section, std::string_view key, std::string_view value);
    Batch& WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    Batch& WriteBool(std::string_view section, std::string_view key, bool value);

    // Throws StoreError when the file cannot be written; then it stays as it was.
    void Commit();

   private:
    struct Entry {
      std::string section;
      std::string key;
      std::string value;
    };
    IniFile& file_;
    std::vector<Entry> entries_;
  };

 private:
  std::filesystem::path file_;
};

}  // namespace glintrow
