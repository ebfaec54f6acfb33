// Plays a "Single Player" game at level 1 in the real main window and reports how
// long its 16 ms waits really last and what share of one core the process uses.
//   app_pacing [seconds]      (default 30; the game may end sooner)
// Run it on the display to be measured, e.g. DISPLAY=:99 under Xvfb; without a
// display it falls back to the offscreen platform.
#include <sys/resource.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/fonts.h"
#include "app/main_window.h"
#include "app/startgame.h"

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

class MeasuredWindow : public glintrow::TfrmMain {
 public:
  // The same game every run, so runs compare: the pieces and the garbage gems are
  // drawn from seeds the clock would otherwise give.
  std::uint64_t ClockSeed() override { return 20261215; }

  void WaitMs(int ms) override {
    const auto start = Clock::now();
    TfrmMain::WaitMs(ms);
    if (measuring && ms == 16)
      waits.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  bool measuring = false;
  std::vector<double> waits;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  QApplication app(argc, argv);
  glintrow::InstallFontSubstitutions();
  MeasuredWindow window;
  window.show();

  double cpuStart = 0, cpuEnd = 0;
  Clock::time_point wallStart, wallEnd;
  auto endMeasure = [&] {
    if (!window.measuring) return;
    window.measuring = false;
    cpuEnd = CpuSeconds();
    wallEnd = Clock::now();
  };

  QTimer::singleShot(500, &window, [&] {
    // Accepts the Start Game dialog with its first choices: Single Player, Easy, Level 1.
    QTimer::singleShot(100, &window, [&] {
      window.startGameDialog().btnStart->click();
      QTimer::singleShot(1000, &window, [&] {  // past the first spawn
        window.measuring = true;
        cpuStart = CpuSeconds();
        wallStart = Clock::now();
        QTimer::singleShot(seconds * 1000, &window, [&] {
          endMeasure();
          window.Stop1->trigger();
        });
      });
    });
    window.game().Rng().Seed(window.ClockSeed());
    window.Start1->trigger();  // the game runs in here until Stop
    endMeasure();
    window.close();
  });
  app.exec();

  std::vector<double>& waits = window.waits;
  if (waits.empty()) {
    std::printf("no waits measured\n");
    return 1;
  }
  std::sort(waits.begin(), waits.end());
  double sum = 0;
  for (double w : waits) sum += w;
  const double wall = std::chrono::duration<double>(wallEnd - wallStart).count();
  const auto at = [&](double q) { return waits[static_cast<std::size_t>(q * (waits.size() - 1))]; };
  std::printf("platform %s, %.1f s of play, %zu waits of 16 ms\n",
              qPrintable(QGuiApplication::platformName()), wall, waits.size());
  std::printf("wait: mean %.3f ms, min %.3f, median %.3f, p99 %.3f, max %.3f\n", sum / waits.size(),
              waits.front(), at(0.5), at(0.99), waits.back());
  std::printf("cpu: %.2f %% of one core\n", 100.0 * (cpuEnd - cpuStart) / wall);
  return 0;
}
