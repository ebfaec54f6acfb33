/*
 * Keeps each well's image up to date by repairing the pixels drawn last time instead of repainting
 * it whole. A redraw first restores and scrolls the background, then draws the lying gems and the
 * falling pair, and notes each drawn rectangle for the next redraw to undo. The window image is a
 * view into a longer strip, so strip, start position, filled flag and rectangle list must change
 * together. A well needs CreateBuffers before SetSlide, because creating the buffers drops the
 * picture. SetCellPixels rebuilds both buffers and picture for wells that already have a strip.
 */
#include "render/board_renderer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace glintrow {
namespace {

// Every buffer is 32-bit opaque: sprites copy into it without blending and the
// screen takes it without conversion.
constexpr QImage::Format kBufferFormat = QImage::Format_RGB32;

bool Is32Bit(const QImage& image) {
  const QImage::Format f = image.format();
  return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
         f == QImage::Format_ARGB32_Premultiplied;
}

}  // namespace

int ScrollOffset(std::int32_t counter, int width) {
  // The remainder takes the counter's sign in C++, so a negative one is lifted into range: -1 at
  // width 400 gives 399. A width of 0 would divide by zero, and the callers here check for a
  // picture first.
  const std::int32_t offset = counter % width;
  return static_cast<int>(offset < 0 ? offset + width : offset);
}

// Both arguments are held by reference and must outlive the renderer.
BoardRenderer::BoardRenderer(const Sprites& sprites, const GameState& state)
    : sprites_(sprites), state_(state) {}

QImage BoardRenderer::Buffer(int width, int height, bool shown) const {
  QImage image = shown && makeShown_ ? makeShown_(width, height) : QImage(width, height, kBufferFormat);
  image.fill(Qt::black);
  image.setDevicePixelRatio(ratio_);
  return image;
}

void BoardRenderer::SetShownBuffers(std::function<QImage(int width, int height)> make) {
  makeShown_ = std::move(make);
  for (int p = 0; p < PlayerCount; ++p) {
    // Pixels are carried over row by row because the new image may have another stride. As the
    // content stays the same, the start position, filled flag and drawn rectangles remain valid,
    // and only the window has to be pointed at the new memory.
    for (QImage* image : {&strip_[p], &bmpNext[p]}) {
      if (image->isNull()) continue;
      QImage made = Buffer(image->width(), image->height(), true);
      for (int y = 0; y < image->height(); ++y)
        std::memcpy(made.scanLine(y), image->constScanLine(y), static_cast<std::size_t>(image->width()) * 4);
      *image = std::move(made);
    }
    ShowStripAt(p, stripStart_[p]);
  }
}

void BoardRenderer::ShowStripAt(int p, int start) {
  QImage& strip = strip_[p];
  stripStart_[p] = start;
  if (strip.isNull()) {
    bmpWindow[p] = QImage();
    return;
  }
  const int width = BoardCols * cell_;
  // This image borrows the strip's memory without owning it, so it must be rebuilt whenever the
  // strip is replaced or the start moves. Its stride is exactly one well width, which is what lets
  // a moved start read as a scrolled picture. If another QImage still shared this one, the next
  // write would detach it from the strip.
  bmpWindow[p] = QImage(strip.bits() + static_cast<std::ptrdiff_t>(start) * 4, width, BoardRows * cell_,
                        static_cast<qsizetype>(width) * 4, kBufferFormat);
  bmpWindow[p].setDevicePixelRatio(ratio_);
}

void BoardRenderer::MarkDrawn(int p, QRect area) {
  area &= bmpWindow[p].rect();
  if (area.isEmpty()) return;
  std::vector<QRect>& drawn = drawn_[p];
  // A row of cells is put back as one run.
  if (!drawn.empty()) {
    QRect& last = drawn.back();
    // QRect's right edge is inclusive, hence the + 1. With 24-pixel sprites, x 0 to 23 followed by
    // 24 to 47 in the same row become one area 48 wide; a gap or another height starts a new one.
    if (last.top() == area.top() && last.height() == area.height() && last.right() + 1 == area.left()) {
      last.setRight(area.right());
      return;
    }
  }
  drawn.push_back(area);
}

void BoardRenderer::SetStrip(int p, QImage strip) {
  // The old window may point into freed memory from here until ShowStripAt rebuilds it. The
  // rectangles are dropped because they describe pixels of the old strip.
  strip_[p] = std::move(strip);
  stripFilled_[p] = false;
  drawn_[p].clear();
  ShowStripAt(p, 0);
}

