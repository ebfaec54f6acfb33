// Draws every sprite of the game once, at build time, and writes their pixels as C++ sources
// that the game builds in: starting the game then costs no drawing. The sheets are drawn at
// 1x, 2x, 3x and 5x (a 4K screen in full), so larger screens get sprites drawn at their own
// pixel size or reduced from a finer one.
//   make_sprites <out.cpp> [<out2x.cpp> <out3x.cpp> <out5x.cpp>]
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "jpeg_writer.h"
#include "render/sprite_art.h"

namespace {

// Both sheets at one scale as raw pixels, one after the other in one source.
bool WriteSheets(const char* path, int scale) {
  const int size = glintrow::CellSize * scale;
  auto pixels = [size](const std::vector<QImage>& sheet, std::vector<unsigned char>& bytes) {
    for (const QImage& sprite : sheet) {
      if (sprite.format() != QImage::Format_ARGB32_Premultiplied || sprite.width() != size ||
          sprite.height() != size) {
        std::fprintf(stderr, "make_sprites: a sprite is not %d x %d premultiplied ARGB32\n", size, size);
        return false;
      }
      for (int y = 0; y < sprite.height(); ++y) {
        const uchar* line = sprite.constScanLine(y);
        bytes.insert(bytes.end(), line, line + sprite.width() * 4);
      }
    }
    return true;
  };
  std::vector<unsigned char> plain, symbols;
  if (!pixels(glintrow::DrawSpriteSheet(scale), plain) ||
      !pixels(glintrow::DrawSymbolSheet(scale), symbols))
    return false;
  const std::string suffix = scale == 1 ? "" : std::to_string(scale) + "x";
  std::vector<unsigned char> source = glintrow::art::BytesAsSource(
      "Made by make_sprites at build time: every sprite's pixels, in sheet order.",
      "kSpriteSheet" + suffix, plain);
  const std::vector<unsigned char> more = glintrow::art::BytesAsSource(
      "The coloured sprites again, each with its colour's symbol.", "kSymbolSheet" + suffix, symbols);
  source.insert(source.end(), more.begin(), more.end());
  glintrow::art::WriteFile(path, source);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 5) {
    std::fprintf(stderr, "usage: make_sprites <out.cpp> [<out2x.cpp> <out3x.cpp> <out5x.cpp>]\n");
    return 2;
  }
  constexpr int kScales[] = {1, 2, 3, 5};
  for (int i = 1; i < argc; ++i)
    if (!WriteSheets(argv[i], kScales[i - 1])) return 1;
  return 0;
}
