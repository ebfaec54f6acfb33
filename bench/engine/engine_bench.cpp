// Speed of the rules: the match finder and its sweeps, the computer's search, and
// one tick of a running game.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/match.h"
#include "engine/opponent.h"
#include "engine/pair.h"
#include "engine/game.h"
#include "engine/text.h"

namespace glintrow {
namespace {

// A busy well: a wheel, a drip, a diamond and ice among many plain gems.
TBoard BusyWell() {
  return ParseWell({
      ".. .. .. b2 .. .. .. ..",
      ".. b1 .. b2 b5 .. .. ..",
      "b0 b1 w1 b3 b5 .. b4 ..",
      "b0 b2 b1 d0 b4 b4 b4 b1",
      "b3 b2 b1 b0 p2 b3 b4 b1",
      "b3 b3 b0 b0 b2 v3 b5 b5",
      "b1 b1 b4 b2 b2 b0 b5 b0",
      "b5 b1 b4 b4 b3 b0 b2 b0",
      "b5 b0 b0 b4 b3 b1 b2 b2",
  });
}

// Columns of plain gems up to the given height, colours in a fixed pattern.
TBoard FilledWell(int height) {
  TBoard board;
  for (int col = 0; col < BoardCols; ++col)
    for (int row = BoardRows - height; row < BoardRows; ++row)
      board(col, row) = {.Kind = gkBlock, .Color = (col * 7 + row * 3) % ColorCount};
  return board;
}

TPair WheelPair() {
  TPair pair;
  pair.Pivot = {SpawnCol, CellSize, gkBlock, gcBlue, 0, false};
  pair.Partner = {SpawnCol, 0, gkWheel, gcRed, 0, false};
  return pair;
}

void BM_FindMatchesAndSweeps(benchmark::State& state) {
  const TBoard busy = BusyWell();
  for (auto _ : state) {
    TBoard board = busy;
    while (FindMatches(board).Fired) {
      RemoveMarked(board);
      CollapseBoard(board);
      ClearCellFlags(board);
    }
    benchmark::DoNotOptimize(board);
  }
}
BENCHMARK(BM_FindMatchesAndSweeps);

void BM_PlanOpponentMove(benchmark::State& state) {
  const TBoard well = FilledWell(static_cast<int>(state.range(0)));
  const TPair pair = WheelPair();
  for (auto _ : state) benchmark::DoNotOptimize(PlanOpponentMove(well, pair));
}
BENCHMARK(BM_PlanOpponentMove)->Arg(0)->Arg(9)->Arg(16)->ArgName("height");

// One tick of a single-player game in mid play (no waits, no window).
void BM_Tick(benchmark::State& state) {
  NullHost host;
  auto game = std::make_unique<Game>(host, 1);
  GameState& s = game->State();
  s.GameMode = gmSinglePlayer;
  Rules rules(s, host);
  rules.GenerateQueue();
  for (int p = 0; p < 2; ++p) {
    s.Board[p] = FilledWell(8);
    rules.DealNext(p);
    rules.PromoteNext(p);
    rules.DealNext(p);
    s.Quota[p].fill(50);
  }
  rules.PlanComputerMove();
  const GameState start = s;
  for (auto _ : state) {
    if (s.CurrentPair[0].BothLanded() || s.CurrentPair[1].BothLanded()) {
      state.PauseTiming();
      s = start;
      state.ResumeTiming();
    }
    game->Step();  // no pair is done here, so this is one tick
  }
}
BENCHMARK(BM_Tick);

}  // namespace
}  // namespace glintrow

BENCHMARK_MAIN();