// The extra row of cells is the room for scrolling: BoardCols * cell_ * cell_ pixels, or 576
// one-pixel steps per column at a cell size of 24.
QImage BoardRenderer::NewStrip() const { return Buffer(BoardCols * cell_, (BoardRows + 1) * cell_, true); }

void BoardRenderer::CreateBuffers(int p) {
  SetStrip(p, NewStrip());
  bmpView[p] = Buffer(BoardCols * cell_, BoardRows * cell_);
  bmpNext[p] = Buffer(cell_, 2 * cell_, true);
  bmpSlide[p] = QImage();
  slideSource_[p] = QImage();
  slideDesignWidth_[p] = 0;
  // With no pair remembered, the next RedrawWell draws the preview again into the fresh black
  // image.
  nextShown_[p].reset();
}

void BoardRenderer::FreeBuffers() {
  for (int p = 0; p < PlayerCount; ++p) {
    SetStrip(p, QImage());
    bmpView[p] = QImage();
    bmpNext[p] = QImage();
    bmpSlide[p] = QImage();
    slideSource_[p] = QImage();
    slideDesignWidth_[p] = 0;
    nextShown_[p].reset();
  }
}

void BoardRenderer::SetCellPixels(int pixels, double ratio) {
  pixels = std::max(1, pixels);
  if (pixels == cell_ && ratio == ratio_) return;
  cell_ = pixels;
  ratio_ = ratio;
  for (int p = 0; p < PlayerCount; ++p) {
    // A well without buffers is passed over; CreateBuffers will pick up the new cell_ and ratio_
    // later.
    if (strip_[p].isNull()) continue;
    SetStrip(p, NewStrip());
    bmpView[p] = Buffer(BoardCols * cell_, BoardRows * cell_);
    bmpNext[p] = Buffer(cell_, 2 * cell_, true);
    viewCurrent_[p] = false;
    nextShown_[p].reset();
    ScaleSlide(p);
  }
}

void BoardRenderer::SetSlide(int p, const QImage& picture) {
  slideSource_[p] = picture;
  const int h = picture.height();
  // The null test comes first because a null picture has height 0, which would be the divisor. A
  // picture 800 wide and twice WellHeight high counts as 400 wide.
  slideDesignWidth_[p] =
      picture.isNull() ? 0
      : h == WellHeight ? picture.width()
                        : static_cast<int>(std::lround(static_cast<double>(picture.width()) * WellHeight / h));
  ScaleSlide(p);
}

void BoardRenderer::ScaleSlide(int p) {
  // Scaled once per picture and size from the picture itself, never from a smaller copy.
  QImage slide = slideSource_[p];
  const int height = BoardRows * cell_;
  if (!slide.isNull() && slide.height() != height) {
    const int width = static_cast<int>(
        std::lround(static_cast<double>(slide.width()) * height / slide.height()));
    slide = width > 0 && slideDesignWidth_[p] > 0
                ? slide.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                : QImage();
  }
  // FillFromSlide copies raw four-byte pixels, so the picture must have the buffers' format.
  // Clearing the filled flag forces a full copy at the next redraw, since the strip still holds
  // the old picture.
  bmpSlide[p] = slide.isNull() ? QImage() : slide.convertToFormat(kBufferFormat);
  stripFilled_[p] = false;
}

void BoardRenderer::RedrawWell(int p) {
  ComposeWell(p);
  if (screen_) screen_->PresentWell(p);
  // The preview changes only with a new pair: presenting the same pixels again each
  // tick would cost a paint and a flush to the screen for nothing.
  const NextShown shown = ShownIn(state_.NextPair[p]);
  if (nextShown_[p] == shown) return;
  DrawNextPair(p);
  nextShown_[p] = shown;
  if (screen_) screen_->PresentNext(p);
}

// Must list whatever DrawNextPair reads from the pair; a value left out could change without the
// preview being redrawn.
BoardRenderer::NextShown BoardRenderer::ShownIn(const TPair& pair) {
  return {pair.Partner.Kind, pair.Partner.Color, pair.Partner.Frame,
          pair.Pivot.Kind,   pair.Pivot.Color,   pair.Pivot.Frame};
}

