// Images in memory the X server shares with us (MIT-SHM), and the puts from them. A
// well composed into one reaches the screen in a single copy, the server's, with no
// copy into a backing store and no round trip to the server before a paint.
#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>

struct xcb_connection_t;

namespace glintrow {

class ShmImages {
 public:
  // The one for the application's X connection; null when the window is not on an
  // X server, the server has no MIT-SHM or cannot reach our memory, its screen is
  // not 24-bit true colour, or GLINTROW_SHM=0 is set.
  static ShmImages* Get();
  ~ShmImages();
  ShmImages(const ShmImages&) = delete;
  ShmImages& operator=(const ShmImages&) = delete;

  // An image of that size in a segment of its own, in the format the wells are drawn
  // in (its pixels as the segment left them); a plain image if no segment can be had.
  // The segment goes with the image's last copy.
  QImage Make(int width, int height);

  struct Place {
    std::uint32_t segment;  // the server's name for it
    std::uint32_t offset;   // of the first pixel
  };
  // Where an image's pixels lie in a shared segment, if they do.
  std::optional<Place> Find(const QImage& image) const;

  // Our own connection to the server Qt's windows are on.
  xcb_connection_t* Connection() const { return connection_; }

  // After a put: the puts of one pass of the game (a well and its preview) go to the
  // server together when it is over (Flush), or at the latest when the event queue
  // next sleeps, with one request after them whose reply says they were read. Gives
  // the put's number.
  std::uint64_t Sent();
  // Sends what was put so far, with its fence.
  void Flush();
  // Once this returns the server has read put `put` and every one before it: the
  // memory may be drawn over. Normally the reply came long since and nothing waits.
  void AwaitRead(std::uint64_t put);
  // The screen's depth, which every window of ours has.
  std::uint8_t Depth() const { return depth_; }

 private:
  struct Segment {
    std::uint32_t id = 0;
    uchar* data = nullptr;
    std::size_t bytes = 0;
  };
  ShmImages(xcb_connection_t* connection, std::uint8_t depth) : connection_(connection), depth_(depth) {}
  // Takes the outstanding fence's reply if it is in (or waits for it), or lets it go.
  void Claim(bool wait);
  static void Release(void* segment);

  xcb_connection_t* connection_;
  std::uint8_t depth_;
  bool broken_ = false;
  std::uint64_t puts_ = 0;      // puts so far
  std::uint64_t fencedTo_ = 0;  // the puts the outstanding fence follows
  std::uint64_t readTo_ = 0;    // the puts the server is known to have read
  std::optional<unsigned> fence_;
  std::map<const uchar*, Segment> segments_;  // by first byte
};

}  // namespace glintrow
