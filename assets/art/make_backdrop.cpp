// Makes the backdrop tile: a 96 x 96 warm sandstone texture that repeats without seams, saved as
// a JPEG and as a C++ source holding the JPEG's bytes, which the game decodes at start-up.
//   make_backdrop <out.jpg> <out.cpp>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "jpeg_writer.h"

namespace {

constexpr int kTile = 96;

// A fixed hash, so every build makes the same tile.
double Hash(int x, int y, int salt) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                    static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(salt) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xffffff) / static_cast<double>(0xffffff);
}

// Value noise whose lattice wraps every `period` cells, so the tile's edges meet.
double Noise(double x, double y, int period, int salt) {
  const double cell = static_cast<double>(kTile) / period;
  const double fx = x / cell, fy = y / cell;
  const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  const double tx = fx - x0, ty = fy - y0;
  auto smooth = [](double t) { return t * t * t * (t * (t * 6 - 15) + 10); };
  auto at = [&](int ix, int iy) {
    return Hash(((ix % period) + period) % period, ((iy % period) + period) % period, salt);
  };
  const double sx = smooth(tx), sy = smooth(ty);
  const double a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  const double b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return a + (b - a) * sy;  // 0 .. 1
}

double Fractal(double x, double y, int salt) {
  double sum = 0, weight = 0, amp = 1;
  for (int period = 3; period <= 48; period *= 2) {
    sum += amp * Noise(x, y, period, salt + period);
    weight += amp;
    amp *= 0.55;
  }
  return sum / weight;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_backdrop <out.jpg> <out.cpp>\n");
    return 2;
  }
  std::vector<unsigned char> rgb(kTile * kTile * 3);
  for (int y = 0; y < kTile; ++y) {
    for (int x = 0; x < kTile; ++x) {
      // Wavy sediment bands, bent by noise; whole periods across the tile keep it seamless.
      const double warp = Fractal(x, y, 11) - 0.5;
      const double band = std::sin(2 * std::numbers::pi * (3.0 * y / kTile + 0.9 * warp +
                                                            std::sin(2 * std::numbers::pi * x / kTile) * 0.12));
      const double cloud = Fractal(x, y, 37) - 0.5;
      const double grain = Hash(x, y, 5) - 0.5;
      const double speck = Hash(x, y, 9) > 0.985 ? -1.0 : 0.0;
      const double fine = Noise(x, y, 48, 71) - 0.5;
      const double light = 0.04 * band + 0.13 * cloud + 0.06 * fine + 0.045 * grain + 0.06 * speck;
      // Warm sand: reds lead, blues trail, and darker places turn a little more ochre.
      const double r = 170 * (1 + light);
      const double g = 128 * (1 + light * 1.08);
      const double b = 84 * (1 + light * 1.25);
      unsigned char* px = &rgb[(y * kTile + x) * 3];
      px[0] = static_cast<unsigned char>(std::clamp(r, 0.0, 255.0));
      px[1] = static_cast<unsigned char>(std::clamp(g, 0.0, 255.0));
      px[2] = static_cast<unsigned char>(std::clamp(b, 0.0, 255.0));
    }
  }
  const std::vector<unsigned char> jpeg = glintrow::art::EncodeJpeg(rgb, kTile, kTile, 92);
  glintrow::art::WriteFile(argv[1], jpeg);

  glintrow::art::WriteFile(
      argv[2], glintrow::art::BytesAsSource("Made by make_backdrop at build time: the backdrop tile as a JPEG file.",
                                            "kBackdropJpeg", jpeg));
  return 0;
}
