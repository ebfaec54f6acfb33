// Draws every sprite of the game once, at build time, and writes their pixels as a C++ source
// that the game builds in: starting the game then costs no drawing.
//   make_sprites <out.cpp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "jpeg_writer.h"
#include "render/sprite_art.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sprites <out.cpp>\n");
    return 2;
  }
  // Both sheets as raw pixels, one after the other in one source.
  auto pixels = [](const std::vector<QImage>& sheet, std::vector<unsigned char>& bytes) {
    for (const QImage& sprite : sheet) {
      if (sprite.format() != QImage::Format_ARGB32_Premultiplied ||
          sprite.width() != glintrow::CellSize || sprite.height() != glintrow::CellSize) {
        std::fprintf(stderr, "make_sprites: a sprite is not 24 x 24 premultiplied ARGB32\n");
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
  if (!pixels(glintrow::DrawSpriteSheet(), plain) || !pixels(glintrow::DrawSymbolSheet(), symbols))
    return 1;
  std::vector<unsigned char> source = glintrow::art::BytesAsSource(
      "Made by make_sprites at build time: every sprite's pixels, in sheet order.", "kSpriteSheet", plain);
  const std::vector<unsigned char> more = glintrow::art::BytesAsSource(
      "The coloured sprites again, each with its colour's symbol.", "kSymbolSheet", symbols);
  source.insert(source.end(), more.begin(), more.end());
  glintrow::art::WriteFile(argv[1], source);
  return 0;
}
