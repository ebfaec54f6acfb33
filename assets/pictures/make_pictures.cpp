// Makes the two default background pictures of the wells:
//   DEFAULT1.JPG  dusk over layered hills and a still lake (4:3)
//   DEFAULT2.JPG  a moonlit night sky with stars over hills and pines (16:9)
// Both wrap seamlessly from the right edge back to the left, since the wells scroll them
// sideways, and both stay dark and calm enough for the gems in front to read clearly.
//   make_pictures <output folder>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "jpeg_writer.h"

namespace {

constexpr double kPi = std::numbers::pi;

struct Rgb {
  double r = 0, g = 0, b = 0;
};
Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb operator*(Rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }
Rgb Mix(Rgb a, Rgb b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return a * (1 - t) + b * t;
}
Rgb Hex(std::uint32_t v) {
  return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}
double Smooth(double e0, double e1, double x) {
  const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

double Hash(int a, int b, int salt) {
  std::uint32_t h = static_cast<std::uint32_t>(a) * 374761393u +
                    static_cast<std::uint32_t>(b) * 668265263u +
                    static_cast<std::uint32_t>(salt) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xffffff) / static_cast<double>(0xffffff);
}

// Smooth noise along a loop: u in [0, 1) wraps, with `cells` lattice points around it.
double LoopNoise(double u, int cells, int salt) {
  const double f = (u - std::floor(u)) * cells;
  const int i = static_cast<int>(f);
  const double t = f - i;
  const double s = t * t * (3 - 2 * t);
  return Hash(i % cells, 0, salt) * (1 - s) + Hash((i + 1) % cells, 0, salt) * s;
}

double LoopFractal(double u, int cells, int octaves, int salt) {
  double sum = 0, weight = 0, amp = 1;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * LoopNoise(u, cells << o, salt + o * 31);
    weight += amp;
    amp *= 0.5;
  }
  return sum / weight;  // 0 .. 1
}

// 2-D noise that wraps in x every `cellsX` cells (and never needs to in y).
double WrapNoise2(double u, double v, int cellsX, int salt) {
  const double fx = (u - std::floor(u)) * cellsX, fy = v;
  const int ix = static_cast<int>(fx), iy = static_cast<int>(std::floor(fy));
  const double tx = fx - ix, ty = fy - iy;
  const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  auto at = [&](int x, int y) { return Hash(x % cellsX, y, salt); };
  const double a = at(ix, iy) * (1 - sx) + at(ix + 1, iy) * sx;
  const double b = at(ix, iy + 1) * (1 - sx) + at(ix + 1, iy + 1) * sx;
  return a * (1 - sy) + b * sy;
}

class Picture {
 public:
  Picture(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h) {}
  int W() const { return w_; }
  int H() const { return h_; }
  Rgb& At(int x, int y) { return px_[static_cast<std::size_t>(y) * w_ + x]; }
  // Wraps in x, clamps in y.
  Rgb Sample(double x, double y) const {
    int ix = static_cast<int>(std::floor(x)) % w_;
    if (ix < 0) ix += w_;
    const int iy = std::clamp(static_cast<int>(std::lround(y)), 0, h_ - 1);
    const double t = x - std::floor(x);
    const Rgb& a = px_[static_cast<std::size_t>(iy) * w_ + ix];
    const Rgb& b = px_[static_cast<std::size_t>(iy) * w_ + (ix + 1) % w_];
    return Mix(a, b, t);
  }
  // Horizontal distance on the loop.
  double Dx(double x, double cx) const {
    double d = std::fmod(x - cx, w_);
    if (d > w_ / 2.0) d -= w_;
    if (d < -w_ / 2.0) d += w_;
    return d;
  }
  std::vector<unsigned char> Bytes() const {
    std::vector<unsigned char> out(px_.size() * 3);
    for (std::size_t i = 0; i < px_.size(); ++i) {
      const Rgb& p = px_[i];
      // A touch of dither hides banding in the long sky gradients.
      const double d = (Hash(static_cast<int>(i % w_), static_cast<int>(i / w_), 99) - 0.5) / 255;
      out[i * 3] = static_cast<unsigned char>(std::clamp((p.r + d) * 255 + 0.5, 0.0, 255.0));
      out[i * 3 + 1] = static_cast<unsigned char>(std::clamp((p.g + d) * 255 + 0.5, 0.0, 255.0));
      out[i * 3 + 2] = static_cast<unsigned char>(std::clamp((p.b + d) * 255 + 0.5, 0.0, 255.0));
    }
    return out;
  }

