// Writes the fuzz targets' seed corpora, made by our own code: settings texts with writes for
// ini_fuzz, bare settings files for startup_fuzz, small JPEGs and bitmaps of many kinds for
// picture_fuzz and jpeg_fuzz, tunes and sounds from our MIDI and WAV writers for midi_fuzz and
// wav_fuzz (scripts/fuzz adds the game's own tunes and sounds from their generators), one of
// each network message for net_fuzz.
//   make_seeds <folder>   fills <folder>/<target> for each target
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <jpeglib.h>
#include <string>
#include <vector>

#include "audio/midi_file.h"
#include "audio/wav_file.h"
#include "fuzz_support.h"
#include "ini_input.h"
#include "net/message.h"
#include "replay/recorder.h"
#include "replay/replay_file.h"

namespace glintrow::fuzz {
namespace {

namespace fs = std::filesystem;
using Kind = IniWrite::Kind;

// ---- Replays ----------------------------------------------------------------------------------

// A host that presses a few keys in its waits and pauses once.
class ReplayHost : public NullHost {
 public:
  // Runs with the same seed draw the same sequence from rng. Both GarbageSeed and the key presses
  // take from it, so one extra draw anywhere shifts every later one.
  explicit ReplayHost(std::uint64_t seed) : rng(seed) {}
  Game* game = nullptr;
  Random rng;
  std::uint64_t GarbageSeed() override { return rng.Next64(); }
  // Needs game to be set first, because the pointer is used without a null check. About one wait
  // in four ends in a key press, for player 0 or 1.
  void WaitMs(int ms) override {
    NullHost::WaitMs(ms);
    if (rng.Below(4) == 0) game->Act(rng.Below(2), static_cast<PairAction>(rng.Below(PairActionCount)));
    // Both bounds are exclusive, so a wait that leaves the clock at exactly 5000 or 5020 does not
    // press pause.
    if (ClockMs > 5000 && ClockMs < 5020) game->PauseKey();
  }
};

// Plays one short game per kind and returns its encoded replay under a name such as "replay-two".
// The recorder sits between the game and the host: the game is built on the recorder, and the
// recorder on the host.
std::vector<std::pair<std::string, std::string>> ReplaySeeds() {
  std::vector<std::pair<std::string, std::string>> out;
  const struct {
    const char* name;
    int mode;
    bool network;
  } kinds[] = {{"single", gmSinglePlayer, false}, {"two", gmTwoPlayer, false}, {"network", gmTwoPlayer, true}};
  for (const auto& kind : kinds) {
    // out grows by one entry per pass, so the three hosts get seeds 1, 2 and 3 and each kind plays
    // differently.
    ReplayHost host(out.size() + 1);
    replay::GameRecorder recorder(host);
    std::string bytes;
    // The replay reaches this function only through this callback, which fills bytes by reference.
    // If it never ran, bytes would stay empty and main's substr(17) would throw.
    recorder.OnFinished([&](const replay::Replay& r) { bytes = replay::EncodeReplay(r); });
    Game game(recorder, 5);
    recorder.Attach(game);
    // Must come before RunGame, since WaitMs goes through this pointer.
    host.game = &game;
    if (kind.network) recorder.SetNetworkPlayers(1, "Ann", "Bob");
    game.State().GameMode = kind.mode;
    game.RunGame(2);
    out.emplace_back(std::string("replay-") + kind.name, bytes);
  }
  return out;
}

// ---- Settings texts ---------------------------------------------------------------------------

IniWrite Write(Kind kind, std::string section, std::string key, std::string value,
               bool onDisk = false, bool batched = false) {
  IniWrite w;
  w.kind = kind;
  w.onDisk = onDisk;
  w.batched = batched;
  w.section = std::move(section);
  w.key = std::move(key);
  // For kInteger and kBool this holds source bytes, not digits: Integer() reads up to four bytes,
  // low byte first, and Bool() reads the lowest bit of the first byte.
  w.value = std::move(value);
  return w;
}

// Gives the bytes from which IniWrite::Integer() rebuilds n, lowest byte first. For example -9 is
// 0xFFFFFFF7 and becomes F7 FF FF FF. The cast to unsigned keeps the shifts free of sign
// extension.
std::string Int(std::int32_t n) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((std::uint32_t(n) >> (8 * i)) & 0xff));
  return bytes;
}

// Builds a complete settings file with nl as the line break, so the same content serves for LF and
// CRLF seeds. Levels fall from 10 to 1 and scores from 4600 to 1000 down the table.
std::string ScoreText(const char* nl) {
  std::string t = std::string("[Settings]") + nl + "Sound=1" + nl + "Music=0" + nl +
                  "Background0=DEFAULT1.JPG" + nl + "Background1=/home/me/Pictures/lake.jpeg" + nl;
  for (int n = 1; n <= 10; ++n) {
    t += "[Player" + std::to_string(n) + "]" + nl + "Name=Player number " + std::to_string(n) +
         nl + "Level=" + std::to_string(11 - n) + nl + "Score=" + std::to_string(5000 - n * 400) +
         nl;
  }
  return t;
}

