#include "render/backdrop.h"

#include <QPainter>

namespace glintrow {

void TileBackdrop(QPainter& painter, QSize outer, const QImage& tile) {
  if (tile.devicePixelRatio() == 1.0) {
    const int tw = tile.width();
    const int th = tile.height();
    if (tw <= 0 || th <= 0) return;
    const int columns = outer.width() / tw + 2;
    const int rows = outer.height() / th + 2;
    for (int i = 0; i < columns; ++i)
      for (int j = 0; j < rows; ++j) painter.drawImage(i * tw, j * th, tile);
    return;
  }
  // A tile made for a screen of finer pixels lies one of its pixels to one of the screen's.
  const QSizeF t = tile.deviceIndependentSize();
  if (t.width() <= 0 || t.height() <= 0) return;
  const int columns = static_cast<int>(outer.width() / t.width()) + 2;
  const int rows = static_cast<int>(outer.height() / t.height()) + 2;
  for (int i = 0; i < columns; ++i)
    for (int j = 0; j < rows; ++j) painter.drawImage(QPointF(i * t.width(), j * t.height()), tile);
}

}  // namespace glintrow
