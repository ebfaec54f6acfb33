/*
 * Serves the game's pictures from sprite sheets and a JPEG built into the program, at whatever
 * cell size and with or without symbols. The 24-pixel sets are images laid over the sheets' bytes;
 * for other sizes a second list, sized_, holds the whole sheet at that size and takes over lookups
 * while it is not empty. A change of size or symbols updates its state first and then rebuilds
 * sized_ and the colour icons, which depend on both. Lookups only read what the last rebuild left.
 */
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
// Sheets are packed pixels, four bytes each, with no header or gaps: a 24-pixel sprite takes 24 *
// 24 * 4 = 2304 bytes, so sprite i starts at byte i * 2304. Symbol sheets hold only the coloured
// sets.
extern const unsigned char kSpriteSheet[];
extern const std::size_t kSpriteSheetSize;
extern const unsigned char kSymbolSheet[];
extern const std::size_t kSymbolSheetSize;
extern const unsigned char kSpriteSheet2x[];
extern const std::size_t kSpriteSheet2xSize;
extern const unsigned char kSymbolSheet2x[];
extern const std::size_t kSymbolSheet2xSize;
extern const unsigned char kSpriteSheet3x[];
extern const std::size_t kSpriteSheet3xSize;
extern const unsigned char kSymbolSheet3x[];
extern const std::size_t kSymbolSheet3xSize;
extern const unsigned char kSpriteSheet5x[];
extern const std::size_t kSpriteSheet5xSize;
extern const unsigned char kSymbolSheet5x[];
extern const std::size_t kSymbolSheet5xSize;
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

// Sprite `index` of a sheet of size x size sprites, sharing the sheet's bytes.
QImage SheetSprite(const unsigned char* sheet, int size, int index) {
  const std::size_t bytes = static_cast<std::size_t>(size) * size * 4;
  // This QImage constructor copies nothing, so the bytes must outlive the image; the built-in
  // arrays last as long as the program. Being const data, they are detached from before any write.
  return QImage(sheet + index * bytes, size, size, size * 4, QImage::Format_ARGB32_Premultiplied);
}

// A sprite reduced (or, past 3x, enlarged) smoothly to size x size, its mask one bit deep
// again: pixels at least half covered become opaque, the rest masked.
QImage Resized(const QImage& sprite, int size) {
  // Smooth scaling may change the pixel format, so it is converted back before the rows are read
  // as QRgb.
  QImage out = sprite.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < size; ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < size; ++x) {
      const QRgb p = line[x];
      const int a = qAlpha(p);
      // Undoes the premultiplying, since the pixel becomes opaque: red 100 at alpha 200 gives 100
      // * 255 / 200 = 127. The first test also keeps an alpha of 0 from being divided by, and min
      // holds a channel that rounding left above its alpha.
      line[x] = a < 128 ? 0u
                        : qRgba(std::min(255, qRed(p) * 255 / a), std::min(255, qGreen(p) * 255 / a),
                                std::min(255, qBlue(p) * 255 / a), 255);
    }
  }
  return out;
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

// Works for either sheet because the symbol sheet has the same order as the plain sheet's head.
// The diamond and ice sets carry no colour and stay as the constructor made them.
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
  // Must come last: at 24 pixels the colour icons are drawn from the block images just replaced.
  MakeSized();
}

void Sprites::SetSymbols(bool on) {
  if (on == symbols_) return;
  assert(kSymbolSheetSize == CellSize * CellSize * 4 * SymbolSheetCount);
  // Set before the rebuild, because MakeSized reads it to pick between the plain and marked
  // sheets.
  symbols_ = on;
  PointAtSheet(on ? kSymbolSheet : kSpriteSheet);
}

void Sprites::SetCellPixels(int pixels) {
  // Sizes of zero or below become 1, so no empty image is ever asked for.
  pixels = std::max(1, pixels);
  if (pixels == cell_) return;
  cell_ = pixels;
  MakeSized();
}

