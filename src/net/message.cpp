/*
 * Turns typed messages into bytes and back. A message is a type byte followed by its fields in a
 * fixed order, with a length or count ahead of each part that varies in size. Encode appends
 * through Writer; Decode pulls through Reader, which remembers a failed read until Done settles
 * the result. The two layouts mirror each other, so a field changed in one must change in the
 * other.
 */
#include "message.h"

#include <algorithm>
#include <type_traits>

namespace glintrow::net {

namespace {

// The first byte on the wire: Encode writes it and Decode switches on it, so renumbering breaks
// play with a copy that has the old numbers.
enum Type : std::uint8_t {
  tHello = 1,
  tStart = 2,
  tInput = 3,
  tStateHash = 4,
  tPause = 5,
  tStop = 6,
  tQuit = 7,
  tPing = 8,
  tPong = 9,
  tStateDump = 10,
};

constexpr std::uint8_t Magic[4] = {'G', 'L', 'N', 'T'};

class Writer {
 public:
  void U8(std::uint8_t v) { bytes.push_back(v); }
  void U16(std::uint16_t v) { Le(v, 2); }
  void U32(std::uint32_t v) { Le(v, 4); }
  void U64(std::uint64_t v) { Le(v, 8); }
  // The length travels in one byte, so s must not exceed 255 characters; Encode cuts names and
  // versions well below that first.
  void Text8(const std::string& s) {
    U8(static_cast<std::uint8_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
  }
  std::vector<std::uint8_t> bytes;

 private:
  // Lowest byte first whatever the machine's own order: U16(0x0102) appends 02, then 01.
  void Le(std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
};

// Reads fields off the front of a buffer; any read past its end fails the reader.
class Reader {
 public:
  // Borrows the buffer without copying it, so data must outlive the reader.
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), left_(size) {}
  bool ok() const { return ok_; }
  bool AtEnd() const { return ok_ && left_ == 0; }
  std::uint8_t U8() { return static_cast<std::uint8_t>(Le(1)); }
  std::uint16_t U16() { return static_cast<std::uint16_t>(Le(2)); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Le(4)); }
  std::uint64_t U64() { return Le(8); }
  // A string whose length the sender states; the length is checked against max
  // and against what is left before anything is copied.
  std::string Text(std::size_t length, std::size_t max) {
    if (!ok_ || length > max || length > left_) {
      ok_ = false;
      return {};
    }
    std::string s(reinterpret_cast<const char*>(data_), length);
    data_ += length;
    left_ -= length;
    return s;
  }

 private:
  // A failure sticks: this read and all later ones give 0 and consume nothing. Decode can
  // therefore read several fields in a row and ask ok() afterwards.
  std::uint64_t Le(int n) {
    if (!ok_ || left_ < static_cast<std::size_t>(n)) {
      ok_ = false;
      return 0;
    }
    std::uint64_t v = 0;
    // Each byte is widened before the shift, since U64 shifts by up to 56 bits, more than an int
    // holds.
    for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(data_[i]) << (8 * i);
    data_ += n;
    left_ -= static_cast<std::size_t>(n);
    return v;
  }
  const std::uint8_t* data_;
  std::size_t left_;
  bool ok_ = true;
};

bool Printable(char c) { return c >= 0x20 && c <= 0x7e; }

Decoded Fail(const char* why) { return Decoded{std::nullopt, why}; }

// The last step of each layout. Shortness is tested first because AtEnd is also false for a failed
// reader; bytes left over refuse the message too.
Decoded Done(Reader& r, Message message) {
  if (!r.ok()) return Fail("message too short");
  if (!r.AtEnd()) return Fail("message too long");
  return Decoded{std::move(message), {}};
}

}  // namespace

bool ValidName(const std::string& name) {
  if (name.empty() || name.size() > MaxNameLength) return false;
  for (char c : name)
    if (!Printable(c)) return false;
  return true;
}

// Stricter than a name: "2.0-rc+1" passes, while a blank or an underscore does not.
bool ValidVersion(const std::string& version) {
  if (version.empty() || version.size() > MaxVersionLength) return false;
  for (char c : version) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    c == '.' || c == '-' || c == '+';
    if (!ok) return false;
  }
  return true;
}

