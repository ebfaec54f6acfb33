#include "app/shm_images.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSysInfo>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>

namespace glintrow {
namespace {

std::unique_ptr<ShmImages>& Instance() {
  static std::unique_ptr<ShmImages> instance;
  return instance;
}

// Every screen must take our images as they are: 24-bit true colour, eight bits a
// channel in the order of a 32-bit RGB pixel, four bytes a pixel, this machine's
// byte order. Anything else goes through Qt's own conversion.
std::optional<std::uint8_t> PlainDepth(xcb_connection_t* connection) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const bool littleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
  if ((setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != littleEndian) return std::nullopt;
  bool fourBytes = false;
  for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats))
    if (formats.data->depth == 24) fourBytes = formats.data->bits_per_pixel == 32;
  if (!fourBytes) return std::nullopt;
  std::optional<std::uint8_t> depth;
  for (auto roots = xcb_setup_roots_iterator(setup); roots.rem; xcb_screen_next(&roots)) {
    const xcb_screen_t* screen = roots.data;
    if (screen->root_depth != 24) return std::nullopt;
    bool trueColour = false;
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths)) {
      if (depths.data->depth != 24) continue;
      for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
        const xcb_visualtype_t* v = visuals.data;
        if (v->visual_id == screen->root_visual)
          trueColour = v->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v->red_mask == 0xff0000u &&
                       v->green_mask == 0xff00u && v->blue_mask == 0xffu;
      }
    }
    if (!trueColour) return std::nullopt;
    depth = screen->root_depth;
  }
  return depth;
}

// The display a connection reaches through a local socket (/tmp/.X11-unix/X5: ":5"), to
// name to a connection of our own; none for a server reached over the network.
std::optional<std::string> LocalDisplay(xcb_connection_t* connection) {
  sockaddr_un address{};
  socklen_t length = sizeof address;
  if (getpeername(xcb_get_file_descriptor(connection), reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      address.sun_family != AF_UNIX || length <= offsetof(sockaddr_un, sun_path))
    return std::nullopt;
  // An abstract socket's name starts with a zero byte.
  std::string path(address.sun_path, length - offsetof(sockaddr_un, sun_path));
  if (!path.empty() && path[0] == '\0') path.erase(0, 1);
  path = path.c_str();
  const std::size_t x = path.rfind("/X");
  if (x == std::string::npos || x + 2 == path.size() ||
      path.find_first_not_of("0123456789", x + 2) != std::string::npos)
    return std::nullopt;
  return ":" + path.substr(x + 2);
}

}  // namespace

ShmImages::~ShmImages() { xcb_disconnect(connection_); }

ShmImages* ShmImages::Get() {
  static bool looked = false;
  if (looked) return Instance() && !Instance()->broken_ ? Instance().get() : nullptr;
  looked = true;
  if (const char* setting = std::getenv("GLINTROW_SHM"); setting && std::string(setting) == "0") return nullptr;
  if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* qt = x11 ? x11->connection() : nullptr;
  if (!qt || xcb_connection_has_error(qt)) return nullptr;
  // The puts go through a connection of our own to the same server. The server's
  // replies to it (one a pass, saying the puts were read) then wake no thread: they
  // wait in its socket until the next pass looks, where on Qt's connection each
  // woke Qt's reader. The windows are Qt's, and what Qt does to them (show, hide,
  // resize) is followed by an expose, whose paint puts the image after it.
  const std::optional<std::string> display = LocalDisplay(qt);
  if (!display) return nullptr;  // a server on another machine cannot see our memory
  xcb_connection_t* connection = xcb_connect(display->c_str(), nullptr);
  const xcb_query_extension_reply_t* shm =
      xcb_connection_has_error(connection) ? nullptr : xcb_get_extension_data(connection, &xcb_shm_id);
  const std::optional<std::uint8_t> depth = shm && shm->present ? PlainDepth(connection) : std::nullopt;
  if (!depth) {
    xcb_disconnect(connection);
    return nullptr;
  }
  Instance().reset(new ShmImages(connection, *depth));
  // Puts outside a pass of the game go out as the event queue is about to sleep: no
  // event of their own, which would wake the queue to send them.
  if (QAbstractEventDispatcher* queue = QAbstractEventDispatcher::instance())
    QObject::connect(queue, &QAbstractEventDispatcher::aboutToBlock, [] {
      if (ShmImages* self = Instance().get()) self->Flush();
    });
  return Instance().get();
}

