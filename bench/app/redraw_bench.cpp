// The cost of composing one well: background scroll, 144 cells, the falling pair
// and the preview; and of one shrink step of the clear animation.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <memory>

#include "engine/random.h"
#include "render/board_renderer.h"

namespace glintrow {
namespace {

struct Scene {
  Scene() {
    Random rng(7);
    // A well filled up to its top, with gems of every kind: the most sprites a redraw draws.
    for (int col = 0; col < BoardCols; ++col)
      for (int row = 0; row < BoardRows; ++row) {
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
    renderer.CreateBuffers(0);
    renderer.SetSlide(0, PlainSlide(0));
  }
  GameState state;
  Sprites sprites;
  BoardRenderer renderer{sprites, state};
};

void BM_RedrawWell(benchmark::State& bench) {
  Scene scene;
  for (auto _ : bench) {
    scene.state.TickCounter = (scene.state.TickCounter + 1) % 700;  // scrolls and wraps
    scene.renderer.RedrawWell(0);
    benchmark::DoNotOptimize(scene.renderer.Window(0).constBits());
  }
}
BENCHMARK(BM_RedrawWell)->Unit(benchmark::kMicrosecond);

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