void Sprites::MakeSized() {
  sized_.clear();
  if (cell_ != CellSize) {
    // The nearest sheet at or above the size, so reducing only drops detail it has.
    struct Sheet {
      int scale;
      const unsigned char* plain;
      const unsigned char* marked;
      std::size_t plainSize, markedSize;
    };
    const Sheet sheets[] = {
        {1, kSpriteSheet, kSymbolSheet, kSpriteSheetSize, kSymbolSheetSize},
        {2, kSpriteSheet2x, kSymbolSheet2x, kSpriteSheet2xSize, kSymbolSheet2xSize},
        {3, kSpriteSheet3x, kSymbolSheet3x, kSpriteSheet3xSize, kSymbolSheet3xSize},
        {5, kSpriteSheet5x, kSymbolSheet5x, kSpriteSheet5xSize, kSymbolSheet5xSize},
    };
    // Stands when no sheet is large enough: above 120 pixels the 5x sprites are enlarged.
    const Sheet* sheet = &sheets[3];
    // The first match wins, so the sheets must stay in ascending order. A cell of 60 passes over
    // 24 and 48 and takes the 72-pixel sheet; 96 takes the 120-pixel one.
    for (const Sheet& s : sheets)
      if (cell_ <= CellSize * s.scale) {
        sheet = &s;
        break;
      }
    const int size = CellSize * sheet->scale;
    assert(sheet->plainSize == 4u * SpriteSheetCount * size * size &&
           sheet->markedSize == 4u * SymbolSheetCount * size * size);
    const unsigned char* plain = sheet->plain;
    const unsigned char* marked = sheet->marked;
    sized_.reserve(SpriteSheetCount);
    for (int i = 0; i < SpriteSheetCount; ++i) {
      // Indices from SymbolSheetCount on lie past the end of the marked sheet, so those sprites
      // come from the plain one even with symbols on.
      const QImage sprite =
          SheetSprite(symbols_ && i < SymbolSheetCount ? marked : plain, size, i);
      // An exact fit keeps pointing at the built-in bytes; any other size gets pixels of its own.
      sized_.push_back(size == cell_ ? sprite : Resized(sprite, cell_));
    }
  }
  for (int c = 0; c < ColorCount; ++c) {
    QImage icon(cell_, cell_, QImage::Format_RGB32);
    icon.fill(Qt::black);
    QPainter painter(&icon);
    painter.drawImage(0, 0, sized_.empty() ? ImageListBlocks.images[c] : sized_[SheetBlocks + c]);
    painter.end();
    colorIcons_[c] = icon;
  }
}

// Only the numbers a kind uses are checked: a block ignores its frame, a diamond its colour. A
// wheel of colour 2 at frame 3 lies at 12 + 2 * 4 + 3 = 23.
int Sprites::SheetIndex(int kind, int color, int frame) {
  const bool colour = color >= 0 && color < ColorCount;
  const bool framed = frame >= 0 && frame < AnimationFrames;
  switch (kind) {
    case gkBlock: return colour ? SheetBlocks + color : -1;
    case gkDrip: return colour ? SheetDrips + color : -1;
    case gkWheel: return colour && framed ? SheetWheels + color * AnimationFrames + frame : -1;
    case gkDiamond: return framed ? SheetDiamond + frame : -1;
    case gkIceVert: return framed ? SheetIceVert + frame : -1;
    case gkIceHorz: return framed ? SheetIceHorz + frame : -1;
    case gkIceAll: return framed ? SheetIceAll + frame : -1;
    default: return -1;
  }
}

// The pointer leads into this object's own lists, so it must not be kept across a SetCellPixels or
// SetSymbols call that changes something.
const QImage* Sprites::Choose(int kind, int color, int frame) const {
  if (!sized_.empty()) {
    const int index = SheetIndex(kind, color, frame);
    return index < 0 ? nullptr : &sized_[index];
  }
  const SpriteSet* set = nullptr;
  int index = frame;
  switch (kind) {
    case gkBlock:
      set = &ImageListBlocks;
      index = color;
      break;
    case gkWheel:
      // The colour picks an array element here, so it is checked before use; the range check at
      // the end covers only the index within a set.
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