QImage ShmImages::Make(int width, int height) {
  const auto plain = [width, height] { return QImage(width, height, QImage::Format_RGB32); };
  if (width <= 0 || height <= 0 || broken_) return plain();
  const std::size_t bytesPerLine = static_cast<std::size_t>(width) * 4;
  const std::size_t bytes = bytesPerLine * static_cast<std::size_t>(height);
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) return plain();
  void* address = shmat(id, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    return plain();
  }
  const xcb_shm_seg_t segment = xcb_generate_id(connection_);
  xcb_generic_error_t* error =
      xcb_request_check(connection_, xcb_shm_attach_checked(connection_, segment, static_cast<std::uint32_t>(id), 1));
  // Marked for removal at once: it goes when both sides have let go, however we end.
  shmctl(id, IPC_RMID, nullptr);
  if (error) {
    // A server on another machine cannot see our memory: every later image is plain.
    std::free(error);
    shmdt(address);
    broken_ = true;
    return plain();
  }
  auto* data = static_cast<uchar*>(address);
  segments_[data] = {segment, data, bytes};
  return QImage(data, width, height, static_cast<qsizetype>(bytesPerLine), QImage::Format_RGB32, &ShmImages::Release,
                data);
}

void ShmImages::Release(void* data) {
  ShmImages* self = Instance().get();
  if (self) {
    const auto it = self->segments_.find(static_cast<const uchar*>(data));
    if (it != self->segments_.end()) {
      // The server reads the puts before it in order, so none is cut short.
      if (!xcb_connection_has_error(self->connection_)) {
        xcb_shm_detach(self->connection_, it->second.id);
        xcb_flush(self->connection_);
      }
      self->segments_.erase(it);
    }
  }
  shmdt(data);
}

std::uint64_t ShmImages::Sent() {
  return ++puts_;
}

void ShmImages::Flush() {
  if (fencedTo_ == puts_ && (fence_ || readTo_ == puts_)) return;
  // The new fence follows every put so far: one still out is not needed any more.
  Claim(false);
  fence_ = xcb_get_input_focus(connection_).sequence;
  fencedTo_ = puts_;
  xcb_flush(connection_);
}

void ShmImages::Claim(bool wait) {
  // Nothing asks for events on this connection: what comes is the error of a put into
  // a window Qt has just destroyed, say.
  while (xcb_generic_event_t* event = xcb_poll_for_queued_event(connection_)) std::free(event);
  if (!fence_) return;
  void* reply = nullptr;
  xcb_generic_error_t* error = nullptr;
  if (xcb_poll_for_reply(connection_, *fence_, &reply, &error)) {
    std::free(reply);
    std::free(error);
    readTo_ = fencedTo_;
  } else if (wait) {
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus_cookie_t{*fence_}, nullptr));
    readTo_ = fencedTo_;
  } else {
    xcb_discard_reply(connection_, *fence_);
  }
  fence_.reset();
}

void ShmImages::AwaitRead(std::uint64_t put) {
  if (readTo_ >= put) return;
  if (fencedTo_ < put) Flush();
  Claim(true);
}

std::optional<ShmImages::Place> ShmImages::Find(const QImage& image) const {
  const uchar* bits = image.constBits();
  if (!bits || segments_.empty()) return std::nullopt;
  auto it = segments_.upper_bound(bits);
  if (it == segments_.begin()) return std::nullopt;
  --it;
  const Segment& s = it->second;
  if (bits + image.sizeInBytes() > s.data + s.bytes) return std::nullopt;
  return Place{s.id, static_cast<std::uint32_t>(bits - s.data)};
}

}  // namespace glintrow
