#include "app/shm_surface.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QImage>
#include <cstdlib>
#include <cstring>

#include "app/controls.h"
#include "app/shm_images.h"

namespace glintrow {

ShmSurface::ShmSurface(QWidget* box, const QImage& image, ShmImages& shm, std::function<void()> expose)
    : QWidget(box), image_(image), shm_(shm), expose_(std::move(expose)) {
  // A window of its own inside the box, but none for the widgets around it.
  setAttribute(Qt::WA_DontCreateNativeAncestors);
  setAttribute(Qt::WA_NativeWindow);
  setAttribute(Qt::WA_PaintOnScreen);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(box->rect());
}

ShmSurface::~ShmSurface() {
  xcb_connection_t* c = shm_.Connection();
  if (gc_) xcb_free_gc(c, gc_);
  xcb_flush(c);
}

void ShmSurface::Present() {
  // The put as it stands, without Qt's paint on the way (an event, its regions, the
  // widget's filters): the image is drawn already and the window shows nothing else.
  if (isVisible()) Put(false);
}

void ShmSurface::paintEvent(QPaintEvent*) {
  if (expose_) expose_();
  Put(true);
  shm_.Flush();
}

void ShmSurface::GiveUp() {
  // The box paints the image itself from now on.
  failed_ = true;
  hide();
  parentWidget()->update();
}

void ShmSurface::AwaitRead() { shm_.AwaitRead(put_); }

void ShmSurface::Put(bool margins) {
  if (failed_ || image_.isNull()) return;
  xcb_connection_t* c = shm_.Connection();
  const auto window = static_cast<xcb_window_t>(winId());
  if (!checked_) {
    // Once: a window made with another visual than the screen's takes no put of ours.
    checked_ = true;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    const bool same = geometry && geometry->depth == shm_.Depth();
    std::free(geometry);
    if (!same) {
      GiveUp();
      return;
    }
    gc_ = xcb_generate_id(c);
    const std::uint32_t values[] = {kBtnFace.rgb() & 0xffffffu, 0};
    xcb_create_gc(c, gc_, window, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
  }
  if (image_.format() != QImage::Format_RGB32 || image_.bytesPerLine() != image_.width() * 4) {
    GiveUp();  // not the wells' own format: Qt converts it
    return;
  }
  std::optional<ShmImages::Place> place = shm_.Find(image_);
  const QImage* source = &image_;
  if (!place) {
    // The pixels of a copy (the image detached from its segment): through one of our own.
    AwaitRead();
    if (copy_.size() != image_.size()) copy_ = shm_.Make(image_.width(), image_.height());
    place = shm_.Find(copy_);
    if (!place) {
      GiveUp();  // no segment to be had
      return;
    }
    std::memcpy(copy_.bits(), image_.constBits(), static_cast<std::size_t>(image_.sizeInBytes()));
    source = &copy_;
  }
  const auto w = static_cast<std::uint16_t>(source->width());
  const auto h = static_cast<std::uint16_t>(source->height());
  if (margins) {
    // The rows and columns the image leaves: the button face, as the box paints them.
    const xcb_rectangle_t rest[] = {{0, static_cast<std::int16_t>(h), 0x7fff, 0x7fff},
                                    {static_cast<std::int16_t>(w), 0, 0x7fff, h}};
    xcb_poly_fill_rectangle(c, window, gc_, 2, rest);
  }
  xcb_shm_put_image(c, window, gc_, w, h, 0, 0, w, h, 0, 0, shm_.Depth(), XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                    place->segment, place->offset);
  put_ = shm_.Sent();
}

}  // namespace glintrow
