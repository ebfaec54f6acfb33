// glintrow-relay: stands between two copies of the game on one computer and makes the
// link between them slow and lossy, so online play can be tried and measured without a
// second computer. Loopback only; it ends by itself after a bounded time.
//
//   glintrow-relay HOST_PORT [--delay MS] [--jitter MS] [--loss SHARE] [--seed N] [--seconds S]
//
// The hosting copy listens on HOST_PORT; the joining copy joins 127.0.0.1 at the port this
// program prints on its first line ("port N"), once it listens.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <thread>

#include "netplay/relay.h"

namespace {

volatile std::sig_atomic_t stopAsked = 0;

void AskStop(int) { stopAsked = 1; }

std::optional<double> Number(const char* text, double low, double high) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(value >= low && value <= high)) return std::nullopt;
  return value;
}

int Usage(const char* problem) {
  std::fprintf(stderr,
               "glintrow-relay: %s\n"
               "usage: glintrow-relay HOST_PORT [--delay MS] [--jitter MS] [--loss SHARE] [--seed N] "
               "[--seconds S]\n"
               "  --delay   each datagram waits this long, each way (default 40: an 80 ms round trip)\n"
               "  --jitter  and 0 to this many ms more (default 10)\n"
               "  --loss    share of datagrams dropped each way, 0 to 1 (default 0.03)\n"
               "  --seconds the relay ends after this long (default 900, at most 86400)\n",
               problem);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage("no host port");
  const auto hostPort = Number(argv[1], 1, 65535);
  if (!hostPort) return Usage("the host port is a number from 1 to 65535");
  glintrow::net::RelayOptions options;
  options.delayMs = 40;
  options.jitterMs = 10;
  options.loss = 0.03;
  double seconds = 900;
  for (int i = 2; i < argc; i += 2) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) return Usage(("no value after " + flag).c_str());
    const char* value = argv[i + 1];
    std::optional<double> number;
    if (flag == "--delay" || flag == "--jitter") {
      number = Number(value, 0, 10000);
      if (number) (flag == "--delay" ? options.delayMs : options.jitterMs) = static_cast<int>(*number);
    } else if (flag == "--loss") {
      number = Number(value, 0, 1);
      if (number) options.loss = *number;
    } else if (flag == "--seed") {
      number = Number(value, 0, 4294967295.0);
      if (number) options.seed = static_cast<std::uint64_t>(*number);
    } else if (flag == "--seconds") {
      number = Number(value, 0.1, 86400);
      if (number) seconds = *number;
    } else {
      return Usage(("unknown option " + flag).c_str());
    }
    if (!number) return Usage(("bad value for " + flag).c_str());
  }
  std::signal(SIGINT, AskStop);
  std::signal(SIGTERM, AskStop);
  try {
    glintrow::net::Relay relay(static_cast<std::uint16_t>(*hostPort), options);
    std::printf("port %u\n", static_cast<unsigned>(relay.Port()));
    std::fflush(stdout);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!stopAsked && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::printf("forwarded %llu dropped %llu\n", static_cast<unsigned long long>(relay.Forwarded()),
                static_cast<unsigned long long>(relay.Dropped()));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "glintrow-relay: %s\n", e.what());
    return 1;
  }
  return 0;
}