 private:
  int w_, h_;
  std::vector<Rgb> px_;
};

// One ridge of land: its top edge as a height for every x (sub-sampled for soft edges), with
// optional pines standing on it.
struct Ridge {
  double base;       // mean height of the top edge, as a fraction of the picture height
  double amplitude;  // of its hills, same unit
  int cells;         // hills around the loop
  int salt;
  double pines = 0;  // how many pines per 100 pixels; 0 for none
  double pineHeight = 0;
};

struct RidgeEdge {
  std::vector<double> top;     // the outline, pines included
  std::vector<double> ground;  // the bare hills
};

RidgeEdge RidgeTop(const Picture& pic, const Ridge& ridge, int sub) {
  const int n = pic.W() * sub;
  std::vector<double> top(n);
  for (int i = 0; i < n; ++i) {
    const double u = (i + 0.5) / n;
    const double hill = LoopFractal(u, ridge.cells, 4, ridge.salt) - 0.5;
    top[i] = (ridge.base - ridge.amplitude * hill * 2) * pic.H();
  }
  if (ridge.pines > 0) {
    const std::vector<double> ground = top;
    const int count = static_cast<int>(pic.W() * ridge.pines / 100);
    for (int t = 0; t < count; ++t) {
      // Pines gather in woods: skip some where a slow noise says the slope is bare.
      const double cx = (t + Hash(t, 1, ridge.salt)) * pic.W() / count;
      if (LoopNoise(cx / pic.W(), 7, ridge.salt + 5) < 0.42) continue;
      const double height = ridge.pineHeight * pic.H() * (0.6 + 0.7 * Hash(t, 2, ridge.salt));
      const double half = height * 0.3;
      const int centre = static_cast<int>(cx * sub) % n;
      const double foot = ground[centre] + height * 0.08;
      for (int k = -static_cast<int>(half * sub) - 1; k <= static_cast<int>(half * sub) + 1; ++k) {
        const double dx = std::abs(k / static_cast<double>(sub));
        if (dx > half) continue;
        // Three tiers of branches give the pine its ragged outline.
        const double slope = 1 - dx / half;
        const double tiers = 0.82 + 0.18 * std::abs(std::sin(slope * 3 * kPi));
        const double y = foot - height * slope * tiers;
        const int i = ((centre + k) % n + n) % n;
        top[i] = std::min(top[i], y);
      }
    }
    return {top, ground};
  }
  return {top, top};
}

// Paints the land below a ridge's top edge. colour(x, y, depth, below) gives the land's colour
// from the depth below the bare hill and the distance below the outline.
template <class Colour>
void PaintRidge(Picture& pic, const Ridge& ridge, double bottom, Colour colour) {
  constexpr int sub = 4;
  const RidgeEdge edge = RidgeTop(pic, ridge, sub);
  const std::vector<double>& top = edge.top;
  const int yEnd = std::min(pic.H(), static_cast<int>(std::ceil(bottom * pic.H())));
  for (int x = 0; x < pic.W(); ++x) {
    double highest = 1e9;
    for (int s = 0; s < sub; ++s) highest = std::min(highest, top[x * sub + s]);
    for (int y = std::max(0, static_cast<int>(highest) - 1); y < yEnd; ++y) {
      double cover = 0;
      for (int s = 0; s < sub; ++s) cover += std::clamp(y + 1.0 - top[x * sub + s], 0.0, 1.0);
      cover /= sub;
      if (cover <= 0) continue;
      // Pixels below the bare hill's edge (pines count as at the edge), so mist and light follow
      // the land, not each tree.
      const double depth = std::max(0.0, y - edge.ground[x * sub + sub / 2]);
      const double below = std::max(0.0, y + 0.5 - top[x * sub + sub / 2]);
      pic.At(x, y) = Mix(pic.At(x, y), colour(x, y, depth, below), cover);
    }
  }
}

