// Composes each well off screen: the scrolling background picture, the gems lying
// in the well, the falling pair and the next-pair preview. The finished images are
// handed to a WellScreen in one piece, so the screen never shows a half-drawn well.
// Also does the pixel steps of the clear animation.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/types.h"
#include "render/sprites.h"


namespace glintrow {

// WellWidth, WellHeight and ShrinkSteps come with the rules' numbers.
inline constexpr int NextWidth = CellSize;  // the preview: partner over pivot
inline constexpr int NextHeight = 2 * CellSize;

// Cells and pixels meet here and nowhere else.
inline QPoint CellOrigin(int col, int row) { return {col * CellSize, row * CellSize}; }
inline QRect CellRect(int col, int row) {
  return {CellOrigin(col, row), QSize(CellSize, CellSize)};
}
// A falling gem's top edge is held in pixels and may lie between two rows.
inline QPoint GemOrigin(const TFallingGem& gem) { return {gem.Col * CellSize, gem.Y}; }
// Where step s of the clear animation draws a cell's picture: inset by 3 s on every side.
inline QRect ShrinkRect(int col, int row, int step) {
  return CellRect(col, row).adjusted(3 * step, 3 * step, -3 * step, -3 * step);
}

// Where finished images go. The renderer calls it at the end of a redraw.
class WellScreen {
 public:
  virtual ~WellScreen() = default;
  virtual void PresentWell(int p) = 0;  // bmpWindow[p] is complete
  virtual void PresentNext(int p) = 0;  // bmpNext[p] is complete
};

class BoardRenderer {
 public:
  // Reads the state and changes none of it.
  BoardRenderer(const Sprites& sprites, const GameState& state);

  void SetScreen(WellScreen* screen) { screen_ = screen; }
  // Makes the images the screen shows (the wells and previews) from here on, those made
  // already too, with what they hold: in memory the screen reads straight from, say.
  // `make` gives 32-bit RGB images; plain ones are made without it.
  void SetShownBuffers(std::function<QImage(int width, int height)> make);

  // Makes player p's bitmaps: bmpWindow, bmpView, bmpNext, and an empty bmpSlide.
  void CreateBuffers(int p);
  // The wells drawn with cells `pixels` device pixels square (24 at first; the sprites must
  // be at that size too) for a screen of `ratio` device pixels to the logical one: every
  // buffer made anew at that size, black, and the pictures scaled again from their source.
  void SetCellPixels(int pixels, double ratio = 1.0);
  int CellPixels() const { return cell_; }
  void FreeBuffers();
  // The well's background picture. Scaled to the well's height when it is not
  // already that high; pictures narrower than the well repeat across it.
  void SetSlide(int p, const QImage& picture);

  // Composes well p and presents it; the preview too when it shows another pair than
  // the one presented last.
  void RedrawWell(int p);
  // The steps of RedrawWell without presenting: for a paint handler that draws
  // the images itself.
  void ComposeWell(int p);
  void DrawNextPair(int p);

  // One step of the clear animation on one cell of bmpWindow[p]: the picture left
  // there by the previous step, shrunk into ShrinkRect over the clean background.
  void ShrinkCell(int p, int col, int row, int step);

  // The well as last composed. Its pixels lie in memory the next redraw reuses: a copy
  // to keep is made with copy().
  const QImage& Window(int p) const { return bmpWindow[p]; }
  // The clean background of the last redraw, without gems.
  const QImage& View(int p) const;
  const QImage& Next(int p) const { return bmpNext[p]; }
  const QImage& Slide(int p) const { return bmpSlide[p]; }

 private:
  // What the preview shows: the two gems' kinds, colours and frames.
  using NextShown = std::array<int, 6>;
  static NextShown ShownIn(const TPair& pair);

  // A run of opaque pixels in one row of a sprite.
  struct Span {
    std::uint8_t row, x, length;
  };

  void DrawBackground(int p);
  // The picture at the last redraw's offset, into a well-sized image.
  void CopyBackground(int p, QImage& target) const;
  // Columns [x, x + width) and rows [top, bottom) of target from the picture, target's
  // column x showing the picture's column `from` (wrapped at its width); black where
  // the picture has no rows or there is none.
  void FillFromSlide(int p, QImage& target, int x, int from, int width, int top, int bottom) const;
  // A strip for well p (its pixels black, or none), shown from its start, nothing drawn on it.
  void SetStrip(int p, QImage strip);
  QImage NewStrip() const;
  // bmpWindow[p] made the well-sized image whose first pixel is the strip's pixel `start`.
  void ShowStripAt(int p, int start);
  // What a redraw drew over the picture, to be put back by the next.
  void MarkDrawn(int p, QRect area);
  // A design pixel (of the 24-pixel cell) in device pixels, rounded down.
  int Device(int designPixels) const { return designPixels * cell_ / CellSize; }
  QImage Buffer(int width, int height, bool shown = false) const;
  // bmpSlide[p] from slideSource_[p] at the current cell size.
  void ScaleSlide(int p);
  void DrawCell(int p, int col, int row);
  void DrawFallingGem(int p, const TFallingGem& gem);
  // DrawMasked, faster for sprites that lie wholly inside the target: only the
  // opaque runs are copied, found once per sprite.
  void DrawSprite(QImage& target, QPoint at, const QImage& sprite);
  const std::vector<Span>* SpansOf(const QImage& sprite);

  const Sprites& sprites_;
  const GameState& state_;
  WellScreen* screen_ = nullptr;
  std::function<QImage(int width, int height)> makeShown_;
  std::array<QImage, PlayerCount> bmpWindow, bmpNext, bmpSlide;
  // The well's pixels lie in a strip of memory a cell's height longer than the well, from
  // pixel stripStart_ on. Scrolling the picture by d pixels moves that start on by d:
  // every row then shows the picture d columns further on, but for its last d pixels,
  // which are the next row's first and are drawn anew. A redraw thus puts back only
  // what the last one drew over the picture and the columns scrolled in, and copies
  // the whole picture only when the start reaches the strip's end. The well stays
  // one plain image, rows one after the other, as the screen takes it fastest.
  std::array<QImage, PlayerCount> strip_;
  std::array<int, PlayerCount> stripStart_{};
  std::array<bool, PlayerCount> stripFilled_{};   // the well shows the picture, but for drawn_
  std::array<std::vector<QRect>, PlayerCount> drawn_;
  mutable std::array<QImage, PlayerCount> bmpView;
  std::array<QImage, PlayerCount> slideSource_;
  std::array<int, PlayerCount> slideDesignWidth_{};  // the picture's width in a 24-pixel-cell well
  std::array<int, PlayerCount> backgroundOffset_{};
  int cell_ = CellSize;
  double ratio_ = 1.0;
  std::vector<QRgb> scratch_;                         // ShrinkCell's copy of one cell
  mutable std::array<bool, PlayerCount> viewCurrent_{};
  std::array<std::optional<NextShown>, PlayerCount> nextShown_{};  // as last presented
  std::unordered_map<qint64, std::vector<Span>> spans_;  // by QImage::cacheKey
};

// The background's horizontal offset for a picture `width` (> 0) pixels wide: the
// tick counter wrapped at that width.
int ScrollOffset(std::int32_t counter, int width);

// Draws a sprite unscaled with its one-bit mask: pixels with alpha 0 are skipped,
// all others are copied as they are. Clips at the image's edges.
void DrawMasked(QImage& target, QPoint at, const QImage& sprite);

}  // namespace glintrow