// Unlike a name or version, an empty text passes.
bool ValidDumpText(const std::string& text) {
  if (text.size() > MaxDumpLength) return false;
  for (char c : text)
    if (!Printable(c) && c != '\n') return false;
  return true;
}

// The result passes ValidName. Blanks are trimmed after the cut, so a name of blanks alone ends up
// empty and becomes "Player".
std::string SendableName(const std::string& name) {
  std::string out;
  for (unsigned char c : name) {
    if (out.size() >= MaxNameLength) break;
    // A UTF-8 sequence becomes one '?', not one per byte.
    if (c >= 0x80 && c < 0xc0) continue;
    // "é" arrives as C3 A9: C3 turns into '?' here and A9 was skipped above.
    out += Printable(static_cast<char>(c)) ? static_cast<char>(c) : '?';
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  while (!out.empty() && out.front() == ' ') out.erase(out.begin());
  return out.empty() ? "Player" : out;
}

// Oversized texts and lists are cut to their limits, but number fields go out unchecked: a Start
// with difficulty 40 is encoded here and refused by Decode.
std::vector<std::uint8_t> Encode(const Message& message) {
  Writer w;
  std::visit(
      [&w](const auto& m) {
        using T = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<T, Hello>) {
          w.U8(tHello);
          for (std::uint8_t b : Magic) w.U8(b);
          w.U16(m.protocol);
          w.Text8(m.version.substr(0, MaxVersionLength));
          w.Text8(m.name.substr(0, MaxNameLength));
        } else if constexpr (std::is_same_v<T, Start>) {
          w.U8(tStart);
          w.U64(m.seed);
          w.U8(m.difficulty);
          w.U8(m.startLevel);
          w.U8(m.inputDelay);
        } else if constexpr (std::is_same_v<T, Input>) {
          w.U8(tInput);
          w.U32(m.ack);
          w.U32(m.now);
          w.U32(m.first);
          // The earliest ticks are kept: 70 ticks from first = 100 go out as 100 to 163.
          const std::size_t count = std::min<std::size_t>(m.ticks.size(), MaxTicksPerInput);
          w.U8(static_cast<std::uint8_t>(count));
          for (std::size_t t = 0; t < count; ++t) {
            const std::vector<Action>& actions = m.ticks[t];
            const std::size_t n = std::min<std::size_t>(actions.size(), MaxKeysPerTick);
            w.U8(static_cast<std::uint8_t>(n));
            for (std::size_t i = 0; i < n; ++i) w.U8(static_cast<std::uint8_t>(actions[i]));
          }
        } else if constexpr (std::is_same_v<T, StateHash>) {
          w.U8(tStateHash);
          w.U32(m.tick);
          w.U64(m.hash);
        } else if constexpr (std::is_same_v<T, Pause>) {
          w.U8(tPause);
          w.U8(m.paused ? 1 : 0);
        } else if constexpr (std::is_same_v<T, Stop>) {
          w.U8(tStop);
        } else if constexpr (std::is_same_v<T, Quit>) {
          w.U8(tQuit);
        } else if constexpr (std::is_same_v<T, Ping>) {
          w.U8(tPing);
          w.U32(m.stamp);
        } else if constexpr (std::is_same_v<T, Pong>) {
          w.U8(tPong);
          w.U32(m.stamp);
        } else if constexpr (std::is_same_v<T, StateDump>) {
          w.U8(tStateDump);
          w.U32(m.tick);
          // Type, tick and length take 7 bytes, so the longest text, 16376, makes 16383 and stays
          // within MaxMessageSize. Its length needs two bytes, which rules out Text8.
          const std::string text = m.text.substr(0, MaxDumpLength);
          w.U16(static_cast<std::uint16_t>(text.size()));
          w.bytes.insert(w.bytes.end(), text.begin(), text.end());
        }
      },
      message);
  // bytes is a member, not a local, so without the move it would be copied.
  return std::move(w.bytes);
}

