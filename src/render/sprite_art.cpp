#include "render/sprite_art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace glintrow {
namespace {

constexpr int kSize = CellSize;
// The sheet being drawn is this many times the 24 x 24 design: the shapes are the same, only the
// pixels finer.
int gScale = 1;
// Sprites are painted this many times larger and reduced, so edges and facets get exact coverage.
constexpr int kOversample = 4;

// Three tones of each gem colour: the shadow, the body and the lit side.
struct Palette {
  QColor deep, base, bright;
};

// In gem colour order: green, red, blue, pink (a violet-magenta), yellow, brown (an orange).
const Palette kGemColors[6] = {
    {QColor(6, 84, 38), QColor(38, 186, 72), QColor(178, 255, 170)},
    {QColor(96, 6, 22), QColor(222, 28, 44), QColor(255, 160, 150)},
    {QColor(12, 30, 120), QColor(40, 108, 238), QColor(170, 214, 255)},
    {QColor(78, 14, 104), QColor(186, 58, 218), QColor(248, 182, 255)},
    {QColor(150, 96, 0), QColor(246, 212, 28), QColor(255, 252, 196)},
    {QColor(138, 52, 0), QColor(252, 134, 22), QColor(255, 214, 150)},
};
const Palette kDiamond = {QColor(128, 40, 150), QColor(228, 128, 236), QColor(255, 236, 255)};
const Palette kIce = {QColor(52, 120, 170), QColor(150, 212, 246), QColor(240, 252, 255)};
const QColor kOutline(14, 10, 20);

QColor Mix(const QColor& a, const QColor& b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// l = 0 is the shadow tone, 0.5 the body, 1 the lit tone.
QColor Tone(const Palette& p, double l) {
  return l < 0.5 ? Mix(p.deep, p.base, l * 2) : Mix(p.base, p.bright, l * 2 - 1);
}

// Brightness of a face whose outward normal is n, lit from the upper left: 0 .. 1.
double Lit(QPointF n) {
  const double len = std::hypot(n.x(), n.y());
  const double d = (n.x() * -0.6 + n.y() * -0.8) / (len > 0 ? len : 1);
  return 0.5 + 0.5 * d;
}

QPen OutlinePen(double width = 1.1) {
  QPen pen(kOutline, width);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

// Averages each kOversample x kOversample block, then makes the mask one bit deep: half-covered
// pixels become opaque and take the dark outline colour where they were thin.
QImage Reduce(const QImage& big) {
  const int size = kSize * gScale;
  QImage small(size, size, QImage::Format_ARGB32_Premultiplied);
  constexpr int n = kOversample * kOversample;
  for (int y = 0; y < size; ++y) {
    auto* out = reinterpret_cast<QRgb*>(small.scanLine(y));
    for (int x = 0; x < size; ++x) {
      int r = 0, g = 0, b = 0, a = 0;
      for (int dy = 0; dy < kOversample; ++dy) {
        const auto* in = reinterpret_cast<const QRgb*>(big.constScanLine(y * kOversample + dy));
        for (int dx = 0; dx < kOversample; ++dx) {
          const QRgb p = in[x * kOversample + dx];
          r += qRed(p);
          g += qGreen(p);
          b += qBlue(p);
          a += qAlpha(p);
        }
      }
      r /= n;
      g /= n;
      b /= n;
      a /= n;
      if (a < 128) {
        out[x] = 0;
        continue;
      }
      const int k = 255 - a;
      out[x] = qRgba(std::min(255, r + kOutline.red() * k / 255),
                     std::min(255, g + kOutline.green() * k / 255),
                     std::min(255, b + kOutline.blue() * k / 255), 255);
    }
  }
  return small;
}

// Paints with coordinates in sprite pixels (0 .. 24) and returns the finished sprite.
template <class Paint>
QImage Render(Paint&& paint) {
  const int size = kSize * gScale * kOversample;
  QImage big(size, size, QImage::Format_ARGB32_Premultiplied);
  big.fill(Qt::transparent);
  QPainter painter(&big);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(kOversample * gScale, kOversample * gScale);
  paint(painter);
  painter.end();
  return Reduce(big);
}

void FillPolygon(QPainter& p, const QPolygonF& poly, const QColor& c) {
  p.setPen(QPen(c, 0.15));  // a hair of its own colour closes the seams between facets
  p.setBrush(c);
  p.drawPolygon(poly);
}

// A four-pointed twinkle centred at c.
void Twinkle(QPainter& p, QPointF c, double arm, double alpha) {
  QPainterPath star;
  const double w = arm * 0.22;
  star.moveTo(c.x(), c.y() - arm);
  star.quadTo(c.x() + w * 0.3, c.y() - w * 0.3, c.x() + arm, c.y());
  star.quadTo(c.x() + w * 0.3, c.y() + w * 0.3, c.x(), c.y() + arm);
  star.quadTo(c.x() - w * 0.3, c.y() + w * 0.3, c.x() - arm, c.y());
  star.quadTo(c.x() - w * 0.3, c.y() - w * 0.3, c.x(), c.y() - arm);
  p.setPen(Qt::NoPen);
  QRadialGradient glow(c, arm * 0.7);
  glow.setColorAt(0, QColor(255, 255, 255, static_cast<int>(160 * alpha)));
  glow.setColorAt(1, QColor(255, 255, 255, 0));
  p.setBrush(glow);
  p.drawEllipse(c, arm * 0.7, arm * 0.7);
  p.setBrush(QColor(255, 255, 255, static_cast<int>(255 * alpha)));
  p.drawPath(star);
}

double LinearLuminance(const QColor& c) {
  auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

// The colour-blind symbols: one shape per gem colour, telling the colours apart by shape alone.
// White on the dark bodies and near-black on the light ones (whichever contrasts more), rimmed
// in the other. Centred at c, about 2r across.
void GemSymbol(QPainter& p, int color, QPointF c, double r) {
  QPainterPath shape;
  switch (color) {
    case gcGreen:  // a disc
      shape.addEllipse(c, r * 0.72, r * 0.72);
      break;
    case gcRed:  // a triangle, point up
      shape.moveTo(c.x(), c.y() - r);
      shape.lineTo(c.x() + r * 0.95, c.y() + r * 0.7);
      shape.lineTo(c.x() - r * 0.95, c.y() + r * 0.7);
      shape.closeSubpath();
      break;
    case gcBlue:  // a square
      shape.addRect(QRectF(c.x() - r * 0.82, c.y() - r * 0.82, r * 1.64, r * 1.64));
      break;
    case gcPink: {  // a plus
      const double w = r * 0.36;
      shape.addRect(QRectF(c.x() - w, c.y() - r, 2 * w, 2 * r));
      shape.addRect(QRectF(c.x() - r, c.y() - w, 2 * r, 2 * w));
      shape.setFillRule(Qt::WindingFill);
      shape = shape.simplified();
      break;
    }
    case gcYellow:  // a five-pointed star
      for (int i = 0; i < 10; ++i) {
        const double a = (i * 36.0 - 90) * std::numbers::pi / 180;
        const double rr = i % 2 ? r * 0.45 : r * 1.05;
        const QPointF q = c + QPointF(std::cos(a), std::sin(a)) * rr;
        if (i == 0) shape.moveTo(q); else shape.lineTo(q);
      }
      shape.closeSubpath();
      break;
    default: {  // orange: a ring, hollow in the middle
      shape.addEllipse(c, r * 0.98, r * 0.98);
      shape.addEllipse(c, r * 0.36, r * 0.36);
      break;
    }
  }
  const bool light = SymbolInk(color) != QColor(Qt::white);
  QPen rim(light ? QColor(255, 255, 255, 200) : kOutline, light ? 0.7 : 1.0);
  rim.setJoinStyle(Qt::RoundJoin);
  p.setPen(rim);
  p.setBrush(SymbolInk(color));
  p.drawPath(shape);
}

// The plain gem: an octagonal step cut with a flat table, eight bevels and a glint. Painted in
// sprite units (0 .. 24), for the sprites and for the game's icon.
auto JewelPainter(const Palette& pal) {
  return [&pal](QPainter& p) {
    const double o0 = 0.6, o1 = 23.4, oc = 5.2;  // outer edge and its corner cut
    const double i0 = 6.2, i1 = 17.8, ic = 2.6;  // the table
    const QPointF outer[8] = {{o0 + oc, o0}, {o1 - oc, o0}, {o1, o0 + oc}, {o1, o1 - oc},
                              {o1 - oc, o1}, {o0 + oc, o1}, {o0, o1 - oc}, {o0, o0 + oc}};
    const QPointF inner[8] = {{i0 + ic, i0}, {i1 - ic, i0}, {i1, i0 + ic}, {i1, i1 - ic},
                              {i1 - ic, i1}, {i0 + ic, i1}, {i0, i1 - ic}, {i0, i0 + ic}};
    for (int i = 0; i < 8; ++i) {
      const int j = (i + 1) % 8;
      const QPointF mid = (outer[i] + outer[j]) / 2 - QPointF(12, 12);
      QPolygonF facet;
      facet << outer[i] << outer[j] << inner[j] << inner[i];
      FillPolygon(p, facet, Tone(pal, 0.08 + 0.9 * Lit(mid)));
    }
    QPolygonF table;
    for (const QPointF& q : inner) table << q;
    QLinearGradient tableShade(i0, i0, i1, i1);
    tableShade.setColorAt(0, Tone(pal, 0.78));
    tableShade.setColorAt(0.55, Tone(pal, 0.52));
    tableShade.setColorAt(1, Tone(pal, 0.4));
    p.setPen(Qt::NoPen);
    p.setBrush(tableShade);
    p.drawPolygon(table);
    // Faint seams where the bevels meet the table and each other.
    p.setPen(QPen(QColor(255, 255, 255, 70), 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(table);
    p.setPen(QPen(QColor(0, 0, 0, 45), 0.5));
    for (int i = 0; i < 8; ++i) p.drawLine(outer[i], inner[i]);
    // A soft streak across the table and a glint on the lit corner.
    p.setPen(Qt::NoPen);
    QPolygonF streak;
    streak << QPointF(i0 + 1.2, i0 + 6.5) << QPointF(i0 + 6.5, i0 + 1.2)
           << QPointF(i0 + 8.8, i0 + 1.2) << QPointF(i0 + 1.2, i0 + 8.8);
    p.setBrush(QColor(255, 255, 255, 80));
    p.drawPolygon(streak);
    Twinkle(p, QPointF(6.2, 6.0), 3.6, 0.95);
    // Outline last, over everything.
    QPolygonF rim;
    for (const QPointF& q : outer) rim << q;
    p.setPen(OutlinePen(1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(rim);
  };
}

// symbol < 0: none.
QImage Jewel(const Palette& pal, int symbol = -1) {
  return Render([&](QPainter& p) {
    JewelPainter(pal)(p);
    if (symbol >= 0) GemSymbol(p, symbol, QPointF(12.4, 12.4), 5.4);
  });
}

// The wheel: a shaded ring of the colour around a two-tone swirl that turns a quarter per frame.
QImage Wheel(const Palette& pal, int frame, int symbol = -1) {
  return Render([&](QPainter& p) {
    const QPointF c(12, 12);
    const double rOut = 11.3, rIn = 6.9;
    QPainterPath ring;
    ring.addEllipse(c, rOut, rOut);
    ring.addEllipse(c, rIn, rIn);
    QLinearGradient ringShade(2, 1, 20, 23);
    ringShade.setColorAt(0, Tone(pal, 0.95));
    ringShade.setColorAt(0.45, Tone(pal, 0.55));
    ringShade.setColorAt(1, Tone(pal, 0.12));
    p.setPen(Qt::NoPen);
    p.setBrush(ringShade);
    p.drawPath(ring);
    // Grooves across the ring read as a turning rim.
    p.setPen(QPen(QColor(0, 0, 0, 110), 0.7, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 8; ++i) {
      const double a = (i * 45.0 + 22.5) * std::numbers::pi / 180;
      const QPointF d(std::cos(a), std::sin(a));
      p.drawLine(c + d * (rIn + 1.0), c + d * (rOut - 1.0));
    }
    // Bright bevel on the ring's upper left, dark one inside.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 140), 0.9, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(c.x() - rOut + 1, c.y() - rOut + 1, 2 * rOut - 2, 2 * rOut - 2), 100 * 16,
              70 * 16);
    // The hub: a socket with a swirl of two tones and two eyes, turned by the frame.
    p.setPen(Qt::NoPen);
    QRadialGradient socket(c + QPointF(1.5, 1.5), rIn);
    socket.setColorAt(0, Tone(pal, 0.3));
    socket.setColorAt(1, Tone(pal, 0.06));
    p.setBrush(socket);
    p.drawEllipse(c, rIn, rIn);
    const double r = rIn - 1.3;
    p.save();
    p.translate(c);
    p.rotate(90.0 * frame);
    QPainterPath light;
    light.moveTo(0, -r);
    light.arcTo(QRectF(-r, -r, 2 * r, 2 * r), 90, 180);  // left half
    light.arcTo(QRectF(-r / 2, 0, r, r), 270, -180);        // bulge into the right half
    light.arcTo(QRectF(-r / 2, -r, r, r), 270, 180);        // notch from the left half
    light.closeSubpath();
    QRadialGradient glow(QPointF(-r * 0.4, -r * 0.4), r * 1.4);
    glow.setColorAt(0, Tone(pal, 1.0));
    glow.setColorAt(1, Tone(pal, 0.72));
    p.setBrush(glow);
    p.drawPath(light);
    p.setBrush(Tone(pal, 0.06));
    p.drawEllipse(QPointF(0, r / 2), r * 0.2, r * 0.2);
    p.setBrush(Tone(pal, 0.95));
    p.drawEllipse(QPointF(0, -r / 2), r * 0.2, r * 0.2);
    p.restore();
    p.setPen(OutlinePen(1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, rOut, rOut);
    p.setPen(QPen(kOutline, 0.9));
    p.drawEllipse(c, rIn, rIn);
    // Upright whatever the frame, so it reads at a glance while the hub turns.
    if (symbol >= 0) GemSymbol(p, symbol, c, 4.6);
  });
}

// The diamond: a brilliant seen from the side, its light moving over the facets and a twinkle
// hopping from facet to facet.
QImage Diamond(int frame) {
  return Render([&](QPainter& p) {
    const QPointF t1(7.4, 2.6), t2(16.6, 2.6);                     // table
    const QPointF g[5] = {{0.7, 8.8}, {6.3, 8.8}, {12, 8.8}, {17.7, 8.8}, {23.3, 8.8}};  // girdle
    const QPointF culet(12, 23.2);
    const QPointF crown[5][3] = {{g[0], t1, g[1]}, {t1, g[2], g[1]}, {t1, t2, g[2]},
                                 {t2, g[3], g[2]}, {t2, g[4], g[3]}};
    const double crownLight[5] = {0.85, 0.7, 0.95, 0.6, 0.45};
    const double pavilionLight[4] = {0.55, 0.38, 0.26, 0.12};
    // Light drifts across the stone: each frame brightens another facet.
    for (int i = 0; i < 5; ++i) {
      QPolygonF facet;
      facet << crown[i][0] << crown[i][1] << crown[i][2];
      const double boost = (i == (frame * 2) % 5) ? 0.12 : 0.0;
      FillPolygon(p, facet, Tone(kDiamond, crownLight[i] + boost));
    }
    for (int i = 0; i < 4; ++i) {
      QPolygonF facet;
      facet << g[i] << g[i + 1] << culet;
      const double boost = (i == (frame + 1) % 4) ? 0.16 : 0.0;
      FillPolygon(p, facet, Tone(kDiamond, pavilionLight[i] + boost));
    }
    // Long pavilion facets from the girdle midpoints give the brilliant its sparkle lines.
    p.setPen(QPen(QColor(255, 255, 255, 90), 0.45));
    for (int i = 0; i < 4; ++i) p.drawLine((g[i] + g[i + 1]) / 2, culet);
    p.setPen(QPen(QColor(255, 255, 255, 150), 0.6));
    p.drawLine(g[0], g[4]);
    p.setPen(QPen(QColor(255, 255, 255, 110), 0.45));
    for (int i = 0; i < 5; ++i) {
      p.drawLine(crown[i][0], crown[i][1]);
      p.drawLine(crown[i][1], crown[i][2]);
    }
    const QPointF spot[4] = {{7.0, 6.2}, {16.8, 6.6}, {14.4, 13.2}, {8.6, 12.0}};
    const double size[4] = {4.6, 3.8, 4.4, 3.6};
    Twinkle(p, spot[frame], size[frame], 1.0);
    Twinkle(p, spot[(frame + 2) % 4], 1.7, 0.75);
    QPolygonF rim;
    rim << t1 << t2 << g[4] << culet << g[0];
    p.setPen(OutlinePen(1.15));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(rim);
  });
}

// The drip: a glossy drop with a highlight and a rim of reflected light.
QImage Drop(const Palette& pal, int symbol = -1) {
  return Render([&](QPainter& p) {
    const QPointF c(12, 15.2);
    const double r = 7.9;
    QPainterPath drop;
    drop.moveTo(12, 0.7);
    drop.cubicTo(13.6, 4.6, c.x() + r, 9.6, c.x() + r, c.y());
    drop.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 0, -180);
    drop.cubicTo(c.x() - r, 9.6, 10.4, 4.6, 12, 0.7);
    drop.closeSubpath();
    QRadialGradient body(QPointF(9.6, 12.4), 11.5, QPointF(9.2, 11.6));
    body.setColorAt(0, Tone(pal, 0.8));
    body.setColorAt(0.5, Tone(pal, 0.5));
    body.setColorAt(1, Tone(pal, 0.08));
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawPath(drop);
    // Reflected light along the lower right rim.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Tone(pal, 0.78), 1.0, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(c.x() - r + 1.6, c.y() - r + 1.6, 2 * r - 3.2, 2 * r - 3.2), -20 * 16,
              -70 * 16);
    // The gloss: a tilted oval and a dot.
    p.setPen(Qt::NoPen);
    p.save();
    p.translate(8.8, 12.6);
    p.rotate(-28);
    p.setBrush(QColor(255, 255, 255, 215));
    p.drawEllipse(QPointF(0, 0), 1.6, 3.1);
    p.restore();
    p.setBrush(QColor(255, 255, 255, 190));
    p.drawEllipse(QPointF(10.6, 7.6), 0.9, 0.9);
    p.setPen(OutlinePen(1.15));
    p.setBrush(Qt::NoBrush);
    p.drawPath(drop);
    if (symbol >= 0) GemSymbol(p, symbol, QPointF(12.6, 15.6), 4.6);
  });
}

// Which ways an ice gem clears: the direction bits of Ice().
enum IceWay { kIceDown = 1, kIceSideways = 2 };

// The ice: a frosted block that fills the cell, with dark arrows that say what it clears. Vertical
// ice clears its column from its own row down, so it points down only; horizontal ice points left
// and right; cross ice both. From frame 0 to 3 the arrowheads run outward along their grooves.
QImage Ice(int ways, int frame) {
  return Render([&](QPainter& p) {
    const QPointF c(12, 12);
    const double o0 = 0.6, o1 = 23.4, oc = 4.6;
    QPolygonF block;
    block << QPointF(o0 + oc, o0) << QPointF(o1 - oc, o0) << QPointF(o1, o0 + oc)
          << QPointF(o1, o1 - oc) << QPointF(o1 - oc, o1) << QPointF(o0 + oc, o1)
          << QPointF(o0, o1 - oc) << QPointF(o0, o0 + oc);
    QLinearGradient frost(2, 2, 22, 22);
    frost.setColorAt(0, Tone(kIce, 0.95));
    frost.setColorAt(0.5, Tone(kIce, 0.62));
    frost.setColorAt(1, Tone(kIce, 0.32));
    p.setPen(Qt::NoPen);
    p.setBrush(frost);
    p.drawPolygon(block);
    // Cracks in the frost, and a bright rim on the lit side.
    p.setPen(QPen(QColor(255, 255, 255, 150), 0.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3.5, 8.5), QPointF(8.0, 4.0));
    p.drawLine(QPointF(16.5, 20.0), QPointF(20.5, 15.5));
    p.setPen(QPen(QColor(255, 255, 255, 200), 1.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(o0 + oc, o0 + 1.0), QPointF(o1 - oc, o0 + 1.0));
    p.drawLine(QPointF(o0 + 1.0, o0 + oc), QPointF(o0 + 1.0, o1 - oc));

    const QColor ink(18, 46, 112);
    // The lines it clears: a groove from the centre to the block's edge in each direction.
    auto groove = [&](double degrees) {
      p.save();
      p.translate(c);
      p.rotate(degrees);
      p.setPen(QPen(QColor(18, 46, 112, 150), 2.0, Qt::SolidLine, Qt::FlatCap));
      p.drawLine(QPointF(0, 0), QPointF(0, 10.8));
      p.restore();
    };
    // A broad arrowhead pointing away from the centre, its tip `tip` pixels out: it runs
    // outward along its groove frame by frame and starts again.
    const double tip = 7.2 + 1.4 * frame;
    auto arrow = [&](double degrees) {
      p.save();
      p.translate(c);
      p.rotate(degrees);
      QPolygonF head;
      head << QPointF(0, tip) << QPointF(4.6, tip - 4.9) << QPointF(-4.6, tip - 4.9);
      p.setPen(QPen(QColor(255, 255, 255, 235), 0.8, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
      p.setBrush(ink);
      p.drawPolygon(head);
      p.restore();
    };
    // Rotations that turn "down" (+y) into each way.
    std::vector<double> angles;
    if (ways & kIceDown) angles.push_back(0);
    if (ways & kIceSideways) {
      angles.push_back(90);   // left
      angles.push_back(-90);  // right
    }
    for (double a : angles) groove(a);
    for (double a : angles) arrow(a);
    // The frozen heart the arrows leave from.
    p.setPen(QPen(ink, 0.8));
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(c, 1.6, 1.6);
    p.setPen(OutlinePen(1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(block);
  });
}

}  // namespace

QColor SymbolInk(int color) {
  const double body = LinearLuminance(kGemColors[color].base);
  const double onWhite = 1.05 / (body + 0.05);
  const double onDark = (body + 0.05) / (LinearLuminance(kOutline) + 0.05);
  return onWhite >= onDark ? QColor(Qt::white) : kOutline;
}

std::vector<QImage> DrawSpriteSheet(int scale) {
  gScale = scale;
  std::vector<QImage> sheet(SpriteSheetCount);
  for (int c = 0; c < ColorCount; ++c) {
    sheet[SheetBlocks + c] = Jewel(kGemColors[c]);
    sheet[SheetDrips + c] = Drop(kGemColors[c]);
    for (int f = 0; f < AnimationFrames; ++f)
      sheet[SheetWheels + c * AnimationFrames + f] = Wheel(kGemColors[c], f);
  }
  for (int f = 0; f < AnimationFrames; ++f) {
    sheet[SheetDiamond + f] = Diamond(f);
    sheet[SheetIceVert + f] = Ice(kIceDown, f);
    sheet[SheetIceHorz + f] = Ice(kIceSideways, f);
    sheet[SheetIceAll + f] = Ice(kIceDown | kIceSideways, f);
  }
  gScale = 1;
  return sheet;
}

std::vector<QImage> DrawSymbolSheet(int scale) {
  gScale = scale;
  std::vector<QImage> sheet(SymbolSheetCount);
  for (int c = 0; c < ColorCount; ++c) {
    sheet[SheetBlocks + c] = Jewel(kGemColors[c], c);
    sheet[SheetDrips + c] = Drop(kGemColors[c], c);
    for (int f = 0; f < AnimationFrames; ++f)
      sheet[SheetWheels + c * AnimationFrames + f] = Wheel(kGemColors[c], f, c);
  }
  gScale = 1;
  return sheet;
}

QImage DrawGameIcon(int size) {
  // Small sizes are painted four times larger and reduced smoothly; the edges keep their alpha,
  // as desktops blend icons over any panel.
  const int k = size < 64 ? 4 : 1;
  QImage big(size * k, size * k, QImage::Format_ARGB32_Premultiplied);
  big.fill(Qt::transparent);
  QPainter painter(&big);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size * k / 24.0, size * k / 24.0);
  // A falling pair: a blue gem up left, a red one down right over it.
  constexpr double gem = 0.64;
  for (const auto& [color, at] : {std::pair{2, 0.4}, std::pair{1, 24 - 24 * gem - 0.4}}) {
    painter.save();
    painter.translate(at, at);
    painter.scale(gem, gem);
    JewelPainter(kGemColors[color])(painter);
    painter.restore();
  }
  painter.end();
  if (k == 1) return big;
  return big.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace glintrow
