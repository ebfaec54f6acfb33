// How far apart the six plain gems stay for people who see colour differently: renders the
// game's own gem sprites through the standard simulations of colour vision (grayscale, and
// Machado, Oliveira and Fernandes 2009 at severity 1.0 for protanopia, deuteranopia and
// tritanopia) and prints, for each vision:
//   - the smallest CIEDE2000 difference between two gems' body colours (their opaque pixels
//     averaged in linear light), and which two;
//   - the smallest contrast ratio (WCAG) between a gem's symbol (its fill) and its body;
// and, once, the smallest number of pixels by which two colours' symbols differ in shape.
//   glintrow-colour-check [--check]
// With --check it exits non-zero when two symbols differ in fewer than 20 pixels or a symbol's
// contrast with its body falls under 3:1 in any vision.
#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "engine/types.h"
#include "render/sprite_art.h"
#include "render/sprites.h"

namespace {

using Vec = std::array<double, 3>;
using Mat = std::array<Vec, 3>;

const char* const kNames[glintrow::ColorCount] = {"green", "red", "blue", "pink", "yellow", "orange"};

double ToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

Vec Apply(const Mat& m, const Vec& v) {
  Vec out{};
  for (int i = 0; i < 3; ++i)
    out[i] = std::clamp(m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2], 0.0, 1.0);
  return out;
}

struct Vision {
  const char* name;
  Mat m;
};

// Each row gives one output channel from linear R, G, B.
const Vision kVisions[] = {
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"grayscale",
     {{{0.2126, 0.7152, 0.0722}, {0.2126, 0.7152, 0.0722}, {0.2126, 0.7152, 0.0722}}}},
    {"protanopia",
     {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216},
       {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia",
     {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413},
       {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia",
     {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602},
       {0.004733, 0.691367, 0.303900}}}},
};

double Luminance(const Vec& lin) { return 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2]; }

Vec Lab(const Vec& lin) {
  // sRGB primaries, D65 white.
  const double x = (0.4124 * lin[0] + 0.3576 * lin[1] + 0.1805 * lin[2]) / 0.95047;
  const double y = 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2];
  const double z = (0.0193 * lin[0] + 0.1192 * lin[1] + 0.9505 * lin[2]) / 1.08883;
  auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double Ciede2000(const Vec& a, const Vec& b) {
  constexpr double pi = std::numbers::pi;
  auto deg = [](double r) { return r * 180 / pi; };
  auto rad = [](double d) { return d * pi / 180; };
  const double c1 = std::hypot(a[1], a[2]), c2 = std::hypot(b[1], b[2]);
  const double cm = (c1 + c2) / 2;
  const double g = 0.5 * (1 - std::sqrt(std::pow(cm, 7) / (std::pow(cm, 7) + std::pow(25.0, 7))));
  const double a1 = a[1] * (1 + g), a2 = b[1] * (1 + g);
  const double c1p = std::hypot(a1, a[2]), c2p = std::hypot(a2, b[2]);
  auto hue = [&](double y, double x) {
    if (x == 0 && y == 0) return 0.0;
    const double h = deg(std::atan2(y, x));
    return h < 0 ? h + 360 : h;
  };
  const double h1 = hue(a[2], a1), h2 = hue(b[2], a2);
  const double dl = b[0] - a[0], dc = c2p - c1p;
  double dh = 0;
  if (c1p * c2p != 0) {
    dh = h2 - h1;
    if (dh > 180) dh -= 360;
    if (dh < -180) dh += 360;
  }
  const double dH = 2 * std::sqrt(c1p * c2p) * std::sin(rad(dh / 2));
  const double lm = (a[0] + b[0]) / 2, cmp = (c1p + c2p) / 2;
  double hm = h1 + h2;
  if (c1p * c2p != 0) {
    if (std::abs(h1 - h2) > 180) hm += h1 + h2 < 360 ? 360 : -360;
    hm /= 2;
  }
  const double t = 1 - 0.17 * std::cos(rad(hm - 30)) + 0.24 * std::cos(rad(2 * hm)) +
                   0.32 * std::cos(rad(3 * hm + 6)) - 0.20 * std::cos(rad(4 * hm - 63));
  const double sl = 1 + 0.015 * (lm - 50) * (lm - 50) / std::sqrt(20 + (lm - 50) * (lm - 50));
  const double sc = 1 + 0.045 * cmp, sh = 1 + 0.015 * cmp * t;
  const double rt = -2 * std::sqrt(std::pow(cmp, 7) / (std::pow(cmp, 7) + std::pow(25.0, 7))) *
                    std::sin(rad(60 * std::exp(-std::pow((hm - 275) / 25, 2))));
  return std::sqrt(std::pow(dl / sl, 2) + std::pow(dc / sc, 2) + std::pow(dH / sh, 2) +
                   rt * (dc / sc) * (dH / sh));
}