void BoardRenderer::ComposeWell(int p) {
  if (bmpWindow[p].isNull()) return;
  DrawBackground(p);
  // Going along each row lets MarkDrawn join neighbouring gems into one area. The falling gems
  // come last and so lie over the settled ones.
  for (int row = 0; row < BoardRows; ++row)
    for (int col = 0; col < BoardCols; ++col) DrawCell(p, col, row);
  const TPair& pair = state_.CurrentPair[p];
  if (!pair.Pivot.Landed) DrawFallingGem(p, pair.Pivot);
  if (!pair.Partner.Landed) DrawFallingGem(p, pair.Partner);
}

void BoardRenderer::DrawBackground(int p) {
  const QImage& slide = bmpSlide[p];
  // Each picture wraps at its own width, so a narrow picture never makes a wide one
  // jump back; a well without a picture leaves the counter alone.
  const int w = slide.width();
  // One picture pixel of the 24-pixel-cell well per tick, whatever the size.
  const int designWidth = slideDesignWidth_[p];
  const int designOffset = w > 0 && designWidth > 0 ? ScrollOffset(state_.TickCounter, designWidth) : 0;
  const int shown = backgroundOffset_[p];  // the picture's column the well showed first
  // At cell size 36 a picture of design width 400 is 600 wide, so offsets 4, 5 and 6 become
  // columns 6, 7 and 9: the shift then varies between one and two pixels. The 64-bit product
  // cannot overflow. Without a picture both widths are 0 and the division is skipped.
  backgroundOffset_[p] = w == designWidth ? designOffset
                                          : static_cast<int>(static_cast<std::int64_t>(designOffset) * w / designWidth);
  // The clean background is only read by the clear animation: it is made from the
  // picture when asked for.
  viewCurrent_[p] = false;
  QImage& well = bmpWindow[p];
  const int wellWidth = well.width();
  const int wellHeight = well.height();
  const int offset = backgroundOffset_[p];
  // Wrapping makes the step past the picture's end a small one: from column 399 to 0 at width 400
  // is a shift of 1. A step back by one comes out as 399 instead.
  const int shift = w > 0 ? ScrollOffset(offset - shown, w) : 0;
  const int capacity = strip_[p].width() * strip_[p].height();
  if (!stripFilled_[p] || shift >= wellWidth || stripStart_[p] + shift + wellWidth * wellHeight > capacity) {
    // A new picture, a leap, or the strip's end: the whole picture from the start.
    ShowStripAt(p, 0);
    FillFromSlide(p, well, 0, offset, wellWidth, 0, wellHeight);
    stripFilled_[p] = true;
  } else {
    // Repairs use the old offset and must be done before the start moves, while the rectangles
    // still match the window. The reference `well` then shows the moved window, where the last
    // `shift` columns hold pixels of the following row or unused strip memory and are filled anew.
    for (const QRect& area : drawn_[p])
      FillFromSlide(p, well, area.x(), shown + area.x(), area.width(), area.top(), area.bottom() + 1);
    if (shift > 0) {
      ShowStripAt(p, stripStart_[p] + shift);
      FillFromSlide(p, well, wellWidth - shift, offset + wellWidth - shift, shift, 0, wellHeight);
    }
  }
  drawn_[p].clear();
}

void BoardRenderer::CopyBackground(int p, QImage& target) const {
  FillFromSlide(p, target, 0, backgroundOffset_[p], target.width(), 0, target.height());
}

void BoardRenderer::FillFromSlide(int p, QImage& target, int x, int from, int width, int top, int bottom) const {
  const QImage& slide = bmpSlide[p];
  const int w = slide.width();
  // Clamped to [top, bottom], so a picture that ends above `top` yields no picture rows and the
  // whole range turns black.
  const int rows = w > 0 ? std::max(top, std::min(bottom, slide.height())) : top;
  const auto targetStride = target.bytesPerLine();
  uchar* targetBits = target.bits() + static_cast<std::ptrdiff_t>(x) * 4;
  if (rows > top) {
    // Past the picture's right edge the well goes on from its left edge, as often as
    // a narrow picture needs.
    const int first = ScrollOffset(from, w);
    const auto slideStride = slide.bytesPerLine();
    const uchar* slideBits = slide.constBits();
    for (int y = top; y < rows; ++y) {
      const uchar* src = slideBits + y * slideStride;
      uchar* dst = targetBits + y * targetStride;
      // Only the first run starts inside the picture; later ones start at column 0. With w 100,
      // from 250 and width 240, the runs are 50, 100 and 90 pixels.
      for (int column = first, left = width; left > 0; column = 0) {
        const int run = std::min(w - column, left);
        std::memcpy(dst, src + column * 4, static_cast<std::size_t>(run) * 4);
        dst += run * 4;
        left -= run;
      }
    }
  }
  // Below a picture that is not as high as the well, and with no picture at all: black.
  for (int y = rows; y < bottom; ++y)
    std::fill_n(reinterpret_cast<QRgb*>(targetBits + y * targetStride), width, qRgb(0, 0, 0));
}

