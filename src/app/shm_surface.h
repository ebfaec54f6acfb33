// A window of the X server's own over an ImageBox, showing the box's image by a put
// from shared memory: a frame reaches the screen with one copy, the server's, and
// no round trip. The box hides it while anything lies over the image, and paints
// as any widget then.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

namespace glintrow {

class ShmImages;

class ShmSurface : public QWidget {
 public:
  // `expose` runs first in a paint the window system asks for (as the box's own).
  ShmSurface(QWidget* box, const QImage& image, ShmImages& shm, std::function<void()> expose);
  ~ShmSurface() override;

  // Puts the image as it stands, at once.
  void Present();
  // Before the image is drawn over: once this returns the server has read the last
  // frame put from it. Normally long since, and nothing is waited for.
  void AwaitRead();
  // The server took no put (a window of another depth, no segment to be had, an image
  // not in the wells' format): the box paints instead.
  bool Failed() const { return failed_; }

 protected:
  QPaintEngine* paintEngine() const override { return nullptr; }
  void paintEvent(QPaintEvent* event) override;

 private:
  void Put(bool margins);
  void GiveUp();

  const QImage& image_;
  ShmImages& shm_;
  std::function<void()> expose_;
  std::uint32_t gc_ = 0;
  bool checked_ = false;  // the window's depth
  bool failed_ = false;
  std::uint64_t put_ = 0;  // the number of the last put
  QImage copy_;  // the image in our own segment, when its pixels are not shared
};

}  // namespace glintrow