Vec Linear(QRgb p) { return {ToLinear(qRed(p) / 255.0), ToLinear(qGreen(p) / 255.0), ToLinear(qBlue(p) / 255.0)}; }

// The mean, in linear light, of the pixels of `sprite` that `take` picks.
template <class Take>
Vec Mean(const QImage& sprite, const Vision& v, Take&& take) {
  Vec sum{};
  int n = 0;
  for (int y = 0; y < sprite.height(); ++y)
    for (int x = 0; x < sprite.width(); ++x) {
      if (!take(x, y)) continue;
      const Vec s = Apply(v.m, Linear(sprite.pixel(x, y)));
      for (int i = 0; i < 3; ++i) sum[i] += s[i];
      ++n;
    }
  for (double& s : sum) s /= std::max(n, 1);
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc > 1 && std::strcmp(argv[1], "--check") == 0;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  glintrow::Sprites plain;
  glintrow::Sprites marked;
  marked.SetSymbols(true);
  constexpr int n = glintrow::ColorCount;

  // A symbol is where the marked sprite differs from the plain one.
  std::array<std::vector<bool>, n> symbol;
  for (int c = 0; c < n; ++c) {
    const QImage& a = plain.ImageListBlocks.images[c];
    const QImage& b = marked.ImageListBlocks.images[c];
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) symbol[c].push_back(a.pixel(x, y) != b.pixel(x, y));
  }
  int fewest = 24 * 24;
  int fa = 0, fb = 0;
  for (int a = 0; a < n; ++a)
    for (int b = a + 1; b < n; ++b) {
      int differ = 0;
      for (std::size_t i = 0; i < symbol[a].size(); ++i) differ += symbol[a][i] != symbol[b][i];
      if (differ < fewest) fewest = differ, fa = a, fb = b;
    }
  std::printf("symbol shapes: the closest two (%s, %s) differ in %d of 576 pixels\n", kNames[fa],
              kNames[fb], fewest);

  bool ok = fewest >= 20;
  std::printf("%-13s %28s %28s\n", "vision", "smallest gem dE2000 (pair)", "symbol contrast (gem)");
  for (const Vision& v : kVisions) {
    std::array<Vec, n> body;
    double lowest = 1e9;
    int la = 0, lb = 0;
    double weakest = 1e9;
    int wc = 0;
    for (int c = 0; c < n; ++c) {
      const QImage& gem = plain.ImageListBlocks.images[c];
      const QImage& mark = marked.ImageListBlocks.images[c];
      const auto opaque = [&](int x, int y) { return qAlpha(gem.pixel(x, y)) == 255; };
      body[c] = Mean(gem, v, opaque);
      const auto around = [&](int x, int y) { return opaque(x, y) && !symbol[c][y * 24 + x]; };
      // The symbol's fill against the body around it.
      const QColor ink = glintrow::SymbolInk(c);
      const auto inSymbol = [&](int x, int y) {
        const QRgb p = mark.pixel(x, y);
        return symbol[c][y * 24 + x] && std::abs(qRed(p) - ink.red()) < 24 &&
               std::abs(qGreen(p) - ink.green()) < 24 && std::abs(qBlue(p) - ink.blue()) < 24;
      };
      const double ls = Luminance(Mean(mark, v, inSymbol));
      const double lg = Luminance(Mean(mark, v, around));
      const double ratio = (std::max(ls, lg) + 0.05) / (std::min(ls, lg) + 0.05);
      if (ratio < weakest) weakest = ratio, wc = c;
    }
    for (int a = 0; a < n; ++a)
      for (int b = a + 1; b < n; ++b) {
        const double d = Ciede2000(Lab(body[a]), Lab(body[b]));
        if (d < lowest) lowest = d, la = a, lb = b;
      }
    char pair[64];
    std::snprintf(pair, sizeof pair, "%.1f (%s, %s)", lowest, kNames[la], kNames[lb]);
    char contrast[64];
    std::snprintf(contrast, sizeof contrast, "%.2f:1 (%s)", weakest, kNames[wc]);
    std::printf("%-13s %28s %28s\n", v.name, pair, contrast);
    ok = ok && weakest >= 3.0;
  }
  if (check && !ok) {
    std::fprintf(stderr, "colour check failed\n");
    return 1;
  }
  return 0;
}
