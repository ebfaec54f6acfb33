/*
 * Packs a Replay into one string of bytes and unpacks it again. EncodeReplay writes the fields
 * through Writer in a fixed order, and FrameReplayBody puts the magic, version, length and
 * checksum in front. DecodeReplay checks that frame before it reads the body through Reader, and
 * throws ReplayError at the first thing out of place. The body carries no field names or tags, so
 * the encoder and decoder must take the same fields in the same order and change together.
 */
#include "replay/replay_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "engine/random.h"

namespace glintrow::replay {

namespace {

constexpr std::array<unsigned char, 8> Magic = {0x89, 'G', 'R', 'P', 0x0d, 0x0a, 0x1a, 0x0a};
// 8 + 1 + 4 + 4 = 17 bytes; the body starts right behind them.
constexpr std::size_t HeaderBytes = Magic.size() + 1 + 4 + 4;  // magic, version, length, checksum
// Counts bytes, not characters. Writer cuts longer texts to it and Reader refuses them, so a lower
// limit would turn away files already written.
constexpr std::size_t MaxNameBytes = 1024;
// A run of zeros takes only a few bytes whatever its length, so the bytes left cannot bound this
// count; this limit does, before any memory is reserved.
constexpr std::size_t MaxStateNumbers = 1u << 16;

// The common CRC-32 in its reflected, table-driven form. The table is built once, on the first
// call. It finds accidental damage; a body changed on purpose can carry a matching checksum, so
// the decoder still checks each value.
std::uint32_t Crc32(std::string_view bytes) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xffffffffu;
  for (unsigned char b : bytes) c = table[(c ^ b) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

// The inverse of Mix64: a network game's garbage seeds then give away the seed they
// are drawn from.
constexpr std::uint64_t InverseOdd(std::uint64_t m) {
  // For odd m, m * m is 1 modulo 8, so m is its own inverse in the lowest 3 bits. Each round
  // doubles the correct bits: 3, 6, 12, 24, 48, 96, which covers all 64. An even m has no inverse.
  std::uint64_t x = m;
  for (int i = 0; i < 6; ++i) x *= 2 - m * x;
  return x;
}
std::uint64_t Unmix64(std::uint64_t x) {
  // Undoes a step x ^= x >> 31. The shift is applied again at its multiples until they pass 64
  // bits: 31 and 62 count, 93 would be nothing. The steps below do the same for 27 and 30, last
  // mixing step first, so the order matters.
  x ^= (x >> 31) ^ (x >> 62);
  x *= InverseOdd(0x94d049bb133111ebULL);
  x ^= (x >> 27) ^ (x >> 54);
  x *= InverseOdd(0xbf58476d1ce4e5b9ULL);
  x ^= (x >> 30) ^ (x >> 60);
  return x - 0x9e3779b97f4a7c15ULL;
}

// Folds the sign into the lowest bit so small negative numbers stay short in Var: 0, -1, 1, -2
// become 0, 1, 2, 3. Only 0 gives 0, which the coding of the initial state relies on.
std::uint64_t Zigzag(std::int64_t v) {
  return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
// The lowest bit picks the mask: 5 gives 2 ^ -1 = -3, and 6 gives 3 ^ 0 = 3.
std::int64_t Unzigzag(std::uint64_t v) {
  return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

class Writer {
 public:
  void Byte(std::uint8_t b) { out_.push_back(static_cast<char>(b)); }
  // Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xac
  // 0x02. A full 64-bit value takes ten bytes.
  void Var(std::uint64_t v) {
    while (v >= 0x80) {
      Byte(static_cast<std::uint8_t>(v | 0x80));
      v >>= 7;
    }
    Byte(static_cast<std::uint8_t>(v));
  }
  void Signed(std::int64_t v) { Var(Zigzag(v)); }
  // Lowest byte first whatever the machine's own order, so files move between machines.
  void Fixed(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) Byte(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  // A text over the limit comes back shortened, so such a replay does not compare equal after a
  // round trip.
  void Text(const std::string& s) {
    const std::size_t n = std::min(s.size(), MaxNameBytes);
    Var(n);
    out_.append(s, 0, n);
  }
  std::string& Bytes() { return out_; }

 private:
  std::string out_;
};

// Every read checks its bounds; anything out of place is a damaged file (its
// checksum held, so it was made that way).
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  std::uint8_t Byte() {
    if (pos_ >= in_.size()) Damaged();
    return static_cast<std::uint8_t>(in_[pos_++]);
  }
  std::uint64_t Var() {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const std::uint8_t b = Byte();
      // The tenth byte has room for bit 63 alone. Anything above 1 would overflow the value or ask
      // for an eleventh byte.
      if (shift == 63 && b > 1) Damaged();
      v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
    Damaged();
  }
  std::int64_t Signed() { return Unzigzag(Var()); }
  // A number in [lo, hi].
  std::int64_t In(std::int64_t lo, std::int64_t hi) {
    const std::int64_t v = Signed();
    if (v < lo || v > hi) Damaged();
    return v;
  }
  std::int32_t Int32() {
    return static_cast<std::int32_t>(In(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  }
  // A count of items each at least `each` bytes long: never more than the bytes left.
  std::size_t Count(std::size_t each, std::size_t most = std::numeric_limits<std::size_t>::max()) {
    const std::uint64_t n = Var();
    // Dividing the bytes left avoids the overflow that n * each could have. Callers may then
    // reserve n items, since the count is held to the size of the input; each must not be 0.
    if (n > most || n > Left() / each) Damaged();
    return static_cast<std::size_t>(n);
  }
  std::uint64_t Fixed(int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(Byte()) << (8 * i);
    return v;
  }
  bool Flag() {
    const std::uint8_t b = Byte();
    if (b > 1) Damaged();
    return b == 1;
  }
  std::string Text() {
    // Count has made sure that n bytes are left, so the copy and the step forward stay inside the
    // input.
    const std::size_t n = Count(1, MaxNameBytes);
    std::string s(in_.substr(pos_, n));
    pos_ += n;
    return s;
  }
  std::size_t Left() const { return in_.size() - pos_; }
  [[noreturn]] static void Damaged() { throw ReplayError(ReadProblem::Damaged); }

 private:
  std::string_view in_;
  std::size_t pos_ = 0;
};

// Event codes: an action is player * 4 + action (0..7); then the others.
constexpr int PauseOnCode = 8, PauseOffCode = 9, EndCode = 10, EventCodes = 11;
// The usual event is one byte, code + 11 * ((pump - 1) + 4 * ticks since the last
// event), for pumps 1 to 4 (a network game's actions come in pump 1, a key between
// two redraws in 2 or 3) and up to 4 ticks; the bytes above are escapes.
constexpr int ShortPumps = 4, ShortTicks = 5;
// 11 * 4 * 5 = 220: bytes 0 to 219 are short events, 220 to 230 escapes, and the decoder refuses
// 231 and up.
constexpr int EscapeByte = EventCodes * ShortPumps * ShortTicks;
static_assert(EscapeByte + EventCodes <= 256);

// Player 1 with action 2 gives 1 * 4 + 2 = 6. The actions fill codes 0 to 7 exactly, so a fifth
// action would run into PauseOnCode, and the codes would have to move.
int EventCode(const Event& e) {
  switch (e.kind) {
    case EventKind::Action: return e.player * PairActionCount + static_cast<int>(e.action);
    case EventKind::PauseOn: return PauseOnCode;
    case EventKind::PauseOff: return PauseOffCode;
    case EventKind::End: return EndCode;
  }
  return EndCode;
}

// Seeds: a network game's are one seed's sequence and take no room; a local game's
// are times of day, kept as differences.
enum SeedForm : std::uint8_t { SeedDeltas = 0, SeedShared = 1 };

void WriteSeeds(Writer& w, const std::vector<std::uint64_t>& seeds) {
  // The count and the form byte are written for an empty list too, because ReadSeeds reads both
  // before it looks at the count.
  w.Var(seeds.size());
  if (!seeds.empty()) {
    // Works out the base the first seed would have come from if the list were a shared sequence.
    // This is only a candidate: the loop below draws each seed again from it, and one difference
    // sends the whole list to the delta form.
    const std::uint64_t base = Unmix64(seeds[0]) ^ Mix64(1);
    bool shared = true;
    for (std::size_t i = 0; i < seeds.size() && shared; ++i) shared = seeds[i] == SharedGarbageSeed(base, i + 1);
    // A single seed shows no sequence, so it goes the plain way.
    if (shared && seeds.size() > 1) {
      w.Byte(SeedShared);
      w.Var(base);
      return;
    }
  }
  w.Byte(SeedDeltas);
  std::uint64_t last = 0;
  for (std::uint64_t seed : seeds) {
    // The difference wraps modulo 2^64 and is then taken as signed, so a seed lower than the last
    // also stays short. ReadSeeds adds with the same wrap and gets the exact value back.
    w.Signed(static_cast<std::int64_t>(seed - last));
    last = seed;
  }
}

std::vector<std::uint64_t> ReadSeeds(Reader& r) {
  const std::uint64_t n = r.Var();
  const std::uint8_t form = r.Byte();
  std::vector<std::uint64_t> seeds;
  if (form == SeedShared) {
    // Each seed costs nothing in the file: the count alone is bounded by what a game
    // can draw (one a tick at most, and no file holds a game of a billion ticks).
    if (n > (1u << 24)) Reader::Damaged();
    const std::uint64_t base = r.Var();
    seeds.reserve(n);
    for (std::uint64_t i = 1; i <= n; ++i) seeds.push_back(SharedGarbageSeed(base, i));
  } else if (form == SeedDeltas) {
    // Each difference takes at least one byte, so a larger count cannot be true.
    if (n > r.Left()) Reader::Damaged();
    seeds.reserve(n);
    std::uint64_t last = 0;
    for (std::uint64_t i = 0; i < n; ++i) {
      last += static_cast<std::uint64_t>(r.Signed());
      seeds.push_back(last);
    }
  } else {
    Reader::Damaged();
  }
  return seeds;
}

// One byte tells whether a hash follows, so a missing hash is kept apart from a hash that happens
// to be 0.
void WriteOptionalHash(Writer& w, const std::optional<std::uint64_t>& hash) {
  w.Byte(hash ? 1 : 0);
  if (hash) w.Fixed(*hash, 8);
}
std::optional<std::uint64_t> ReadOptionalHash(Reader& r) {
  if (!r.Flag()) return std::nullopt;
  return r.Fixed(8);
}

}  // namespace

std::string ProblemText(ReadProblem problem) {
  switch (problem) {
    case ReadProblem::NotAReplay: return "It is not a Glintrow replay.";
    case ReadProblem::CutShort: return "The replay is cut short: the end of the file is missing.";
    case ReadProblem::Damaged: return "The replay is damaged.";
    case ReadProblem::Newer: return "The replay was made by a newer version of Glintrow.";
    case ReadProblem::OtherVersion: return "The replay was made by another version of Glintrow and cannot be played by this one.";
    case ReadProblem::Missing: return "The file does not exist.";
    case ReadProblem::NotAFile: return "It is not a file.";
    case ReadProblem::TooLarge: return "The file is too large to be a replay.";
    case ReadProblem::Unreadable: return "The file cannot be read.";
  }
  return "The replay cannot be read.";
}

// Checks none of the ranges that DecodeReplay insists on, so the replay has to keep them already.
// Events must be in the order of their points, because the ticks between them are written as
// unsigned differences.
std::string EncodeReplay(const Replay& replay) {
  Writer w;
  w.Text(replay.programVersion);
  w.Signed(replay.startedUnixSeconds);
  w.Signed(replay.setup.GameMode);
  w.Signed(replay.setup.Difficulty);
  w.Signed(replay.setup.StartLevel);
  w.Byte(replay.network ? 1 : 0);
  // The side and the names are left out of a local game; they come back as 0 and empty.
  if (replay.network) {
    w.Byte(replay.localSide);
    w.Text(replay.names[0]);
    w.Text(replay.names[1]);
  }

  // The state before the game: mostly zeros and stale cells, zeros run-length coded.
  w.Var(replay.initialState.size());
  // The numbers 0 0 0 5 are written as 0, 3, 10: a zero token, the length of the run, then 5 in
  // zigzag form.
  for (std::size_t i = 0; i < replay.initialState.size();) {
    if (replay.initialState[i] == 0) {
      std::size_t run = 0;
      while (i < replay.initialState.size() && replay.initialState[i] == 0) ++run, ++i;
      w.Var(0);
      w.Var(run);
    } else {
      w.Var(Zigzag(replay.initialState[i++]));
    }
  }

  WriteSeeds(w, replay.garbageSeeds);

  // Events: most take one byte (see EventByte); the rest an escape byte, the pump and
  // the ticks since the last event.
  w.Var(replay.events.size());
  std::int64_t lastTick = 0;
  for (const Event& e : replay.events) {
    const int code = EventCode(e);
    const std::int64_t ticks = e.at.tick - lastTick;
    lastTick = e.at.tick;
    if (e.at.pump >= 1 && e.at.pump <= ShortPumps && ticks < ShortTicks) {
      // Code 6 in pump 2, three ticks after the last event, gives 6 + 11 * (1 + 4 * 3) = 149.
      w.Byte(static_cast<std::uint8_t>(code + EventCodes * ((e.at.pump - 1) + ShortPumps * ticks)));
    } else {
      // Pump 0, pumps above 4 and gaps of five ticks or more come here.
      w.Byte(static_cast<std::uint8_t>(EscapeByte + code));
      w.Var(static_cast<std::uint64_t>(e.at.pump));
      w.Var(static_cast<std::uint64_t>(ticks));
    }
  }

  w.Byte(replay.lowestTopScore ? 1 : 0);
  if (replay.lowestTopScore) w.Signed(*replay.lowestTopScore);
  w.Byte(replay.topTen ? 1 : 0);
  if (replay.topTen) {
    w.Text(replay.topTen->name);
    w.Signed(replay.topTen->level);
    w.Signed(replay.topTen->score);
  }

  WriteOptionalHash(w, replay.firstTickHash);
  w.Var(replay.tickHashes.size());
  for (std::uint32_t h : replay.tickHashes) w.Fixed(h, 4);
  WriteOptionalHash(w, replay.decidedHash);
  WriteOptionalHash(w, replay.finalHash);

  w.Byte(static_cast<std::uint8_t>(replay.ending));
  w.Var(static_cast<std::uint64_t>(replay.ticks));
  w.Var(replay.durationMs);
  w.Byte(static_cast<std::uint8_t>((replay.lost[0] ? 1 : 0) | (replay.lost[1] ? 2 : 0)));
  for (int p = 0; p < 2; ++p) {
    w.Signed(replay.scores[p]);
    w.Signed(replay.levels[p]);
  }

  return FrameReplayBody(w.Bytes());
}

// Length and checksum cover the body alone, not the version byte in front of them.
std::string FrameReplayBody(std::string_view body, int version) {
  std::string file(Magic.begin(), Magic.end());
  Writer head;
  head.Byte(static_cast<std::uint8_t>(version));
  head.Fixed(body.size(), 4);
  head.Fixed(Crc32(body), 4);
  file += head.Bytes();
  file += body;
  return file;
}

Replay DecodeReplay(std::string_view bytes) {
  // The magic first: a file that is not a replay is not called damaged.
  const std::size_t magicSeen = std::min(bytes.size(), Magic.size());
  // Compares only as many bytes as there are: a file that ends within a correct magic passes here
  // and is reported below as cut short.
  if (bytes.empty() || std::memcmp(bytes.data(), Magic.data(), magicSeen) != 0)
    throw ReplayError(ReadProblem::NotAReplay);
  if (bytes.size() < HeaderBytes) throw ReplayError(ReadProblem::CutShort);
  Reader head(bytes.substr(Magic.size(), HeaderBytes - Magic.size()));
  const int version = head.Byte();
  // Comes before the length and checksum are looked at, so a file of a later format is reported as
  // newer and not as damaged.
  if (version > FormatVersion) throw ReplayError(ReadProblem::Newer);
  if (version < 1) throw ReplayError(ReadProblem::Damaged);
  const std::uint64_t length = head.Fixed(4);
  const std::uint32_t crc = static_cast<std::uint32_t>(head.Fixed(4));
  const std::string_view body = bytes.substr(HeaderBytes);
  // Too few bytes mean a missing end; too many, or a wrong checksum, mean damage.
  if (body.size() < length) throw ReplayError(ReadProblem::CutShort);
  if (body.size() > length || Crc32(body) != crc) throw ReplayError(ReadProblem::Damaged);

  Reader r(body);
  Replay replay;
  replay.programVersion = r.Text();
  replay.startedUnixSeconds = r.Signed();
  replay.setup.GameMode = static_cast<std::int32_t>(r.In(gmSinglePlayer, gmTwoPlayer));
  replay.setup.Difficulty = static_cast<std::int32_t>(r.In(DifficultyEasy, DifficultyHard));
  // The range check alone would let through a number lying between two difficulties.
  if (replay.setup.Difficulty != DifficultyEasy && replay.setup.Difficulty != DifficultyNormal &&
      replay.setup.Difficulty != DifficultyHard)
    Reader::Damaged();
  replay.setup.StartLevel = static_cast<std::int32_t>(r.In(0, static_cast<std::int64_t>(QuotaTable.size()) - 1));
  replay.network = r.Flag();
  if (replay.network) {
    replay.localSide = static_cast<std::uint8_t>(r.Byte());
    if (replay.localSide > 1) Reader::Damaged();
    replay.names[0] = r.Text();
    replay.names[1] = r.Text();
  }

  // Whether the count fits this build's state is not decided here; RestoreStateNumbers compares it
  // later.
  const std::size_t numbers = static_cast<std::size_t>(r.Var());
  if (numbers > MaxStateNumbers) Reader::Damaged();
  replay.initialState.reserve(numbers);
  while (replay.initialState.size() < numbers) {
    const std::uint64_t token = r.Var();
    if (token == 0) {
      const std::uint64_t run = r.Var();
      // An empty run would add nothing, and a longer one would overshoot the count. The
      // subtraction cannot wrap, as the loop runs only while numbers are still due.
      if (run == 0 || run > numbers - replay.initialState.size()) Reader::Damaged();
      replay.initialState.insert(replay.initialState.end(), run, 0);
    } else {
      replay.initialState.push_back(Unzigzag(token));
    }
  }

  replay.garbageSeeds = ReadSeeds(r);

  const std::size_t events = r.Count(1);
  replay.events.reserve(events);
  Point last;
  for (std::size_t i = 0; i < events; ++i) {
    const std::uint8_t b = r.Byte();
    int code = 0;
    std::uint64_t pump = 0, ticks = 0;
    if (b < EscapeByte) {
      // Takes the short form apart: 149 % 11 = 6 is the code, 149 / 11 = 13, then 1 + 13 % 4 =
      // pump 2 and 13 / 4 = 3 ticks.
      code = b % EventCodes;
      pump = 1 + (b / EventCodes) % ShortPumps;
      ticks = b / EventCodes / ShortPumps;
    } else if (b < EscapeByte + EventCodes) {
      code = b - EscapeByte;
      pump = r.Var();
      ticks = r.Var();
      if (pump > (1ull << 40) || ticks > (1ull << 40)) Reader::Damaged();
    } else {
      Reader::Damaged();
    }
    Event e;
    e.at = {last.tick + static_cast<std::int64_t>(ticks), static_cast<std::int64_t>(pump)};
    // Points never go back: the player relies on it.
    if (e.at < last) Reader::Damaged();
    last = e.at;
    if (code < 2 * PairActionCount) {
      e.kind = EventKind::Action;
      e.player = static_cast<std::uint8_t>(code / PairActionCount);
      e.action = static_cast<PairAction>(code % PairActionCount);
    } else {
      e.kind = code == PauseOnCode ? EventKind::PauseOn : code == PauseOffCode ? EventKind::PauseOff : EventKind::End;
    }
    replay.events.push_back(e);
  }

  if (r.Flag()) replay.lowestTopScore = r.Int32();
  if (r.Flag()) {
    TopTenEntry entry;
    entry.name = r.Text();
    entry.level = r.Int32();
    entry.score = r.Int32();
    replay.topTen = entry;
  }

  replay.firstTickHash = ReadOptionalHash(r);
  const std::size_t hashes = r.Count(4);
  replay.tickHashes.reserve(hashes);
  for (std::size_t i = 0; i < hashes; ++i) replay.tickHashes.push_back(static_cast<std::uint32_t>(r.Fixed(4)));
  replay.decidedHash = ReadOptionalHash(r);
  replay.finalHash = ReadOptionalHash(r);

  const std::uint8_t ending = r.Byte();
  if (ending > static_cast<std::uint8_t>(Ending::Stopped)) Reader::Damaged();
  replay.ending = static_cast<Ending>(ending);
  const std::uint64_t ticks = r.Var();
  if (ticks > (1ull << 40)) Reader::Damaged();
  replay.ticks = static_cast<std::int64_t>(ticks);
  const std::uint64_t duration = r.Var();
  if (duration > std::numeric_limits<std::uint32_t>::max()) Reader::Damaged();
  replay.durationMs = static_cast<std::uint32_t>(duration);
  const std::uint8_t lost = r.Byte();
  if (lost > 3) Reader::Damaged();
  replay.lost = {(lost & 1) != 0, (lost & 2) != 0};
  for (int p = 0; p < 2; ++p) {
    replay.scores[p] = r.Int32();
    replay.levels[p] = r.Int32();
  }
  // The body must be used up exactly, so a field added at its end is refused by a reader that does
  // not know it.
  if (r.Left() != 0) Reader::Damaged();

  // What the game's own recording always holds together.
  if (!replay.events.empty() && replay.events.back().at.tick > replay.ticks) Reader::Damaged();
  // 150 ticks allow at most 150 / 60 = 2 hashes. Fewer are fine, since the recorder stops taking
  // them once a replay can no longer follow the game exactly.
  if (replay.tickHashes.size() > static_cast<std::uint64_t>(replay.ticks) / HashEvery) Reader::Damaged();
  return replay;
}

}  // namespace glintrow::replay
