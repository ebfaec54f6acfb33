// How long starting a level's tune holds the game up: GameSound::StartLevelTune (close
// the old tune, open the level's file, play) timed on the GUI thread, after a first
// warm-up start that waits for the sound font.
//   app_tune_start_bench [game folder] [starts]
// The game folder holds m01.mid..m10.mid (default: this build's game folder). Runs
// offscreen on SDL's dummy driver unless told otherwise.
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include "app/game_sound.h"
#include "app/paths.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
  QGuiApplication app(argc, argv);
  glintrow::SetAppFolderForTests(QString::fromLocal8Bit(argc > 1 ? argv[1] : GLINTROW_GAME_DIR));
  const int starts = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;

  try {
    auto begin = Clock::now();
    glintrow::GameSound sound(&app, [](bool) {});
    std::printf("GameSound made:              %8.2f ms (driver %s)\n", Ms(begin),
                sound.Device().DriverName().c_str());
    begin = Clock::now();
    sound.StartLevelTune(0);
    std::printf("first start (sound font):    %8.2f ms\n", Ms(begin));

    std::vector<double> times;
    for (int i = 0; i < starts; ++i) {
      begin = Clock::now();
      sound.StartLevelTune(i % 10);
      times.push_back(Ms(begin));
      QCoreApplication::processEvents();
    }
    std::sort(times.begin(), times.end());
    std::printf("StartLevelTune, %d starts:   min %.2f  median %.2f  p95 %.2f  max %.2f ms"
                " (target < 16)\n",
                starts, times.front(), times[times.size() / 2],
                times[std::min(times.size() - 1, times.size() * 95 / 100)], times.back());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tune start failed: %s\n", error.what());
    return 1;
  }
  return 0;
}
