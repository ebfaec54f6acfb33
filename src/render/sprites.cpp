#include "render/sprites.h"

#include <QPainter>
#include <algorithm>
#include <cassert>
#include <vector>

#include "engine/types.h"
#include "render/jpeg.h"

namespace glintrow {
// The backdrop tile's JPEG bytes and the sprite sheet's pixels, generated at build time.
extern const unsigned char kBackdropJpeg[];
extern const std::size_t kBackdropJpegSize;
extern const unsigned char kSpriteSheet[];
extern const std::size_t kSpriteSheetSize;
extern const unsigned char kSymbolSheet[];
extern const std::size_t kSymbolSheetSize;
}  // namespace glintrow

namespace glintrow {
namespace {

// The tile is built into the program as a JPEG (made at build time by make_backdrop). Should it
// ever fail to decode, a plain warm ground stands in rather than stopping the game.
QImage Backdrop() {
  try {
    return DecodeJpeg(kBackdropJpeg, kBackdropJpegSize).convertToFormat(QImage::Format_RGB32);
  } catch (const std::exception&) {
    QImage plain(96, 96, QImage::Format_RGB32);
    plain.fill(QColor(170, 128, 84));
    return plain;
  }
}

}  // namespace

Sprites::Sprites() {
  // The sheet was drawn at build time by DrawSpriteSheet; the images share its bytes, so
  // nothing is drawn or copied here.
  constexpr std::size_t kBytes = CellSize * CellSize * 4;
  assert(kSpriteSheetSize == kBytes * SpriteSheetCount);
  auto sprite = [](int index) {
    return QImage(kSpriteSheet + index * kBytes, CellSize, CellSize, CellSize * 4,
                  QImage::Format_ARGB32_Premultiplied);
  };
  PointAtSheet(kSpriteSheet);
  for (int f = 0; f < AnimationFrames; ++f) {
    ImageListDiamond.images.push_back(sprite(SheetDiamond + f));
    ImageListIceVert.images.push_back(sprite(SheetIceVert + f));
    ImageListIceHorz.images.push_back(sprite(SheetIceHorz + f));
    ImageListIceAll.images.push_back(sprite(SheetIceAll + f));
  }
  backdropTile_ = Backdrop();
}

void Sprites::PointAtSheet(const unsigned char* colouredSets) {
  constexpr std::size_t kBytes = CellSize * CellSize * 4;
  auto sprite = [colouredSets](int index) {
    return QImage(colouredSets + index * kBytes, CellSize, CellSize, CellSize * 4,
                  QImage::Format_ARGB32_Premultiplied);
  };
  ImageListBlocks.images.clear();
  ImageListDrip.images.clear();
  for (int c = 0; c < ColorCount; ++c) {
    ImageListBlocks.images.push_back(sprite(SheetBlocks + c));
    ImageListDrip.images.push_back(sprite(SheetDrips + c));
    ImageListWheel[c].images.clear();
    for (int f = 0; f < AnimationFrames; ++f)
      ImageListWheel[c].images.push_back(sprite(SheetWheels + c * AnimationFrames + f));
  }
  for (int c = 0; c < ColorCount; ++c) {
    QImage icon(CellSize, CellSize, QImage::Format_RGB32);
    icon.fill(Qt::black);
    QPainter painter(&icon);
    painter.drawImage(0, 0, ImageListBlocks.images[c]);
    painter.end();
    colorIcons_[c] = icon;
  }
}

void Sprites::SetSymbols(bool on) {
  if (on == symbols_) return;
  assert(kSymbolSheetSize == CellSize * CellSize * 4 * SymbolSheetCount);
  symbols_ = on;
  PointAtSheet(on ? kSymbolSheet : kSpriteSheet);
}

const QImage* Sprites::Choose(int kind, int color, int frame) const {
  const SpriteSet* set = nullptr;
  int index = frame;
  switch (kind) {
    case gkBlock:
      set = &ImageListBlocks;
      index = color;
      break;
    case gkWheel:
      if (color < 0 || color >= ColorCount) return nullptr;
      set = &ImageListWheel[color];
      break;
    case gkDiamond: set = &ImageListDiamond; break;
    case gkDrip:
      set = &ImageListDrip;
      index = color;
      break;
    case gkIceVert: set = &ImageListIceVert; break;
    case gkIceHorz: set = &ImageListIceHorz; break;
    case gkIceAll: set = &ImageListIceAll; break;
    default: return nullptr;
  }
  if (index < 0 || index >= static_cast<int>(set->images.size())) return nullptr;
  return &set->images[index];
}

}  // namespace glintrow