// Each name becomes a file name in main, so names must be unique. The text is the starting file
// and the writes are applied to it in order.
std::vector<std::pair<std::string, IniInput>> IniSeeds() {
  using namespace std::string_literals;
  std::vector<std::pair<std::string, IniInput>> seeds;
  // The s suffix keeps "\0" as a string of one zero byte; without it the literal would convert to
  // an empty string.
  seeds.push_back({"first-start", {"", {Write(Kind::kBool, "Settings", "Sound", "\1"),
                                        Write(Kind::kBool, "Settings", "Music", "\0"s),
                                        Write(Kind::kString, "Settings", "Background0",
                                              "DEFAULT1.JPG", true),
                                        Write(Kind::kString, "Settings", "Background1",
                                              "DEFAULT2.JPG", true)}}});
  IniInput scores{ScoreText("\n"), {}};
  for (int n = 1; n <= 10; ++n) {
    const std::string section = "Player" + std::to_string(n);
    // All thirty writes are on disk and batched with no other write between them, so ini_fuzz
    // gathers them into a single Batch and compares the file once, after the commit.
    scores.writes.push_back(Write(Kind::kString, section, "Name", "Ann " + std::to_string(n),
                                  true, true));
    scores.writes.push_back(Write(Kind::kInteger, section, "Level", Int(n), true, true));
    // -9 is also the default that ini_fuzz's CheckGameReads uses for a missing score.
    scores.writes.push_back(Write(Kind::kInteger, section, "Score", Int(-9), true, true));
  }
  seeds.push_back({"top10-save", scores});
  // Starts with a UTF-8 byte order mark and repeats a section and a key in different case. The
  // write to " settings " and "\tsound " normalises to the pair settings, sound, so it must be
  // found under either spelling.
  seeds.push_back({"crlf-duplicates",
                   {"\xEF\xBB\xBF[settings]\r\nSOUND=0\r\nsound=1\r\n[Settings]\r\nMusic=1\r\n"
                    "; a comment\r\n[PLAYER1]\r\nName=Zed\r\n",
                    {Write(Kind::kBool, "Settings", "Music", "\0"s),
                     Write(Kind::kString, " settings ", "\tsound ", "2"),
                     Write(Kind::kString, "player1", "name", "Amy", true),
                     Write(Kind::kInteger, "Player1", "Level", Int(3))}}});
  // The s suffix is needed because the text has zero bytes, at which a plain literal would end. It
  // also has a section without its closing bracket, a CR inside a line, and writes with an empty
  // key or an empty section.
  seeds.push_back({"binary-bytes",
                   {"\0\xff\x01junk\n[S]\n\xfe\0=\n K=v\rw\n\x7f\x80=\x81\n[T\n=x\r"s,
                    {Write(Kind::kString, "S", "K", "a\0b\xff"s),
                     Write(Kind::kString, "T", "", "empty key"),
                     Write(Kind::kString, "", "K", "empty section", true),
                     Write(Kind::kString, "S", "\x80", "high byte")}}});
  // Covers lines of thousands of bytes, before the first section and as values. Two-byte
  // characters stand at the start of one value and at the end of another (2045 + 2 = 2047 bytes),
  // where a cut by byte count could split them.
  seeds.push_back({"long-lines",
                   {std::string(3000, '\x01') + "\n[S]\nK=" + std::string(5000, 'a') +
                        "\nL=\xC3\xA9" + std::string(2100, 'b') + "\n",
                    {Write(Kind::kString, "S", "K", std::string(kMaxIniValue, 'z')),
                     Write(Kind::kString, "S", "M", std::string(2045, 'y') + "\xC3\xA9", true),
                     Write(Kind::kString, "S", "L", "short")}}});
  // The first write replaces a last line that has no line break, and the second needs a section
  // the text does not have yet, so new lines must not run into "Music=".
  seeds.push_back({"no-final-newline",
                   {"[Settings]\nSound=1\nMusic=1", {Write(Kind::kBool, "Settings", "Music", "\0"s),
                                                     Write(Kind::kBool, "Other", "X", "\1")}}});
  // The text ends in a lone CR. ini_fuzz's Lines treats that CR as part of the break, so "Sound=1"
  // must still be found as a line once Extra has been added.
  seeds.push_back({"cr-at-end", {"[Settings]\r\nSound=1\r", {Write(Kind::kString, "Settings",
                                                                  "Extra", "v", true)}}});
  // INT32_MIN has a magnitude of 2147483648, one more than an int32 can hold. D is left unwritten
  // and so serves as a probe, and "\3" counts as true because its lowest bit is set. E and F are
  // neighbours on disk and share one batch.
  seeds.push_back({"integers", {"[N]\nA=$7FFFFFFF\nB=-0x80000000\nC= 12 \nD=1e3\n",
                                {Write(Kind::kInteger, "N", "A", Int(INT32_MIN)),
                                 Write(Kind::kInteger, "N", "B", Int(INT32_MAX), true),
                                 Write(Kind::kInteger, "N", "C", Int(-1)),
                                 Write(Kind::kInteger, "N", "E", Int(0), true, true),
                                 Write(Kind::kBool, "N", "F", "\3", true, true)}}});
  seeds.push_back({"text-only", {ScoreText("\r\n"), {}}});
  // Each "\\" here is a single backslash, which AppendFramed doubles. The value of two backslashes
  // is thus stored as four, followed by the terminator, and decodes to two again.
  seeds.push_back({"backslashes", {"[S\\]\nK\\=\\\\v\n", {Write(Kind::kString, "S\\", "K\\",
                                                                "\\\\")}}});
  return seeds;
}