// Dusk: a violet sky warming to orange at the horizon, a sun just gone, streaks of cloud,
// four ranges of hills fading into the haze, and a lake that mirrors it all.
Picture Dusk() {
  Picture pic(1152, 864);
  const double waterline = 0.64 * pic.H();
  const double sunX = 0.62 * pic.W(), sunY = waterline - 0.05 * pic.H();
  const Rgb zenith = Hex(0x1b1a40), high = Hex(0x3a2d5c), low = Hex(0x8a4a64),
            horizon = Hex(0xd98a5a);
  for (int y = 0; y < waterline; ++y) {
    const double v = y / waterline;
    Rgb sky = v < 0.45 ? Mix(zenith, high, v / 0.45)
                       : v < 0.8 ? Mix(high, low, (v - 0.45) / 0.35)
                                 : Mix(low, horizon, (v - 0.8) / 0.2);
    for (int x = 0; x < pic.W(); ++x) {
      Rgb c = sky;
      // The afterglow of the sun.
      const double dx = pic.Dx(x, sunX) / pic.W(), dy = (y - sunY) / pic.H();
      const double glow = std::exp(-(dx * dx * 9 + dy * dy * 40));
      c = c + Hex(0xffb070) * (0.35 * glow);
      // Long thin clouds, lit from below near the horizon.
      const double u = static_cast<double>(x) / pic.W();
      const double band = Smooth(0.25, 0.45, v) * (1 - Smooth(0.72, 0.86, v));
      const double n = WrapNoise2(u, y / 9.0, 9, 7) * 0.6 + WrapNoise2(u, y / 4.0, 23, 8) * 0.4;
      const double cloud = Smooth(0.55, 0.8, n) * band;
      const Rgb cloudLit = Mix(Hex(0x6a3f66), Hex(0xe09a7a), Smooth(0.3, 0.8, v) * 0.7 + glow * 0.3);
      c = Mix(c, cloudLit, cloud * 0.75);
      pic.At(x, y) = c;
    }
  }
  // Hills, far to near: bluer and paler far off, darker close by.
  const Ridge ridges[] = {
      {0.50, 0.07, 5, 11},
      {0.55, 0.06, 7, 23},
      {0.59, 0.05, 9, 37, 1.6, 0.035},
      {0.63, 0.035, 12, 41, 4.0, 0.05},
  };
  const Rgb ridgeColour[] = {Hex(0x6e5076), Hex(0x533e63), Hex(0x36294a), Hex(0x20182f)};
  const Rgb haze = Hex(0xa76a72);
  for (int r = 0; r < 4; ++r) {
    PaintRidge(pic, ridges[r], 0.64 + 1e-9, [&](int, int, double depth, double) {
      // Mist gathers at the foot of each range.
      const double mist = Smooth(0.0, 0.09 * pic.H(), depth) * (0.45 - r * 0.08);
      return Mix(ridgeColour[r], haze, mist);
    });
  }
  // The lake: the sky and hills mirrored, darker and bluer, broken by slow ripples.
  const int top = static_cast<int>(std::ceil(waterline));
  for (int y = top; y < pic.H(); ++y) {
    const double depth = (y - waterline) / (pic.H() - waterline);
    for (int x = 0; x < pic.W(); ++x) {
      const double u = static_cast<double>(x) / pic.W();
      const double ripple = (WrapNoise2(u, y / 3.0, 48, 61) - 0.5) * (3 + 14 * depth);
      const double sy = std::min(2 * waterline - y + (WrapNoise2(u, y / 5.0, 24, 62) - 0.5) * 4 * depth,
                                 waterline - 1.0);
      Rgb c = pic.Sample(x + ripple, sy) * (0.62 - 0.18 * depth);
      c = Mix(c, Hex(0x141a33), 0.25 + 0.3 * depth);
      // Glints: short bright dashes, most under the afterglow.
      const double dx = pic.Dx(x, sunX) / pic.W();
      const double glint = Smooth(0.8, 0.95, WrapNoise2(u * 1.0, y / 1.6, 160, 63)) *
                           std::exp(-dx * dx * 30) * (1 - depth);
      c = c + Hex(0xf0a070) * (0.28 * glint);
      pic.At(x, y) = c;
    }
  }
  // A dark near shore with reeds and pines along the bottom.
  const Ridge shore{0.93, 0.07, 6, 71, 2.5, 0.11};
  PaintRidge(pic, shore, 1.0, [&](int x, int y, double depth, double) {
    const double u = static_cast<double>(x) / pic.W();
    return Mix(Hex(0x1a1322), Hex(0x0d0a13), Smooth(0, 50, depth)) +
           Hex(0x302030) * (0.2 * WrapNoise2(u, y / 6.0, 120, 72));
  });
  return pic;
}

