/*
 * Gives the program its desktop id and icon, and turns SIGTERM into an ordinary window close. The
 * signal handler cannot call Qt, so it writes one byte to a socket pair; a notifier in the event
 * loop sees it and closes the window there.
 */
#include "app/desktop.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "render/sprites.h"

namespace glintrow {

namespace {

// The handler writes to [0] and the notifier reads from [1]; -1 means not set up.
int terminateFds[2] = {-1, -1};

// Only async-signal-safe work here: the event loop reads the byte and closes the window.
void OnTerminate(int) {
  // write() may change errno under the code the signal interrupted.
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(terminateFds[0], &byte, 1);
  errno = saved;
}

}  // namespace

const char* DesktopAppId() { return GLINTROW_APP_ID; }

void SetDesktopIdentity() { QGuiApplication::setDesktopFileName(QString::fromLatin1(GLINTROW_APP_ID)); }

void SetWindowIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(QPixmap::fromImage(DrawGameIcon(size)));
  QGuiApplication::setWindowIcon(icon);
}

void CloseOnTerminate(QWidget* window) {
  // A second call changes nothing: the first window stays the one that is closed.
  if (terminateFds[0] >= 0) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, terminateFds) != 0) {
    terminateFds[0] = terminateFds[1] = -1;
    return;  // SIGTERM keeps its default: the program ends at once
  }
  // The sockets and notifier are in place before the handler is installed, so no signal finds them
  // missing.
  auto* notifier = new QSocketNotifier(terminateFds[1], QSocketNotifier::Read, window);
  QObject::connect(notifier, &QSocketNotifier::activated, window,
                   [window = QPointer<QWidget>(window)] {
                     char bytes[16];
                     // The socket does not block, so this empties it and stops; several waiting
                     // signals make one close.
                     while (::read(terminateFds[1], bytes, sizeof bytes) > 0) {
                     }
                     if (window) window->close();
                   });
  struct sigaction action {};
  action.sa_handler = OnTerminate;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
}

}  // namespace glintrow
