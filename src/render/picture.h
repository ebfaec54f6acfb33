// Loading the wells' background pictures: a JPEG, Windows bitmap, PNG or GIF of any size, scaled to the
// well's height with its aspect ratio kept. Large pictures are decoded at a reduced size first,
// so a photo of 100 megapixels loads quickly and without a large allocation.
#pragma once

#include <QFile>
#include <QImage>
#include <QString>
#include <stdexcept>

namespace glintrow {

inline constexpr int SlideHeight = 432;
// Wider scaled pictures are refused before anything is allocated.
inline constexpr int MaxSlideWidth = 32768;
// Larger picture files are refused before they are read; a photo of 100 megapixels is a
// tenth of this as a JPEG and a third as an uncompressed bitmap.
inline constexpr qint64 MaxPictureFileBytes = qint64(1) << 30;

// A picture that cannot be loaded; what() is the text shown to the user.
class PictureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The width of a w x h picture scaled to 432 rows: 432 * w / h (first w / h, then times 432)
// rounded to the nearest integer, an exact half to the even one. A picture so tall and narrow
// that this gives 0 gets 1, so the well always has a picture to repeat.
int SlideWidth(int w, int h);

// Loads the picture file `name`, as stored or chosen, and returns it scaled to
// SlideWidth(w, h) x 432, QImage::Format_RGB32. The exact names "DEFAULT1.JPG" and
// "DEFAULT2.JPG" are looked up in exeDir, the executable's folder; every other name is opened as
// it stands. The decoder follows the extension, case ignored: "jpg" and "jpeg" are JPEG (through
// libjpeg), "bmp" a Windows bitmap, "png" and "gif" what their names say (through Qt's readers;
// a GIF's first frame). Throws PictureError with one of these texts:
//   "Unknown picture file extension (.tif)"  (the extension as typed; checked before opening)
//   "Cannot open file <name as opened>"      (also for a FIFO, device or folder: never waits)
//   "JPEG error #<libjpeg's message code> in <name as opened>: <the reason in plain words>"
//                                            (also for a JPEG libjpeg reads only with a warning)
//   "Bitmap image is not valid: <name>", "PNG image is not valid: <name>",
//   "GIF image is not valid: <name>"
// and, before any large allocation, when the file is larger than MaxPictureFileBytes or the
// scaled picture would be wider than MaxSlideWidth.
QImage LoadSlidePicture(const QString& name, const QString& exeDir);

// At start-up: the name to load for well p, given the stored name. An empty name, or one with no
// file behind it, gives the well's default name ("DEFAULT1.JPG" for p = 0, "DEFAULT2.JPG" for
// p = 1). A bare default name counts as existing when
// that file is in exeDir; any other name is tested as it stands.
QString StartupPictureName(int p, const QString& stored, const QString& exeDir);

namespace detail {
// Reads an uncompressed bitmap in bands of rows, each band decoded by Qt's bitmap reader, and
// averages every factor x factor block on the way: the whole picture never sits in memory.
// Each band holds about bandBytes of decoded pixels. Returns a null image when the file is not a
// bitmap that can be read so.
QImage ReadBitmapReduced(const QString& path, int factor, qint64 bandBytes = qint64(8) << 20);
// The same from a file open for reading, read from its start.
QImage ReadBitmapReduced(QFile& file, int factor, qint64 bandBytes = qint64(8) << 20);
// Averages factor x factor blocks; the last row and column of blocks may be partial.
QImage ReduceByBlocks(const QImage& image, int factor);
}  // namespace detail

}  // namespace glintrow
