// The warm tiled backdrop behind every window of the game.
#pragma once

#include <QImage>
#include <QSize>

class QPainter;

namespace glintrow {

// Repeats the tile from the top-left corner of the painter's surface; outer is the
// window's size with its frame, which decides how many tiles are drawn.
void TileBackdrop(QPainter& painter, QSize outer, const QImage& tile);

}  // namespace glintrow