const QImage& BoardRenderer::View(int p) const {
  // Filled at most once between redraws, however many cells ShrinkCell works on; DrawBackground
  // clears the flag when the offset may have changed.
  if (!viewCurrent_[p] && !bmpView[p].isNull()) {
    CopyBackground(p, bmpView[p]);
    viewCurrent_[p] = true;
  }
  return bmpView[p];
}

void BoardRenderer::DrawCell(int p, int col, int row) {
  const TCell& cell = state_.Board[p](col, row);
  if (const QImage* sprite = sprites_.Choose(cell.Kind, cell.Color, cell.Frame)) {
    const QPoint at(col * cell_, row * cell_);
    DrawSprite(bmpWindow[p], at, *sprite);
    MarkDrawn(p, QRect(at, sprite->size()));
  }
}

void BoardRenderer::DrawFallingGem(int p, const TFallingGem& gem) {
  if (state_.GameOver[p]) return;
  if (const QImage* sprite = sprites_.Choose(gem.Kind, gem.Color, gem.Frame)) {
    // Y is in design pixels and is scaled here: 25 at cell size 36 gives 37. A gem partly outside
    // the well is clipped by DrawMasked, and MarkDrawn clips its area likewise.
    const QPoint at(gem.Col * cell_, Device(gem.Y));
    DrawSprite(bmpWindow[p], at, *sprite);
    MarkDrawn(p, QRect(at, sprite->size()));
  }
}

void BoardRenderer::DrawNextPair(int p) {
  QImage& next = bmpNext[p];
  if (next.isNull()) return;
  // Sprites skip their transparent pixels, so the previous pair would show through without this.
  next.fill(Qt::black);
  const TPair& pair = state_.NextPair[p];
  if (const QImage* sprite =
          sprites_.Choose(pair.Partner.Kind, pair.Partner.Color, pair.Partner.Frame))
    DrawSprite(next, QPoint(0, 0), *sprite);
  // The preview's lower square shows only a plain gem or a drip.
  if (pair.Pivot.Kind == gkBlock || pair.Pivot.Kind == gkDrip) {
    if (const QImage* sprite = sprites_.Choose(pair.Pivot.Kind, pair.Pivot.Color, pair.Pivot.Frame))
      DrawSprite(next, QPoint(0, cell_), *sprite);
  }
}

void BoardRenderer::ShrinkCell(int p, int col, int row, int step) {
  QImage& window = bmpWindow[p];
  const QImage& view = View(p);
  if (window.isNull() || step < 0 || step >= ShrinkSteps) return;
  const int n = cell_;
  const QRect cell(col * n, row * n, n, n);
  if (!window.rect().contains(cell)) return;
  // Lets the next redraw restore the cell, even where this step has already put clean background.
  MarkDrawn(p, cell);

  // The scratch copy of what the cell shows now; each step starts from the last.
  std::vector<QRgb>& scratch = scratch_;
  scratch.resize(static_cast<std::size_t>(n) * n);
  for (int y = 0; y < n; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(window.constScanLine(cell.y() + y));
    std::memcpy(&scratch[y * n], line + cell.x(), n * sizeof(QRgb));
  }
  for (int y = 0; y < n; ++y) {
    const auto* clean = reinterpret_cast<const QRgb*>(view.constScanLine(cell.y() + y));
    auto* line = reinterpret_cast<QRgb*>(window.scanLine(cell.y() + y));
    std::memcpy(line + cell.x(), clean + cell.x(), n * sizeof(QRgb));
  }
  // A plain stretch: every target pixel takes the nearest source pixel, no filter. The
  // inset grows with the cell, 3 design pixels a step.
  const int inset = Device(3 * step);
  const QRect target = cell.adjusted(inset, inset, -inset, -inset);
  const int size = target.width();
  for (int y = 0; y < size; ++y) {
    auto* line = reinterpret_cast<QRgb*>(window.scanLine(target.y() + y));
    // At cell size 24, step 1 leaves 18 rows, which read source rows 0, 1, 2, 4, 5, 6, 8 and so
    // on, skipping every fourth.
    const QRgb* src = &scratch[(y * n / size) * n];
    for (int x = 0; x < size; ++x) line[target.x() + x] = src[x * n / size];
  }
}