// ---- Pictures ---------------------------------------------------------------------------------

// A small pattern with edges and gradients, so every decoder path has work.
void Pattern(int x, int y, int& r, int& g, int& b) {
  // Red climbs over 40 columns and then wraps: x = 40 gives 255 and x = 41 gives 261 % 256 = 5, a
  // sharp edge. Green does the same over 30 rows.
  r = (x * 255) / 40 % 256;
  g = (y * 255) / 30 % 256;
  // Blue is a checkerboard of 4 by 4 pixel squares.
  b = ((x / 4 + y / 4) % 2) ? 230 : 20;
}

// The defaults describe the plain baseline picture that MakeJpeg({}) makes, and the other seeds
// change only what they name. A restartRows of 0 leaves restart markers out.
struct JpegOptions {
  int width = 48;
  int height = 32;
  int components = 3;  // 1 grey, 3 RGB, 4 CMYK
  bool progressive = false;
  bool arithmetic = false;
  bool fullColour = false;  // 4:4:4 instead of 4:2:0
  int restartRows = 0;
  int quality = 75;
};

// Compresses the Pattern picture in memory and returns it as a string. libjpeg dictates the order:
// error manager, create, destination, picture description, defaults, changes to the defaults, and
// only then the scanlines.
std::string MakeJpeg(const JpegOptions& o) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);  // prints and exits: fine for a generator
  jpeg_create_compress(&cinfo);
  // A null buffer and zero size make jpeg_mem_dest allocate the memory itself. It belongs to this
  // function and is released with std::free below; jpeg_destroy_compress does not free it.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(o.width);
  cinfo.image_height = static_cast<JDIMENSION>(o.height);
  cinfo.input_components = o.components;
  cinfo.in_color_space = o.components == 1 ? JCS_GRAYSCALE : o.components == 4 ? JCS_CMYK : JCS_RGB;
  // Reads in_color_space, so that must be set already, and resets the other parameters. Quality,
  // progression, arithmetic coding, restarts and sampling therefore have to follow it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, o.quality, TRUE);
  if (o.progressive) jpeg_simple_progression(&cinfo);
  cinfo.arith_code = o.arithmetic ? TRUE : FALSE;
  cinfo.restart_in_rows = o.restartRows;
  // The defaults store the colour channels of an RGB picture at half size in both directions.
  // Factors of 1 for every component keep them at full size. comp_info is filled only by
  // jpeg_set_defaults.
  if (o.fullColour) {
    for (int c = 0; c < cinfo.num_components; ++c) {
      cinfo.comp_info[c].h_samp_factor = 1;
      cinfo.comp_info[c].v_samp_factor = 1;
    }
  }
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(o.width) * o.components);
  // jpeg_write_scanlines advances next_scanline, so the loop has no counter of its own.
  // jpeg_finish_compress raises an error if rows are still due.
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = static_cast<int>(cinfo.next_scanline);
    for (int x = 0; x < o.width; ++x) {
      int r, g, b;
      Pattern(x, y, r, g, b);
      unsigned char* p = &row[static_cast<std::size_t>(x) * o.components];
      if (o.components == 1) {
        p[0] = static_cast<unsigned char>((r + g + b) / 3);
      } else {
        p[0] = static_cast<unsigned char>(r);
        p[1] = static_cast<unsigned char>(g);
        p[2] = static_cast<unsigned char>(b);
        // The fourth channel is a plain ramp along the row; at the CMYK seed's width of 16 it
        // reaches 75.
        if (o.components == 4) p[3] = static_cast<unsigned char>(x * 5);
      }
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // buffer and size are final only after jpeg_finish_compress, and the copy has to be made before
  // the free.
  std::string out(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return out;
}

// The same JPEG claiming another size in its frame header: the data runs out long before.
std::string Resized(std::string jpeg, int width, int height) {
  // Looks for the first frame header marker: FF, then C0, C1 or C2. Two length bytes and one
  // precision byte follow, so the height is at i + 5 and the width at i + 7. The loop bound keeps
  // i + 8 inside the string. Without such a marker, as with arithmetic coding, the JPEG comes back
  // unchanged.
  for (std::size_t i = 0; i + 9 < jpeg.size(); ++i) {
    const unsigned char m = static_cast<unsigned char>(jpeg[i + 1]);
    if (jpeg[i] == '\xff' && (m == 0xc0 || m == 0xc1 || m == 0xc2)) {
      // Sizes are stored high byte first: 45000 is 0xAFC8 and becomes AF C8. Each size has to fit
      // in 16 bits.
      jpeg[i + 5] = static_cast<char>(height >> 8);
      jpeg[i + 6] = static_cast<char>(height & 0xff);
      jpeg[i + 7] = static_cast<char>(width >> 8);
      jpeg[i + 8] = static_cast<char>(width & 0xff);
      break;
    }
  }
  return jpeg;
}

std::vector<std::pair<std::string, std::string>> JpegSeeds() {
  std::vector<std::pair<std::string, std::string>> seeds;
  // Kept in a variable, like prog below, because the truncated and resized seeds are made from the
  // same bytes.
  const std::string baseline = MakeJpeg({});
  JpegOptions progressive;
  progressive.progressive = true;
  progressive.width = 40;
  progressive.height = 30;
  const std::string prog = MakeJpeg(progressive);
  JpegOptions grey;
  grey.components = 1;
  // 33 by 17 is one pixel past a multiple of 8 in each direction, so the last column and row of
  // blocks are mostly padding.
  grey.width = 33;
  grey.height = 17;
  JpegOptions restarts;
  restarts.fullColour = true;
  restarts.restartRows = 1;
  JpegOptions arith;
  arith.arithmetic = true;
  arith.width = 24;
  arith.height = 20;
  JpegOptions cmyk;
  cmyk.components = 4;
  cmyk.width = 16;
  cmyk.height = 16;
  JpegOptions greyProgressive = grey;
  greyProgressive.progressive = true;
  JpegOptions tall;  // high enough to be decoded at a reduced size
  tall.width = 8;
  tall.height = 3500;
  tall.quality = 30;
  seeds.push_back({"baseline", baseline});
  seeds.push_back({"progressive", prog});
  seeds.push_back({"grey", MakeJpeg(grey)});
  seeds.push_back({"grey-progressive", MakeJpeg(greyProgressive)});
  seeds.push_back({"restarts-444", MakeJpeg(restarts)});
  seeds.push_back({"arithmetic", MakeJpeg(arith)});
  seeds.push_back({"cmyk", MakeJpeg(cmyk)});
  seeds.push_back({"tall", MakeJpeg(tall)});
  seeds.push_back({"truncated-baseline", baseline.substr(0, baseline.size() / 2)});
  seeds.push_back({"truncated-progressive", prog.substr(0, prog.size() * 2 / 3)});
  seeds.push_back({"header-only", baseline.substr(0, 200)});
  // At full scale 60000 x 45000 is 2.7 billion pixels, over jpeg_fuzz's kMaxPixels of 67108864, so
  // only the size is looked at. At an eighth of each side it is about 42 million, and decoding
  // goes ahead until the data runs out.
  seeds.push_back({"huge-baseline", Resized(baseline, 60000, 45000)});
  seeds.push_back({"huge-progressive", Resized(prog, 30000, 20000)});
  return seeds;
}

// A Windows bitmap: file header, info header (40, 108 or 124 bytes), masks, palette, pixels.
struct Bitmap {
  // The default row takes 13 x 3 = 39 bytes, so it needs one byte of padding.
  int width = 13;
  int height = 7;  // stored as -height when topDown
  int bpp = 24;
  std::uint32_t compression = 0;  // 0 RGB, 1 RLE8, 2 RLE4, 3 bit fields
  bool topDown = false;
  std::uint32_t infoSize = 40;
  std::vector<std::uint32_t> masks;    // red, green, blue (, alpha) for bit fields
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB
  std::string bits;                    // rows as stored, or the RLE stream
};

// Low byte first, as bitmap files store numbers; bits above the lowest 16 are dropped.
void Put16(std::string& s, std::uint32_t v) {
  s.push_back(static_cast<char>(v & 0xff));
  s.push_back(static_cast<char>((v >> 8) & 0xff));
}
// A palette entry 0x00RRGGBB thus lands in the file as blue, green, red, zero: 0x102030 becomes 30
// 20 10 00.
void Put32(std::string& s, std::uint32_t v) {
  Put16(s, v & 0xffff);
  Put16(s, v >> 16);
}

// Builds the parts separately and joins them last, since the file header holds offsets that depend
// on their sizes. It does not check bits against the width and height, which lets the huge and
// truncated seeds claim more than they hold.
std::string MakeBmp(const Bitmap& b) {
  std::string info;
  Put32(info, b.infoSize);
  Put32(info, static_cast<std::uint32_t>(b.width));
  // A negative height marks rows stored from the top; -7 is written as its two's complement,
  // 0xFFFFFFF9.
  Put32(info, static_cast<std::uint32_t>(b.topDown ? -b.height : b.height));
  Put16(info, 1);
  Put16(info, static_cast<std::uint32_t>(b.bpp));
  Put32(info, b.compression);
  Put32(info, static_cast<std::uint32_t>(b.bits.size()));
  Put32(info, 2835);
  Put32(info, 2835);
  Put32(info, static_cast<std::uint32_t>(b.palette.size()));
  Put32(info, 0);
  std::string masks;
  for (std::uint32_t m : b.masks) Put32(masks, m);
  // With a 40-byte header the masks stay a separate block between header and palette. Longer
  // headers contain them.
  if (b.infoSize > 40) {
    // V4 and V5 headers hold the masks themselves, then colour space fields left zero.
    masks.resize(16, '\0');
    info += masks;
    // The masks are now part of info; left in place they would be written a second time and
    // counted twice in offBits.
    masks.clear();
    // 40 bytes of header and 16 of masks make 56, so this field fills bytes 56 to 59.
    if (b.infoSize >= 60) Put32(info, 0x73524742);  // 'sRGB'
    info.resize(b.infoSize, '\0');
  }
  std::string palette;
  for (std::uint32_t c : b.palette) Put32(palette, c);
  // Distance from the start of the file to the pixels, with 14 bytes for the file header. The
  // default bitmap gives 14 + 40 = 54, and indexed4, with its 16 palette entries of 4 bytes, gives
  // 118.
  const std::uint32_t offBits =
      static_cast<std::uint32_t>(14 + info.size() + masks.size() + palette.size());
  std::string file = "BM";
  Put32(file, static_cast<std::uint32_t>(offBits + b.bits.size()));
  Put32(file, 0);
  Put32(file, offBits);
  return file + info + masks + palette + b.bits;
}

// Rows in storage order, each padded to four bytes; value(x, y) gives the pixel's bits.
std::string Rows(const Bitmap& b, const std::function<std::uint32_t(int, int)>& value) {
  // Rounds the row's bits up to whole 32-bit words: 13 pixels of 24 bits are 312 bits, hence 10
  // words or 40 bytes, and 37 pixels of 1 bit take 8 bytes.
  const int stride = ((b.width * b.bpp + 31) / 32) * 4;
  std::string bits;
  for (int i = 0; i < b.height; ++i) {
    // value is asked in picture coordinates with y = 0 at the top, so the same function draws the
    // same picture in either storage order.
    const int y = b.topDown ? i : b.height - 1 - i;
    std::string row(static_cast<std::size_t>(stride), '\0');
    for (int x = 0; x < b.width; ++x) {
      const std::uint32_t v = value(x, y);
      const int bit = x * b.bpp;
      if (b.bpp >= 8) {
        for (int k = 0; k < b.bpp / 8; ++k) row[bit / 8 + k] = static_cast<char>((v >> (8 * k)) & 0xff);
      } else {
        // The leftmost pixel takes the highest bits of a byte: at 4 bits the shifts are 4, 0, 4,
        // 0, and at 1 bit they run from 7 down to 0. The value is not masked, so it must fit in
        // bpp bits or it spills into its neighbours.
        const int shift = 8 - b.bpp - bit % 8;
        row[bit / 8] = static_cast<char>(static_cast<unsigned char>(row[bit / 8]) | (v << shift));
      }
    }
    bits += row;
  }
  return bits;
}

// The colour as 0x00RRGGBB, which Rows stores as blue, green, red at 24 bits.
std::uint32_t Rgb(int x, int y) {
  int r, g, b;
  Pattern(x, y, r, g, b);
  return (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
}

std::vector<std::uint32_t> Palette(int n) {
  std::vector<std::uint32_t> p;
  for (int i = 0; i < n; ++i) p.push_back(Rgb(i * 7, i * 3));
  return p;
}

// Run-length rows, bottom row first: runs of one index, an absolute stretch, end of line / file.
std::string Rle(const Bitmap& b, bool four) {
  // Indices stay below 16, so a palette of 16 entries is enough for both forms.
  std::string s;
  for (int y = b.height - 1; y >= 0; --y) {
    int x = 0;
    // A zero byte followed by 3 announces three literal indices. The stretch has an odd length, so
    // a padding byte follows it. The explicit lengths keep the zero bytes, which would otherwise
    // end the literals.
    if (!four && b.width >= 6) {  // three pixels in absolute mode, padded to a word
      s += std::string("\0\3", 2);
      for (int k = 0; k < 3; ++k) s.push_back(static_cast<char>((y + k) % 16));
      s.push_back('\0');
      x = 3;
    }
    while (x < b.width) {
      const int index = ((x / 5) + y) % 16;
      // Runs stop at multiples of 5, where the index changes. A row of 17 pixels that starts with
      // the absolute stretch goes 3, 2, 5, 5, 2. The run is at least 1, which matters because a
      // count of 0 would be read as an escape.
      const int run = std::min(b.width - x, 5 - x % 5);
      s.push_back(static_cast<char>(run));
      // In the 4-bit form one byte holds two indices that alternate along the run, so both halves
      // get the same one: index 9 becomes 0x99.
      s.push_back(static_cast<char>(four ? (index << 4) | index : index));
      x += run;
    }
    // Zero, zero ends a line; zero, one after the loop ends the bitmap.
    s += std::string("\0\0", 2);
  }
  s += std::string("\0\1", 2);
  return s;
}

std::vector<std::pair<std::string, std::string>> BitmapSeeds() {
  std::vector<std::pair<std::string, std::string>> seeds;
  // Takes the bitmap by value, so filling in bits leaves the caller's copy untouched for later
  // variants. Run-length and huge seeds bypass it because their bits do not come from Rows.
  auto add = [&](const std::string& name, Bitmap b, const std::function<std::uint32_t(int, int)>& v) {
    b.bits = Rows(b, v);
    seeds.push_back({name, MakeBmp(b)});
  };
  add("rgb24", {}, Rgb);
  Bitmap topDown;
  topDown.topDown = true;
  topDown.width = 9;
  add("rgb24-top-down", topDown, Rgb);
  Bitmap rgb32;
  rgb32.bpp = 32;
  add("rgb32", rgb32, Rgb);
  Bitmap fields16;
  fields16.bpp = 16;
  fields16.compression = 3;
  fields16.masks = {0xf800, 0x07e0, 0x001f};
  // The values fit their fields at the default 13 x 7: red reaches 24 of 31 and green 54 of 63. A
  // larger picture would overflow into the next field.
  add("bitfields565", fields16, [](int x, int y) { return std::uint32_t((x * 2) << 11 | (y * 9) << 5 | 31); });
  Bitmap v5;
  v5.bpp = 32;
  v5.compression = 3;
  v5.infoSize = 124;
  v5.masks = {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000};
  // Alpha climbs with x up to 12 * 19 = 228, which still fits in the top byte at this width.
  add("v5-alpha", v5, [](int x, int y) { return Rgb(x, y) | std::uint32_t(x * 19) << 24; });
  // Keeps v5's bit field compression; only the header size, depth and masks change. The fourth
  // mask of 0 means there is no alpha.
  Bitmap v4 = v5;
  v4.infoSize = 108;
  v4.bpp = 16;
  v4.masks = {0x7c00, 0x03e0, 0x001f, 0};
  add("v4-555", v4, [](int x, int y) { return std::uint32_t(x << 10 | y << 5 | 7); });
  Bitmap indexed8;
  indexed8.bpp = 8;
  indexed8.palette = Palette(256);
  add("indexed8", indexed8, [](int x, int y) { return std::uint32_t((x * 17 + y * 3) % 256); });
  Bitmap indexed4;
  indexed4.bpp = 4;
  indexed4.palette = Palette(16);
  add("indexed4", indexed4, [](int x, int y) { return std::uint32_t((x + y) % 16); });
  Bitmap mono;
  mono.bpp = 1;
  mono.width = 37;
  mono.palette = {0x000000, 0xffffff};
  add("mono", mono, [](int x, int y) { return std::uint32_t((x / 3 + y) % 2); });
  Bitmap tall;  // tall enough for the loader's reduced reading
  tall.bpp = 1;
  tall.width = 16;
  tall.height = 1800;
  tall.palette = {0x102030, 0xf0e0d0};
  add("mono-tall", tall, [](int x, int y) { return std::uint32_t((x + y / 7) % 2); });

  Bitmap rle8;
  rle8.bpp = 8;
  rle8.compression = 1;
  rle8.width = 17;
  rle8.height = 6;
  rle8.palette = Palette(16);
  rle8.bits = Rle(rle8, false);
  seeds.push_back({"rle8", MakeBmp(rle8)});
  Bitmap rle4 = rle8;
  rle4.bpp = 4;
  rle4.compression = 2;
  rle4.bits = Rle(rle4, true);
  seeds.push_back({"rle4", MakeBmp(rle4)});
  Bitmap delta = rle8;  // a jump with the delta escape, and a picture ended early
  // Three pixels of index 1, then a jump of 4 columns and 1 row, two pixels of index 5, and the
  // end of the bitmap with most of its six rows never written.
  delta.bits = std::string("\3\1\0\2\4\1\2\5\0\1", 10);
  seeds.push_back({"rle8-delta", MakeBmp(delta)});
  // Relies on rgb24 being the first seed: 70 bytes are its 54 bytes of headers and 16 of its 280
  // bytes of pixels.
  seeds.push_back({"truncated", seeds.front().second.substr(0, 70)});
  // Huge sizes in the header over a few bytes of pixels.
  Bitmap hugeMono = mono;
  // A row takes 2500 bytes here, so the 4000 bytes below cover less than two of the 20000 rows.
  hugeMono.width = 20000;
  hugeMono.height = 20000;
  hugeMono.bits = std::string(4000, '\x5a');
  seeds.push_back({"huge-mono", MakeBmp(hugeMono)});
  Bitmap hugeRle = rle8;
  hugeRle.width = 7000;
  hugeRle.height = 5000;
  // The bits are still the stream made for 17 x 6 pixels, so it ends after six short rows.
  seeds.push_back({"huge-rle8", MakeBmp(hugeRle)});
  Bitmap hugeRgb;
  hugeRgb.width = 9000;
  hugeRgb.height = 6000;
  hugeRgb.topDown = true;
  hugeRgb.bits = std::string(3000, '\x33');
  seeds.push_back({"huge-rgb24", MakeBmp(hugeRgb)});
  return seeds;
}

void Save(const fs::path& folder, const std::string& name, const std::string& bytes) {
  // An existing folder is fine, and a file of the same name is overwritten, so a repeated run
  // refreshes the seeds.
  fs::create_directories(folder);
  WriteBytes(folder / name, bytes);
}

}  // namespace
}  // namespace glintrow::fuzz