// Range checks ask r.ok() first, so a Start that stops after its seed is reported as too short,
// not as having difficulty 0.
Decoded Decode(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return Fail("empty message");
  if (size > MaxMessageSize) return Fail("message too large");
  Reader r(data, size);
  switch (r.U8()) {
    case tHello: {
      for (std::uint8_t b : Magic)
        if (r.U8() != b) return Fail("not a Glintrow greeting");
      Hello m;
      // The protocol number is passed on unjudged, so the session can name both versions when they
      // differ.
      m.protocol = r.U16();
      const std::uint8_t versionLength = r.U8();
      m.version = r.Text(versionLength, MaxVersionLength);
      const std::uint8_t nameLength = r.U8();
      m.name = r.Text(nameLength, MaxNameLength);
      if (r.ok() && !ValidVersion(m.version)) return Fail("bad version text");
      if (r.ok() && !ValidName(m.name)) return Fail("bad player name");
      return Done(r, m);
    }
    case tStart: {
      Start m;
      m.seed = r.U64();
      m.difficulty = r.U8();
      m.startLevel = r.U8();
      m.inputDelay = r.U8();
      if (r.ok() && m.difficulty != 10 && m.difficulty != 30 && m.difficulty != 50)
        return Fail("bad difficulty");
      if (r.ok() && m.startLevel > 9) return Fail("bad start level");
      if (r.ok() && (m.inputDelay < MinInputDelay || m.inputDelay > MaxInputDelay))
        return Fail("bad input delay");
      return Done(r, m);
    }
    case tInput: {
      Input m;
      m.ack = r.U32();
      m.now = r.U32();
      m.first = r.U32();
      const std::uint8_t count = r.U8();
      if (r.ok() && count > MaxTicksPerInput) return Fail("too many ticks of keys");
      // Keeps first + count within 32 bits: with count 2, first may be 0xfffffffd at most. The
      // subtraction cannot wrap, as the sum might.
      if (r.ok() && m.first > 0xffffffffu - count) return Fail("keys for an unexpected tick");
      m.ticks.reserve(r.ok() ? count : 0);
      for (int t = 0; t < count && r.ok(); ++t) {
        const std::uint8_t n = r.U8();
        if (r.ok() && n > MaxKeysPerTick) return Fail("too many keys in one tick");
        std::vector<Action> actions;
        for (int i = 0; i < n && r.ok(); ++i) {
          const std::uint8_t action = r.U8();
          if (r.ok() && action >= ActionCount) return Fail("bad key code");
          // A read that just failed adds a 0 here, but both loops then stop and Done refuses the
          // whole message.
          actions.push_back(static_cast<Action>(action));
        }
        m.ticks.push_back(std::move(actions));
      }
      return Done(r, m);
    }
    case tStateHash: {
      StateHash m;
      m.tick = r.U32();
      m.hash = r.U64();
      return Done(r, m);
    }
    case tPause: {
      const std::uint8_t v = r.U8();
      // Only 0 and 1 are accepted, the two values Encode writes.
      if (r.ok() && v > 1) return Fail("bad pause flag");
      return Done(r, Pause{v == 1});
    }
    // A bare type byte is the whole message; Done refuses anything after it.
    case tStop: return Done(r, Stop{});
    case tQuit: return Done(r, Quit{});
    case tPing: {
      Ping m;
      m.stamp = r.U32();
      return Done(r, m);
    }
    case tPong: {
      Pong m;
      m.stamp = r.U32();
      return Done(r, m);
    }
    case tStateDump: {
      StateDump m;
      m.tick = r.U32();
      const std::uint16_t length = r.U16();
      m.text = r.Text(length, MaxDumpLength);
      if (r.ok() && !ValidDumpText(m.text)) return Fail("bad state text");
      return Done(r, m);
    }
    default:
      return Fail("unknown message type");
  }
}

}  // namespace glintrow::net
