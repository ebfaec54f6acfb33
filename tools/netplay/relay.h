// A UDP relay on loopback for tests and benchmarks: stands between a joiner and a host, and
// delays each datagram by a fixed time plus jitter and drops some of them.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace glintrow::net {

struct RelayOptions {
  int delayMs = 80;
  int jitterMs = 20;     // each datagram waits delayMs + 0..jitterMs
  double loss = 0.03;    // share of datagrams dropped, each way
  std::uint64_t seed = 7;
};

class Relay {
 public:
  // Listens on a free loopback port and forwards to hostPort on loopback.
  Relay(std::uint16_t hostPort, RelayOptions options);
  ~Relay();
  std::uint16_t Port() const { return port_; }
  std::uint64_t Dropped() const { return dropped_; }
  std::uint64_t Forwarded() const { return forwarded_; }

 private:
  void Run();
  RelayOptions options_;
  std::uint16_t hostPort_;
  int front_ = -1;  // the joiner talks to this socket
  int back_ = -1;   // this one talks to the host
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> dropped_{0};
  std::atomic<std::uint64_t> forwarded_{0};
  std::thread thread_;
};

}  // namespace glintrow::net
