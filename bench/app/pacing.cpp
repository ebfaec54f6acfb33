// Plays a "Single Player" game at level 1 in the real main window and reports how
// long its 16 ms waits really last, what share of one core the process uses and how
// much memory it holds.
//   app_pacing [seconds] [X server pid]   (default 30; the game may end sooner)
// Run it on the display to be measured, e.g. DISPLAY=:99 under Xvfb; without a
// display it falls back to the offscreen platform. Given the X server's pid, it also
// reports the server's CPU share over the same time. The game's files come from this
// build's game folder. QT_SCALE_FACTOR=2 measures a doubled window.
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/fonts.h"
#include "app/host_layer.h"
#include "app/main_window.h"
#include "app/paths.h"
#include "app/frm_start_game.h"

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// utime + stime of another process, in seconds; 0 when it cannot be read.
double CpuSecondsOf(long pid) {
  if (pid <= 0) return 0;
  std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (!file) return 0;
  char text[1024] = {};
  const std::size_t length = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  const char* close = std::strrchr(text, ')');
  if (!close || close + 2 >= text + length) return 0;
  unsigned long long utime = 0, stime = 0;
  // After the name: state, then fields 4..13, then utime and stime.
  if (std::sscanf(close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime,
                  &stime) != 2)
    return 0;
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A line of /proc/self/status, e.g. "VmRSS:    61500 kB".
std::string Status(const char* key) {
  std::FILE* file = std::fopen("/proc/self/status", "r");
  if (!file) return "?";
  char line[256];
  std::string found = "?";
  const std::size_t length = std::strlen(key);
  while (std::fgets(line, sizeof line, file))
    if (std::strncmp(line, key, length) == 0 && line[length] == ':') {
      found = line + length + 1;
      found.erase(0, found.find_first_not_of(" \t"));
      found.erase(found.find_last_not_of(" \n") + 1);
    }
  std::fclose(file);
  return found;
}

// Between the game and the window: times the game's 16 ms waits.
class MeasuredWaits : public glintrow::HostLayer {
 public:
  // The same game every run, so runs compare: the pieces and the garbage gems are
  // drawn from seeds the clock would otherwise give.
  std::uint64_t GarbageSeed() override { return 20261215; }

  void WaitMs(int ms) override {
    const auto start = Clock::now();
    HostLayer::WaitMs(ms);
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
  const long server = argc > 2 ? std::atol(argv[2]) : 0;
  QApplication app(argc, argv);
  glintrow::SetAppFolderForTests(QStringLiteral(GLINTROW_GAME_DIR));
  glintrow::InstallFontSubstitutions();
  MeasuredWaits measured;
  glintrow::TfrmMain window(&measured);
  window.show();

  double cpuStart = 0, cpuEnd = 0, serverStart = 0, serverEnd = 0;
  std::string resident;
  Clock::time_point wallStart, wallEnd;
  auto endMeasure = [&] {
    if (!measured.measuring) return;
    measured.measuring = false;
    cpuEnd = CpuSeconds();
    serverEnd = CpuSecondsOf(server);
    wallEnd = Clock::now();
    resident = Status("VmRSS");
  };

  QTimer::singleShot(500, &window, [&] {
    // Accepts the Start Game dialog with its first choices: Single Player, Easy, Level 1.
    QTimer::singleShot(100, &window, [&] {
      window.Dialogs().StartGame().btnStart->click();
      QTimer::singleShot(1000, &window, [&] {  // past the first spawn
        measured.measuring = true;
        cpuStart = CpuSeconds();
        serverStart = CpuSecondsOf(server);
        wallStart = Clock::now();
        QTimer::singleShot(seconds * 1000, &window, [&] {
          endMeasure();
          window.Menu().Stop1->trigger();
        });
      });
    });
    window.CurrentGame().Rng().Seed(window.GameHost().GarbageSeed());
    window.Menu().Start1->trigger();  // the game runs in here until Stop
    endMeasure();
    window.close();
  });
  app.exec();

  std::vector<double>& waits = measured.waits;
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
  if (server > 0)
    std::printf("X server cpu: %.2f %% of one core\n", 100.0 * (serverEnd - serverStart) / wall);
  std::printf("resident memory in the game: %s (peak %s)\n", resident.c_str(), Status("VmHWM").c_str());
  return 0;
}