// SCORE.DAT as a game leaves it: settings, then a full table.
std::string GameFileText() {
  std::string text = "[Settings]\r\nBackground0=DEFAULT1.JPG\r\nBackground1=/home/ann/sea.jpg\r\n"
                     "Sound=1\r\nMusic=0\r\n"
                     "[Controls]\r\nPlayer1Left=16777234,113\r\nPlayer1Right=16777236,114\r\n"
                     "Player1Rotate=16777235,111\r\nPlayer1Drop=32,65\r\nPlayer2Left=65,38\r\n"
                     "Player2Right=68,40\r\nPlayer2Rotate=87,25\r\nPlayer2Drop=16777248,50\r\n";
  for (int n = 1; n <= 10; ++n) {
    text += "[Player" + std::to_string(n) + "]\r\nName=Player " + std::to_string(n) +
            "\r\nLevel=" + std::to_string(11 - n) + "\r\nScore=" + std::to_string(5000 - 400 * n) +
            "\r\n";
  }
  return text;
}

std::string AsString(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Tunes made by our own MIDI writer, small enough to mutate quickly; scripts/fuzz adds the
// game's own ten tunes beside them.
std::vector<std::pair<std::string, std::string>> MidiSeeds() {
  using glintrow::EncodeMidiFile;
  using glintrow::MidiTrackWriter;
  std::vector<std::pair<std::string, std::string>> seeds;
  MidiTrackWriter conductor;
  conductor.Tempo(0, 500000);
  conductor.TimeSignature(0, 3, 4);
  conductor.TrackName(0, "conductor");
  conductor.Tempo(960, 400000);
  conductor.EndOfTrack(1920);
  MidiTrackWriter lead;
  lead.ProgramChange(0, 0, 73);
  lead.Controller(0, 0, 7, 100);
  // The eight notes follow one another without a gap: the last starts at 1680 and ends at 1920,
  // where the track ends.
  for (int i = 0; i < 8; ++i) lead.Note(240 * i, 240, 0, 60 + i, 90);
  lead.Note(0, 1920, 9, 36, 110);
  lead.EndOfTrack(1920);
  seeds.push_back({"two-tracks", AsString(EncodeMidiFile(480, {conductor, lead}))});
  seeds.push_back({"one-track", AsString(EncodeMidiFile(96, {lead}))});
  MidiTrackWriter overlap;  // one key struck again and again before it is released
  // The strikes come at 0 to 150 and the first release at 200, so all sixteen are down at once.
  for (int i = 0; i < 16; ++i) overlap.NoteOn(10 * i, 1, 64, 20 + i);
  for (int i = 0; i < 16; ++i) overlap.NoteOff(200 + 10 * i, 1, 64);
  overlap.NoteOn(400, 2, 50, 80);  // never released
  overlap.EndOfTrack(480);
  seeds.push_back({"overlap", AsString(EncodeMidiFile(120, {overlap}))});
  return seeds;
}

std::vector<std::pair<std::string, std::string>> WavSeeds() {
  std::vector<std::pair<std::string, std::string>> seeds;
  std::vector<std::int16_t> mono(64);
  // The product passes 32767 at i = 33, where 32901 wraps to -32635, so the samples take both
  // signs.
  for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = static_cast<std::int16_t>(i * 997);
  seeds.push_back({"mono", AsString(glintrow::EncodeWav16(mono, 22050, 1))});
  seeds.push_back({"stereo", AsString(glintrow::EncodeWav16(mono, 44100, 2))});
  seeds.push_back({"empty", AsString(glintrow::EncodeWav16({}, 8000, 1))});
  return seeds;
}

int main(int argc, char** argv) {
  using namespace glintrow::fuzz;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  int count = 0;
  for (const auto& [name, input] : IniSeeds()) {
    Save(root / "ini_fuzz", name, EncodeIniInput(input));
    // With no backslash in it, the text decodes whole and leaves no writes, which sends ini_fuzz's
    // Run to its check of the game's own reads.
    Save(root / "ini_fuzz", name + "-text", input.text);  // a bare file text, no writes
    count += 2;
  }
  // The first byte picks the extension (picture_fuzz) or the scale (jpeg_fuzz).
  for (const auto& [name, bytes] : JpegSeeds()) {
    Save(root / "picture_fuzz", "jpeg-" + name, std::string(1, '\0') + bytes);
    // jpeg_fuzz shifts 1 by the low two bits of the first byte, so 0 decodes at full size and 3 at
    // an eighth. The count constructor is used because a "\0" literal would give an empty string.
    Save(root / "jpeg_fuzz", name + "-full", std::string(1, '\0') + bytes);
    Save(root / "jpeg_fuzz", name + "-eighth", std::string(1, '\3') + bytes);
    count += 3;
  }
  for (const auto& [name, bytes] : BitmapSeeds()) {
    // 0x02: ".bmp", bands at full size; 0x0e: ".bmp", bands reduced by 8.
    Save(root / "picture_fuzz", "bmp-" + name, std::string(1, '\x02') + bytes);
    Save(root / "picture_fuzz", "bmp-" + name + "-by8", std::string(1, '\x0e') + bytes);
    count += 2;
  }
  for (const auto& [name, input] : IniSeeds()) {
    // Start-up reads a bare file text; it also needs a file as the game leaves it.
    Save(root / "startup_fuzz", name, input.text);
    ++count;
  }
  Save(root / "startup_fuzz", "game-file", GameFileText());
  // Keys a hand or another program left: a modifier flag, Esc's place, a key twice, junk.
  Save(root / "startup_fuzz", "odd-controls",
       "[Controls]\nPlayer1Left=33554432,0\nPlayer1Right=74,9\nPlayer1Rotate=65,38\n"
       "Player1Drop=7,0\nPlayer2Left=0x41,38\nPlayer2Right=2147483647,65535\n"
       "Player2Rotate=33554431,150\nPlayer2Drop=\n");
  count += 2;
  for (const auto& [name, bytes] : MidiSeeds()) {
    Save(root / "midi_fuzz", name, bytes);
    ++count;
  }
  for (const auto& [name, bytes] : WavSeeds()) {
    Save(root / "wav_fuzz", name, bytes);
    ++count;
  }
  // One of each network message, as another copy of the game sends it.
  namespace net = glintrow::net;
  const net::Message messages[] = {
      net::Hello{net::ProtocolVersion, "2.0", "Ann"}, net::Start{99, 30, 4, 3},
      net::Input{4, 9, 7, {{net::Action::Left, net::Action::Drop}, {}}}, net::Input{8, 8, 8, {}},
      net::StateHash{30, 0x1234}, net::Pause{true}, net::Stop{}, net::Quit{}, net::Ping{5}, net::Pong{5},
      net::StateDump{30, "well 0:\n.. b1\n"}};
  // Files are numbered by position, message-0 to message-10, so inserting a message in the middle
  // renames the ones after it.
  int n = 0;
  for (const net::Message& m : messages) {
    const std::vector<std::uint8_t> bytes = net::Encode(m);
    Save(root / "net_fuzz", "message-" + std::to_string(n++), std::string(bytes.begin(), bytes.end()));
    ++count;
  }
  // Replays of short games (single, two players, network), as files and as bodies for
  // the target's framing (its first byte chooses).
  for (const auto& [name, bytes] : ReplaySeeds()) {
    Save(root / "replay_fuzz", name, std::string(1, '\0') + bytes);
    // The body variants leave out the first 17 bytes of the file. substr throws when the replay is
    // shorter than that, so each game must have delivered its recording.
    Save(root / "replay_fuzz", name + "-body", std::string(1, '\1') + bytes.substr(17));
    Save(root / "replay_fuzz", name + "-played", std::string(1, '\3') + bytes.substr(17));
    count += 3;
  }
  // count is kept by hand beside the Save calls, so a new Save needs its own increment for this
  // total to hold.
  std::printf("%d seeds in %s\n", count, root.c_str());
  return 0;
}
