/*
 * Passes datagrams between a joiner and a host on one background thread, late and with losses. Run
 * reads both sockets, gives each datagram that isn't dropped a due time, and sends it out of the
 * other socket once that time has come. The constructor starts the thread after both sockets are
 * bound, and the destructor stops it.
 */
#include "netplay/relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <queue>
#include <stdexcept>
#include <vector>

#include "engine/random.h"

namespace glintrow::net {

namespace {

sockaddr_in Loopback(std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

int BoundSocket(std::uint16_t& port) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) throw std::runtime_error("relay: no socket");
  // Port 0 lets the system choose, and getsockname then tells which port it chose.
  sockaddr_in a = Loopback(0);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("relay: no bind");
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

}  // namespace

Relay::Relay(std::uint16_t hostPort, RelayOptions options) : options_(options), hostPort_(hostPort) {
  front_ = BoundSocket(port_);
  std::uint16_t unused = 0;
  back_ = BoundSocket(unused);
  thread_ = std::thread([this] { Run(); });
}

Relay::~Relay() {
  // The thread is joined before the sockets close, so Run never uses a closed descriptor. Its
  // short poll timeout lets it notice stop_ even when no datagrams come.
  stop_ = true;
  thread_.join();
  close(front_);
  close(back_);
}

void Relay::Run() {
  using Clock = std::chrono::steady_clock;
  struct Pending {
    Clock::time_point due;
    bool toHost;
    std::vector<std::uint8_t> bytes;
    // With std::greater this puts the earliest due time on top of the queue.
    bool operator>(const Pending& o) const { return due > o.due; }
  };
  std::priority_queue<Pending, std::vector<Pending>, std::greater<>> pending;
  Random rng(options_.seed);
  sockaddr_in joiner{};
  bool knowJoiner = false;
  const sockaddr_in host = Loopback(hostPort_);
  std::vector<std::uint8_t> buffer(65536);

  while (!stop_) {
    int timeout = 5;
    pollfd fds[2] = {{front_, POLLIN, 0}, {back_, POLLIN, 0}};
    poll(fds, 2, timeout);
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & POLLIN)) continue;
      sockaddr_in from{};
      socklen_t len = sizeof from;
      const ssize_t n = recvfrom(fds[i].fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
      if (n < 0) continue;
      const bool toHost = i == 0;
      if (toHost) {
        // Replies go to whichever address wrote to the front socket last.
        joiner = from;
        knowJoiner = true;
      }
      // A loss of 0.03 drops draws below 30,000 out of 1,000,000.
      if (rng.Below(1'000'000) < static_cast<int>(options_.loss * 1'000'000)) {
        ++dropped_;
        continue;
      }
      // Jitter can change the order: a datagram arriving at 0 ms with a wait of 100 leaves after
      // one arriving at 5 ms with a wait of 80.
      const int wait = options_.delayMs + (options_.jitterMs > 0 ? rng.Below(options_.jitterMs + 1) : 0);
      pending.push({Clock::now() + std::chrono::milliseconds(wait), toHost,
                    std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + n)});
    }
    const auto now = Clock::now();
    while (!pending.empty() && pending.top().due <= now) {
      const Pending& p = pending.top();
      if (p.toHost) {
        sendto(back_, p.bytes.data(), p.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&host), sizeof host);
      } else if (knowJoiner) {
        sendto(front_, p.bytes.data(), p.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&joiner), sizeof joiner);
      }
      ++forwarded_;
      // p refers into the queue, so the entry is popped only after the send.
      pending.pop();
    }
  }
}

}  // namespace glintrow::net
