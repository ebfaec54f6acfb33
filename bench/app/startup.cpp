// How fast the game's window comes up, what it costs at rest and how much memory it holds,
// measured from outside as a player's desktop sees it:
//   app_startup [runs] [idle seconds] [game executable]
// Starts the game `runs` times (default 11) on the current X display and prints, as medians
// with the range, the time from exec to the window being mapped and to its first painted
// pixels; then leaves the last copy at the menu for `idle seconds` (default 20) and prints
// its CPU share and resident memory. Run it on a display whose root is black, e.g.
//   Xvfb :99 -br -screen 0 1024x768x24 &  DISPLAY=:99 build/bench/app_startup
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// utime + stime of a process, in seconds.
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) stime = std::stoll(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string StatusLine(pid_t pid, const std::string& key) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key + ":", 0) == 0) {
      const auto first = line.find_first_not_of(" \t", key.size() + 1);
      return first == std::string::npos ? "?" : line.substr(first);
    }
  return "?";
}

struct Run {
  double mapped = -1;   // ms from exec
  double painted = -1;  // ms from exec
};

// A pixel of the window that the first paint makes something other than black.
bool Painted(xcb_connection_t* x, xcb_window_t window, int px, int py) {
  auto* reply = xcb_get_image_reply(
      x, xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, window, px, py, 1, 1, ~0u), nullptr);
  if (!reply) return false;
  const uint8_t* data = xcb_get_image_data(reply);
  const int length = xcb_get_image_data_length(reply);
  bool lit = false;
  for (int i = 0; i < length && i < 3; ++i) lit = lit || data[i] != 0;
  std::free(reply);
  return lit;
}

pid_t Launch(const std::string& game) {
  const pid_t pid = fork();
  if (pid == 0) {
    // The game's own messages would mix with the figures.
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    execl(game.c_str(), game.c_str(), static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  return pid;
}

void End(pid_t pid) {
  kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 300 && waitpid(pid, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
}

// Starts the game once and watches for its window. Leaves it running; returns its pid.
pid_t StartOnce(xcb_connection_t* x, xcb_window_t root, const std::string& game, Run& run) {
  const Clock::time_point exec = Clock::now();
  const pid_t pid = Launch(game);
  xcb_window_t window = 0;
  const auto deadline = exec + std::chrono::seconds(10);
  while (window == 0 && Clock::now() < deadline) {
    std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_poll_for_event(x),
                                                                     &std::free);
    if (!event) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      continue;
    }
    if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY) continue;
    auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event.get());
    if (map->event != root) continue;
    run.mapped = Ms(exec, Clock::now());
    window = map->window;
  }
  if (window == 0) return pid;
  auto* geometry = xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr);
  const int width = geometry ? geometry->width : 100;
  const int height = geometry ? geometry->height : 100;
  std::free(geometry);
  // The tiled backdrop near the bottom left corner.
  while (Clock::now() < deadline) {
    if (Painted(x, window, std::min(10, width - 1), std::max(0, height - 10))) {
      run.painted = Ms(exec, Clock::now());
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return pid;
}

void Print(const char* what, std::vector<double> values) {
  std::erase_if(values, [](double v) { return v < 0; });
  if (values.empty()) {
    std::printf("%-28s not seen\n", what);
    return;
  }
  std::sort(values.begin(), values.end());
  std::printf("%-28s median %6.1f ms   (min %.1f, max %.1f, %zu runs)\n", what,
              values[values.size() / 2], values.front(), values.back(), values.size());
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
  const int idleSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  const std::string game = argc > 3 ? argv[3] : GLINTROW_GAME_DIR "/glintrow";

  int screenNumber = 0;
  xcb_connection_t* x = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(x)) {
    std::fprintf(stderr, "app_startup: no X display (set DISPLAY, e.g. to an Xvfb started with -br)\n");
    return 1;
  }
  const xcb_setup_t* setup = xcb_get_setup(x);
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
  const xcb_window_t root = screens.data->root;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(x);

  std::vector<double> mapped, painted;
  pid_t last = 0;
  for (int i = 0; i < runs; ++i) {
    Run run;
    const pid_t pid = StartOnce(x, root, game, run);
    mapped.push_back(run.mapped);
    painted.push_back(run.painted);
    if (i + 1 < runs) {
      End(pid);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    } else {
      last = pid;
    }
  }
  std::printf("%s, %d starts\n", game.c_str(), runs);
  Print("exec to window mapped", mapped);
  Print("exec to first painted pixels", painted);

  // The last copy settles (the sound output rests a few seconds after start-up), then
  // rests at the menu.
  std::this_thread::sleep_for(std::chrono::seconds(5));
  const double before = CpuSeconds(last);
  std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
  const double after = CpuSeconds(last);
  std::printf("idle at the menu             %.2f %% of one core over %d s\n",
              100.0 * (after - before) / idleSeconds, idleSeconds);
  std::printf("resident memory at the menu  %s\n", StatusLine(last, "VmRSS").c_str());
  End(last);
  xcb_disconnect(x);
  return 0;
}