// Night: a deep blue sky, a band of faint stars, a moon with a soft halo, moonlit hills with
// mist in the valleys and a row of pines in front.
Picture Night() {
  Picture pic(1536, 864);
  const double moonX = 0.3 * pic.W(), moonY = 0.2 * pic.H(), moonR = 0.075 * pic.H();
  const Rgb zenith = Hex(0x060a1e), mid = Hex(0x0f1836), horizon = Hex(0x29365e);
  for (int y = 0; y < pic.H(); ++y) {
    const double v = static_cast<double>(y) / pic.H();
    const Rgb sky = v < 0.5 ? Mix(zenith, mid, v / 0.5) : Mix(mid, horizon, (v - 0.5) / 0.3);
    for (int x = 0; x < pic.W(); ++x) {
      const double u = static_cast<double>(x) / pic.W();
      Rgb c = sky;
      // A faint band of far stars winding across the sky.
      const double centre = 0.32 + 0.12 * std::sin(2 * kPi * (u + 0.15));
      const double across = (v - centre) / 0.09;
      const double band = std::exp(-across * across) *
                          (0.55 + 0.45 * WrapNoise2(u, v * 14, 40, 5)) *
                          (0.6 + 0.4 * WrapNoise2(u, v * 5, 12, 6));
      c = c + Hex(0x4a5a8a) * (0.22 * band);
      // Halo of the moon.
      const double dx = pic.Dx(x, moonX), dy = y - moonY;
      const double dist = std::sqrt(dx * dx + dy * dy) / moonR;
      c = c + Hex(0x8898c0) * (0.32 * std::exp(-(dist - 1) * 0.9) * (dist > 1 ? 1 : 0));
      pic.At(x, y) = c;
    }
  }
  // Stars: many faint, a few bright with a small cross of light.
  const int stars = 2600;
  for (int s = 0; s < stars; ++s) {
    const double x = Hash(s, 1, 3) * pic.W();
    const double y = std::pow(Hash(s, 2, 3), 1.35) * pic.H() * 0.72;
    const double bright = std::pow(Hash(s, 3, 3), 6);
    const double size = 0.5 + 1.1 * bright;
    const double dxm = pic.Dx(x, moonX), dym = y - moonY;
    if (dxm * dxm + dym * dym < std::pow(moonR * 2.2, 2)) continue;  // washed out by the moon
    const double tint = Hash(s, 4, 3);
    const Rgb colour = tint < 0.2 ? Hex(0xffd9a8) : tint < 0.45 ? Hex(0xbcd0ff) : Hex(0xf4f4ff);
    const double strength = 0.25 + 0.75 * bright;
    const int r = static_cast<int>(std::ceil(size * 3));
    for (int oy = -r; oy <= r; ++oy) {
      for (int ox = -r; ox <= r; ++ox) {
        const int px = ((static_cast<int>(x) + ox) % pic.W() + pic.W()) % pic.W();
        const int py = static_cast<int>(y) + oy;
        if (py < 0 || py >= pic.H()) continue;
        const double fx = pic.Dx(px + 0.5, x), fy = py + 0.5 - y;
        double light = std::exp(-(fx * fx + fy * fy) / (size * size * 0.5));
        if (bright > 0.3) {
          light += 0.35 * bright * (std::exp(-fy * fy * 4) * std::exp(-std::abs(fx) / size) +
                                    std::exp(-fx * fx * 4) * std::exp(-std::abs(fy) / size));
        }
        pic.At(px, py) = pic.At(px, py) + colour * (strength * light * 0.9);
      }
    }
  }
  // The moon: a pale disc with soft grey seas, shaded at one edge.
  for (int y = static_cast<int>(moonY - moonR - 2); y <= moonY + moonR + 2; ++y) {
    for (int x = static_cast<int>(moonX - moonR - 2); x <= moonX + moonR + 2; ++x) {
      double cover = 0;
      for (int s = 0; s < 16; ++s) {
        const double sx = x + (s % 4 + 0.5) / 4 - moonX, sy = y + (s / 4 + 0.5) / 4 - moonY;
        cover += (sx * sx + sy * sy <= moonR * moonR) ? 1 : 0;
      }
      cover /= 16;
      if (cover <= 0) continue;
      const double nx = (x + 0.5 - moonX) / moonR, ny = (y + 0.5 - moonY) / moonR;
      const double seas = WrapNoise2(nx * 0.5 + 0.5, ny * 2 + 2, 3, 17) * 0.75 +
                          WrapNoise2(nx * 0.5 + 0.5, ny * 6 + 6, 7, 18) * 0.25;
      const double limb = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
      Rgb c = Mix(Hex(0xa4a294), Hex(0xdedbc8), Smooth(0.25, 0.75, seas));
      c = c * (0.72 + 0.28 * limb) * (0.9 + 0.1 * std::clamp(-nx - ny + 0.6, 0.0, 1.0));
      pic.At(x, y) = Mix(pic.At(x, y), c, cover);
    }
  }
  const Ridge ridges[] = {
      {0.64, 0.09, 4, 101},
      {0.70, 0.07, 6, 113},
      {0.77, 0.06, 9, 127, 1.2, 0.04},
      {0.88, 0.06, 7, 131, 5.0, 0.13},
  };
  const Rgb ridgeColour[] = {Hex(0x2a3358), Hex(0x1d2544), Hex(0x131a31), Hex(0x070a14)};
  const Rgb mist = Hex(0x3c4a72);
  for (int r = 0; r < 4; ++r) {
    PaintRidge(pic, ridges[r], 1.0, [&](int x, int, double depth, double below) {
      // Moonlight catches the crests; mist fills the valleys.
      const double rim = std::exp(-below / 3.0) * (0.35 - r * 0.08) *
                         (0.5 + 0.5 * std::cos(2 * kPi * pic.Dx(x, moonX) / pic.W()));
      const double fog = Smooth(0.0, 0.12 * pic.H(), depth) * (r < 3 ? 0.5 - r * 0.1 : 0.0);
      return Mix(ridgeColour[r], mist, fog) + Hex(0x8fa0c8) * rim;
    });
  }
  return pic;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_pictures <output folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  const Picture dusk = Dusk();
  glintrow::art::WriteFile(folder + "/DEFAULT1.JPG",
                           glintrow::art::EncodeJpeg(dusk.Bytes(), dusk.W(), dusk.H(), 90));
  const Picture night = Night();
  glintrow::art::WriteFile(folder + "/DEFAULT2.JPG",
                           glintrow::art::EncodeJpeg(night.Bytes(), night.W(), night.H(), 90));
  return 0;
}
