/*
 * Paints whole tiles in a grid that overshoots the given size.
 */
#include "render/backdrop.h"

#include <QPainter>

namespace glintrow {

void TileBackdrop(QPainter& painter, QSize outer, const QImage& tile) {
  const int tw = tile.width();
  const int th = tile.height();
  // A null image would divide by zero below.
  if (tw <= 0 || th <= 0) return;
  // Width 100, tile 32: 3 + 2 columns, covering the remainder.
  const int columns = outer.width() / tw + 2;
  const int rows = outer.height() / th + 2;
  for (int i = 0; i < columns; ++i)
    for (int j = 0; j < rows; ++j) painter.drawImage(i * tw, j * th, tile);
}

}  // namespace glintrow
