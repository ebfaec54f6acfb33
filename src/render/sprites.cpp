#include "render/sprites.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "engine/types.h"

namespace glintrow {
namespace {

constexpr int kSize = 24;

const QColor kHues[6] = {QColor(40, 190, 60),  QColor(220, 40, 40),  QColor(50, 100, 230),
                         QColor(190, 60, 210), QColor(240, 210, 40), QColor(240, 130, 30)};

QImage Blank() {
  QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// Every pixel ends fully opaque or fully clear: the wells draw sprites without blending.
void OneBitMask(QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = line[x];
      const int a = qAlpha(p);
      if (a < 128) {
        line[x] = 0;
      } else {
        // Premultiplied colour over a near-black outline.
        const int k = 255 - a;
        line[x] = qRgba(qRed(p) + 10 * k / 255, qGreen(p) + 8 * k / 255, qBlue(p) + 12 * k / 255,
                        255);
      }
    }
  }
}

QImage Jewel(const QColor& c) {
  QImage image = Blank();
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QPolygonF octagon;
  octagon << QPointF(5, 0.5) << QPointF(19, 0.5) << QPointF(23.5, 5) << QPointF(23.5, 19)
          << QPointF(19, 23.5) << QPointF(5, 23.5) << QPointF(0.5, 19) << QPointF(0.5, 5);
  painter.setPen(QPen(QColor(10, 8, 12), 1));
  painter.setBrush(c);
  painter.drawPolygon(octagon);
  painter.setBrush(c.lighter(140));
  painter.drawRect(QRectF(7, 7, 10, 10));
  painter.end();
  OneBitMask(image);
  return image;
}

QImage Wheel(const QColor& c, int frame) {
  QImage image = Blank();
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(10, 8, 12), 1));
  painter.setBrush(c);
  painter.drawEllipse(QRectF(1, 1, 22, 22));
  painter.setBrush(QColor(20, 20, 24));
  painter.drawEllipse(QRectF(6, 6, 12, 12));
  painter.translate(12, 12);
  painter.rotate(90.0 * frame + 20);
  painter.setBrush(c.lighter(150));
  painter.drawRect(QRectF(-1.5, -5, 3, 10));
  painter.drawRect(QRectF(-5, -1.5, 5, 3));
  painter.end();
  OneBitMask(image);
  return image;
}

QImage Diamond(int frame) {
  QImage image = Blank();
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QPolygonF shape;
  shape << QPointF(12, 1) << QPointF(23, 12) << QPointF(12, 23) << QPointF(1, 12);
  painter.setPen(QPen(QColor(10, 8, 12), 1));
  painter.setBrush(QColor(220, 120, 240));
  painter.drawPolygon(shape);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  const QPointF spots[4] = {{8, 9}, {15, 8}, {15, 15}, {8, 15}};
  painter.drawEllipse(spots[frame], 2, 2);
  painter.end();
  OneBitMask(image);
  return image;
}

QImage Drop(const QColor& c) {
  QImage image = Blank();
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.moveTo(12, 1);
  path.cubicTo(15, 8, 20, 11, 20, 15.5);
  path.arcTo(QRectF(4, 7.5, 16, 16), 0, -180);
  path.cubicTo(4, 11, 9, 8, 12, 1);
  painter.setPen(QPen(QColor(10, 8, 12), 1));
  painter.setBrush(c);
  painter.drawPath(path);
  painter.end();
  OneBitMask(image);
  return image;
}

// dirs: bit 0 up/down, bit 1 left/right.
QImage Ice(int dirs, int frame) {
  QImage image = Blank();
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(10, 8, 12), 1));
  painter.setBrush(QColor(170, 220, 250));
  QPolygonF crystal;
  crystal << QPointF(12, 6) << QPointF(18, 12) << QPointF(12, 18) << QPointF(6, 12);
  painter.drawPolygon(crystal);
  const double d = 0.5 + frame;  // outward step
  auto arrow = [&](double angle) {
    painter.save();
    painter.translate(12, 12);
    painter.rotate(angle);
    QPolygonF head;
    head << QPointF(0, -7.5 - d) << QPointF(3.5, -4 - d) << QPointF(-3.5, -4 - d);
    painter.drawPolygon(head);
    painter.restore();
  };
  if (dirs & 1) {
    arrow(0);
    arrow(180);
  }
  if (dirs & 2) {
    arrow(90);
    arrow(270);
  }
  painter.end();
  OneBitMask(image);
  return image;
}

QImage Backdrop() {
  QImage image(96, 96, QImage::Format_RGB32);
  for (int y = 0; y < 96; ++y) {
    for (int x = 0; x < 96; ++x) {
      const double v = std::sin(x * 2 * M_PI / 48) * std::cos(y * 2 * M_PI / 32);
      const int s = static_cast<int>(8 * v);
      image.setPixel(x, y, qRgb(150 + s, 110 + s, 70 + s));
    }
  }
  return image;
}

}  // namespace

Sprites::Sprites() {
  for (int c = 0; c < ColorCount; ++c) {
    ImageListBlocks.images.push_back(Jewel(kHues[c]));
    ImageListDrip.images.push_back(Drop(kHues[c]));
    for (int f = 0; f < 4; ++f) ImageListWheel[c].images.push_back(Wheel(kHues[c], f));
  }
  for (int f = 0; f < 4; ++f) {
    ImageListDiamond.images.push_back(Diamond(f));
    ImageListIceVert.images.push_back(Ice(1, f));
    ImageListIceHorz.images.push_back(Ice(2, f));
    ImageListIceAll.images.push_back(Ice(3, f));
  }
  backdropTile_ = Backdrop();
  for (int c = 0; c < ColorCount; ++c) {
    QImage icon(kSize, kSize, QImage::Format_RGB32);
    icon.fill(Qt::black);
    QPainter painter(&icon);
    painter.drawImage(0, 0, ImageListBlocks.images[c]);
    painter.end();
    colorIcons_[c] = icon;
  }
}

const QImage* Sprites::Choose(int kind, int color, int frame) const {
  const SpriteSet* set = nullptr;
  int index = frame;
  switch (kind) {
    case gkBlock: set = &ImageListBlocks; index = color; break;
    case gkWheel:
      if (color < 0 || color >= ColorCount) return nullptr;
      set = &ImageListWheel[color];
      break;
    case gkDiamond: set = &ImageListDiamond; break;
    case gkDrip: set = &ImageListDrip; index = color; break;
    case gkIceVert: set = &ImageListIceVert; break;
    case gkIceHorz: set = &ImageListIceHorz; break;
    case gkIceAll: set = &ImageListIceAll; break;
    default: return nullptr;
  }
  if (index < 0 || index >= static_cast<int>(set->images.size())) return nullptr;
  return &set->images[index];
}

}  // namespace glintrow
