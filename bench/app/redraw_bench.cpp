// The cost of composing one well: background scroll, 144 cells, the falling pair
// and the preview; and of one shrink step of the clear animation.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/random.h"
#include "render/board_renderer.h"

namespace glintrow {

namespace {
// A dark picture with soft bands, standing in for a background picture.
QImage PlainSlide(int p) {
  constexpr int kWidth = 576;
  QImage slide(kWidth, 432, QImage::Format_RGB32);
  // Left well leans to blue, right well to violet; the bands repeat three times
  // across the width so the wrap of the scroll is seamless.
  const double tint = p == 0 ? 0.0 : 1.0;
  constexpr double kPi = 3.14159265358979323846;
  for (int y = 0; y < 432; ++y) {
    auto* line = reinterpret_cast<QRgb*>(slide.scanLine(y));
    const double down = static_cast<double>(y) / (432 - 1);
    for (int x = 0; x < kWidth; ++x) {
      const double across = 2.0 * kPi * x / kWidth;
      const double band = 0.5 + 0.5 * std::sin(3.0 * across + 4.0 * down);
      const double glow = (1.0 - down) * (0.55 + 0.45 * band);
      const int r = static_cast<int>(8 + 28 * glow + 30 * tint * glow);
      const int g = static_cast<int>(10 + 30 * glow * (1.0 - 0.5 * tint));
      const int b = static_cast<int>(30 + 70 * glow);
      line[x] = qRgb(r, g, b);
    }
  }
  return slide;
}
}  // namespace
namespace {

struct Scene {
  // `filledRows` rows from the bottom hold gems of every kind (all of them: the most
  // sprites a redraw draws); cells `pixels` square.
  explicit Scene(int filledRows = BoardRows, int pixels = CellSize) {
    Random rng(7);
    for (int col = 0; col < BoardCols; ++col)
      for (int row = BoardRows - filledRows; row < BoardRows; ++row) {
        TCell& cell = state.Board[0](col, row);
        cell.Kind = static_cast<std::uint8_t>(1 + rng.Below(7));
        cell.Color = rng.Below(ColorCount);
        cell.Frame = rng.Below(4);
      }
    TPair& pair = state.CurrentPair[0];
    pair.Pivot.Col = pair.Partner.Col = 4;
    pair.Pivot.Y = 37;
    pair.Partner.Y = 13;
    pair.Pivot.Kind = gkBlock;
    pair.Partner.Kind = gkWheel;
    state.NextPair[0] = pair;
    sprites.SetCellPixels(pixels);
    renderer.SetCellPixels(pixels, static_cast<double>(pixels) / CellSize);
    renderer.CreateBuffers(0);
    renderer.SetSlide(0, PlainSlide(0));
  }
  GameState state;
  Sprites sprites;
  BoardRenderer renderer{sprites, state};
};

// Arguments: the rows holding gems, the cell's device pixels (24 at 1x, 48 at 2x).
void BM_RedrawWell(benchmark::State& bench) {
  Scene scene(static_cast<int>(bench.range(0)), static_cast<int>(bench.range(1)));
  for (auto _ : bench) {
    scene.state.TickCounter = (scene.state.TickCounter + 1) % 700;  // scrolls and wraps
    scene.renderer.RedrawWell(0);
    benchmark::DoNotOptimize(scene.renderer.Window(0).constBits());
  }
}
BENCHMARK(BM_RedrawWell)
    ->ArgNames({"rows", "pixels"})
    ->ArgsProduct({{BoardRows, BoardRows / 2, 0}, {CellSize, 2 * CellSize}})
    ->Unit(benchmark::kMicrosecond);

// The same with the caches cold, as in a game, where each redraw comes 16 ms after the
// last with the other well, the rules and the window system in between.
void BM_RedrawWellCold(benchmark::State& bench) {
  Scene scene(static_cast<int>(bench.range(0)), static_cast<int>(bench.range(1)));
  std::vector<char> other(16u << 20);
  for (auto _ : bench) {
    bench.PauseTiming();
    for (std::size_t i = 0; i < other.size(); i += 64) other[i] = static_cast<char>(other[i] + 1);
    bench.ResumeTiming();
    scene.state.TickCounter = (scene.state.TickCounter + 1) % 700;
    scene.renderer.RedrawWell(0);
    benchmark::DoNotOptimize(scene.renderer.Window(0).constBits());
  }
}
BENCHMARK(BM_RedrawWellCold)
    ->ArgNames({"rows", "pixels"})
    ->ArgsProduct({{BoardRows, BoardRows / 2, 0}, {CellSize, 2 * CellSize}})
    ->Iterations(1000)  // each spends a millisecond or two making the caches cold
    ->Unit(benchmark::kMicrosecond);

void BM_ShrinkCell(benchmark::State& bench) {
  Scene scene;
  scene.renderer.RedrawWell(0);
  int step = 0;
  for (auto _ : bench) {
    scene.renderer.ShrinkCell(0, 3, 9, step);
    step = (step + 1) % ShrinkSteps;
  }
}
BENCHMARK(BM_ShrinkCell)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace glintrow

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
