#include "app/wake_timer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace glintrow {

WakeTimer::WakeTimer() {
  fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (fd_ < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  // Handling the notification is what ends the event loop's sleep; reading the
  // expiry count re-arms the notifier.
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                   [this] { Drain(); });
}

WakeTimer::~WakeTimer() {
  notifier_.reset();
  if (fd_ >= 0) ::close(fd_);
}

void WakeTimer::Arm(std::uint32_t us) {
  if (fd_ < 0) return;
  if (us == 0) us = 1;  // zero would disarm
  itimerspec when{};
  when.it_value.tv_sec = us / 1000000u;
  when.it_value.tv_nsec = static_cast<long>(us % 1000000u) * 1000L;
  timerfd_settime(fd_, 0, &when, nullptr);
  armed_ = true;
}

void WakeTimer::Disarm() {
  if (!armed_) return;
  itimerspec never{};
  timerfd_settime(fd_, 0, &never, nullptr);
  Drain();
}

void WakeTimer::Drain() {
  armed_ = false;
  // One read takes every expiry there is; none at all leaves the fd as it was.
  std::uint64_t expirations = 0;
  [[maybe_unused]] const auto got = ::read(fd_, &expirations, sizeof expirations);
}

}  // namespace glintrow
