// How ini_fuzz reads its input, and how the seed maker writes one: a file text, then a list
// of writes. Strings are framed as by libFuzzer's FuzzedDataProvider: a backslash is doubled,
// and a backslash followed by any other byte ends the string (so do a length cap and the end
// of the input). Each write is an op byte, then its section, key and value strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace glintrow::fuzz {

struct IniWrite {
  enum class Kind { kString, kInteger, kBool };
  Kind kind = Kind::kString;
  bool onDisk = false;   // through IniFile on a real file rather than the text functions
  bool batched = false;  // on disk: gathered into one IniFile::Batch with its neighbours
  std::string section;
  std::string key;
  std::string value;  // kString: the value; kInteger and kBool: its source bytes

  std::int32_t Integer() const {
    std::uint32_t n = 0;
    for (std::size_t i = 0; i < value.size() && i < 4; ++i) {
      n |= std::uint32_t(static_cast<unsigned char>(value[i])) << (8 * i);
    }
    return static_cast<std::int32_t>(n);
  }
  bool Bool() const { return !value.empty() && (static_cast<unsigned char>(value[0]) & 1); }
};

struct IniInput {
  std::string text;
  std::vector<IniWrite> writes;
};

inline constexpr std::size_t kMaxIniText = 1 << 20;
inline constexpr std::size_t kMaxIniName = 64;
// Values may run a little past the read limit: a write cuts them to what reads back.
inline constexpr std::size_t kMaxIniValue = 2100;
inline constexpr std::size_t kMaxIniWrites = 200;

class InputReader {
 public:
  InputReader(const std::uint8_t* data, std::size_t size)
      : data_(reinterpret_cast<const char*>(data)), size_(size) {}
  bool Empty() const { return pos_ >= size_; }
  std::uint8_t Byte() { return Empty() ? 0 : static_cast<std::uint8_t>(data_[pos_++]); }
  std::string String(std::size_t maxLength) {
    std::string s;
    while (pos_ < size_ && s.size() < maxLength) {
      char c = data_[pos_++];
      if (c == '\\' && pos_ < size_) {
        char next = data_[pos_++];
        if (next != '\\') break;
      }
      s.push_back(c);
    }
    return s;
  }

 private:
  const char* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

inline std::string Without(std::string s, std::string_view banned) {
  std::string out;
  for (char c : s) {
    if (banned.find(c) == std::string_view::npos) out.push_back(c);
  }
  return out;
}

inline IniInput DecodeIniInput(const std::uint8_t* data, std::size_t size) {
  using namespace std::string_view_literals;
  InputReader in(data, size);
  IniInput input;
  input.text = in.String(kMaxIniText);
  while (!in.Empty() && input.writes.size() < kMaxIniWrites) {
    IniWrite w;
    const std::uint8_t op = in.Byte();
    w.kind = (op & 3) == 1 ? IniWrite::Kind::kInteger
             : (op & 3) == 2 ? IniWrite::Kind::kBool
                             : IniWrite::Kind::kString;
    // About one write in eight goes through the file: syncing every write is slow.
    w.onDisk = (op & 0x1c) == 0x1c;
    w.batched = (op & 0x20) != 0;
    w.section = Without(in.String(kMaxIniName), "=[]\r\n"sv);
    w.key = Without(in.String(kMaxIniName), "=[]\r\n"sv);
    w.value = Without(in.String(kMaxIniValue), "\r\n"sv);
    input.writes.push_back(std::move(w));
  }
  return input;
}

// ---- Writing seeds ----------------------------------------------------------------------

inline void AppendFramed(std::string& out, std::string_view s) {
  for (char c : s) {
    out.push_back(c);
    if (c == '\\') out.push_back('\\');
  }
  out += "\\;";
}

inline std::string EncodeIniInput(const IniInput& input) {
  std::string out;
  AppendFramed(out, input.text);
  for (const IniWrite& w : input.writes) {
    std::uint8_t op = w.kind == IniWrite::Kind::kInteger ? 1
                      : w.kind == IniWrite::Kind::kBool  ? 2
                                                         : 0;
    if (w.onDisk) op |= 0x1c;
    if (w.batched) op |= 0x20;
    out.push_back(static_cast<char>(op));
    AppendFramed(out, w.section);
    AppendFramed(out, w.key);
    AppendFramed(out, w.value);
  }
  return out;
}

}  // namespace glintrow::fuzz