namespace {

// One row of a masked copy: pixels whose alpha is 0 are skipped, the rest copied
// as opaque. A loop the compiler turns into vector code.
template <int Width>
inline void MaskedRow(const QRgb* src, QRgb* dst, int width = Width) {
  // A positive Width fixes the loop count at compile time; 0 selects the runtime width.
  for (int x = 0; x < (Width > 0 ? Width : width); ++x) {
    const QRgb pixel = src[x];
    dst[x] = (pixel & 0xff000000u) != 0 ? (pixel | 0xff000000u) : dst[x];
  }
}

}  // namespace

const std::vector<BoardRenderer::Span>* BoardRenderer::SpansOf(const QImage& sprite) {
  // Row, start and length are stored in one byte each, so larger sprites go through DrawMasked.
  if (sprite.width() > 255 || sprite.height() > 255) return nullptr;
  if (sprite.format() != QImage::Format_ARGB32_Premultiplied &&
      sprite.format() != QImage::Format_ARGB32)
    return nullptr;
  // The cache key changes when an image is modified, so altered pixels get new runs. A fully
  // transparent sprite gets an empty list, which differs from nullptr: nothing is drawn and there
  // is no fallback.
  auto [entry, added] = spans_.try_emplace(sprite.cacheKey());
  if (added) {
    for (int y = 0; y < sprite.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(sprite.constScanLine(y));
      for (int x = 0; x < sprite.width();) {
        if (qAlpha(line[x]) == 0) {
          ++x;
          continue;
        }
        const int start = x;
        while (x < sprite.width() && qAlpha(line[x]) != 0) ++x;
        entry->second.push_back({static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(start),
                                 static_cast<std::uint8_t>(x - start)});
      }
    }
  }
  return &entry->second;
}

void BoardRenderer::DrawSprite(QImage& target, QPoint at, const QImage& sprite) {
  // The run loop does no clipping, so a sprite reaching over the edge must take the slower path or
  // it would write outside the target.
  const std::vector<Span>* spans =
      target.rect().contains(QRect(at, sprite.size())) ? SpansOf(sprite) : nullptr;
  if (!spans) {
    DrawMasked(target, at, sprite);
    return;
  }
  const auto targetStride = target.bytesPerLine();
  const auto spriteStride = sprite.bytesPerLine();
  uchar* origin = target.bits() + at.y() * targetStride + at.x() * 4;
  const uchar* spriteBits = sprite.constBits();
  for (const Span& span : *spans) {
    const auto* src = reinterpret_cast<const QRgb*>(spriteBits + span.row * spriteStride) + span.x;
    auto* dst = reinterpret_cast<QRgb*>(origin + span.row * targetStride) + span.x;
    for (int i = 0; i < span.length; ++i) dst[i] = src[i] | 0xff000000u;
  }
}

void DrawMasked(QImage& target, QPoint at, const QImage& sprite) {
  assert(Is32Bit(target));
  const QImage* source = &sprite;
  QImage converted;
  if (sprite.format() != QImage::Format_ARGB32_Premultiplied &&
      sprite.format() != QImage::Format_ARGB32) {
    converted = sprite.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    source = &converted;
  }
  // A 24-pixel sprite placed at y -10 keeps 14 rows: the area starts at target row 0 and sy is 10,
  // so copying begins at the sprite's eleventh row.
  const QRect area = QRect(at, source->size()) & target.rect();
  if (area.isEmpty()) return;
  const int sx = area.x() - at.x();
  const int sy = area.y() - at.y();
  const auto targetStride = target.bytesPerLine();
  const auto sourceStride = source->bytesPerLine();
  uchar* targetBits = target.bits() + area.y() * targetStride + area.x() * 4;
  const uchar* sourceBits = source->constBits() + sy * sourceStride + sx * 4;
  const bool wholeCell = area.width() == CellSize;
  for (int y = 0; y < area.height(); ++y) {
    const auto* src = reinterpret_cast<const QRgb*>(sourceBits + y * sourceStride);
    auto* dst = reinterpret_cast<QRgb*>(targetBits + y * targetStride);
    if (wholeCell)
      MaskedRow<CellSize>(src, dst);
    else
      MaskedRow<0>(src, dst, area.width());
  }
}



}  // namespace glintrow
