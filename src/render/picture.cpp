#include "render/picture.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/game_files.h"
#include "render/jpeg.h"

namespace glintrow {
namespace {

// Pictures at least this many times the well's height are decoded at 1/8, 1/4 or 1/2 first.
int ReductionFactor(int height) {
  for (int d : {8, 4, 2}) {
    if ((height + d - 1) / d >= SlideHeight) return d;
  }
  return 1;
}

// Bitmaps whose full decode would take more than this go through the band reader.
constexpr qint64 kBandedBitmapBytes = 32LL << 20;

QString ResolveName(const QString& name, const QString& exeDir) {
  if (name != QLatin1String(DefaultPictureNames[0]) && name != QLatin1String(DefaultPictureNames[1]))
    return name;
  if (exeDir.isEmpty() || exeDir.endsWith(QLatin1Char('/'))) return exeDir + name;
  return exeDir + QLatin1Char('/') + name;
}

// The text after the last dot of the file name itself (not of its folders); empty if none.
QString Extension(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  return dot > slash ? path.mid(dot + 1) : QString();
}

[[noreturn]] void CannotOpen(const QString& path) {
  throw PictureError("Cannot open file " + path.toStdString());
}

[[noreturn]] void InvalidBitmap(const QString& path) {
  throw PictureError("Bitmap image is not valid: " + path.toStdString());
}

// Opens path for reading without blocking and checks that it is a regular file: a FIFO named
// like a picture must not hang the game (a plain open() of one waits for a writer for ever).
// Returns the descriptor in blocking mode, or -1; size is the file's size when known.
int OpenRegularFile(const QString& path, qint64& size) {
  size = -1;
  const int fd = ::open(QFile::encodeName(path).constData(),
                        O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st {};
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  size = st.st_size;
  return fd;
}

// The picture's file, refused with the usual message unless it is a regular file, and when it
// is larger than any picture we load.
int OpenPicture(const QString& path) {
  qint64 size = 0;
  const int fd = OpenRegularFile(path, size);
  if (fd < 0) CannotOpen(path);
  if (size > MaxPictureFileBytes) {
    ::close(fd);
    // One arg() call: a "%2" inside the path must stay as it is.
    throw PictureError(
        QStringLiteral("The picture file %1 is too large to load (%2 bytes; at most %3)")
            .arg(path, QString::number(size), QString::number(MaxPictureFileBytes))
            .toStdString());
  }
  return fd;
}

// The real width, not SlideWidth's clamped figure, so the message tells the truth.
void CheckWidth(const QString& path, QSize size) {
  const double width =
      std::nearbyint(static_cast<double>(size.width()) / size.height() * SlideHeight);
  if (width > MaxSlideWidth) {
    throw PictureError(QStringLiteral("The picture %1 is too wide to use: its %2 x %3 pixels "
                                      "would be %4 pixels wide at the well's height (at most %5)")
                           .arg(path, QString::number(size.width()),
                                QString::number(size.height()), QString::number(width, 'f', 0),
                                QString::number(MaxSlideWidth))
                           .toStdString());
  }
}

[[noreturn]] void OutOfMemory(const QString& path) {
  throw PictureError("Not enough memory to load the picture " + path.toStdString());
}

QImage ScaleToSlide(const QImage& picture, int width, const QString& path) {
  QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
  if (rgb.width() != width || rgb.height() != SlideHeight) {
    rgb = rgb.scaled(width, SlideHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  if (rgb.isNull()) OutOfMemory(path);
  return rgb.convertToFormat(QImage::Format_RGB32);
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

QImage LoadJpeg(const QString& path) {
  const int fd = OpenPicture(path);
  std::unique_ptr<std::FILE, FileCloser> file(::fdopen(fd, "rb"));
  if (!file) {
    ::close(fd);
    CannotOpen(path);
  }
  try {
    JpegDecoder decoder(file.get());
    const QSize full = decoder.Size();
    CheckWidth(path, full);
    const int width = SlideWidth(full.width(), full.height());
    const QImage decoded = decoder.Decode(ReductionFactor(full.height()));
    return ScaleToSlide(decoded, width, path);
  } catch (const JpegError& e) {
    throw PictureError("JPEG error #" + std::to_string(e.msg_code()) + " in " + path.toStdString() +
                       ": " + JpegErrorReason(e.msg_code()));
  } catch (const PictureError&) {
    throw;
  } catch (const std::bad_alloc&) {
    OutOfMemory(path);
  } catch (const std::exception& e) {
    throw PictureError("Cannot load the picture " + path.toStdString() + ": " + e.what());
  }
}

// Hands a file to Qt's bitmap reader and notes when the file ends before a read is satisfied:
// Qt keeps a bitmap cut short, its missing rows left as whatever the memory held.
class CutShortWatch : public QIODevice {
 public:
  explicit CutShortWatch(QFile& file) : file_(file) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
  bool CutShort() const { return cutShort_; }
  bool isSequential() const override { return false; }
  qint64 size() const override { return file_.size(); }
  bool seek(qint64 pos) override { return QIODevice::seek(pos) && file_.seek(pos); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    const qint64 n = file_.read(data, maxSize);
    if (n < maxSize) cutShort_ = true;
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QFile& file_;
  bool cutShort_ = false;
};

// Qt's readers: a Windows bitmap, and the PNG and GIF pictures a Linux desktop is full of.
enum class QtFormat { Bmp, Png, Gif };

[[noreturn]] void InvalidPicture(QtFormat format, const QString& path) {
  switch (format) {
    case QtFormat::Png:
      throw PictureError("PNG image is not valid: " + path.toStdString());
    case QtFormat::Gif:
      throw PictureError("GIF image is not valid: " + path.toStdString());
    default:
      InvalidBitmap(path);
  }
}

QImage LoadThroughQt(const QString& path, QtFormat format) {
  QFile file;
  if (!file.open(OpenPicture(path), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    CannotOpen(path);
  }
  CutShortWatch device(file);
  const bool bmp = format == QtFormat::Bmp;
  QImageReader reader(&device, bmp ? "bmp" : format == QtFormat::Png ? "png" : "gif");
  reader.setAutoDetectImageFormat(false);
  QSize full = reader.size();
  // Qt gives the height as stored, negative for a bitmap whose rows run top-down.
  if (full.height() < 0 && full.height() > std::numeric_limits<int>::min()) {
    full.setHeight(-full.height());
  }
  if (!full.isValid() || full.isEmpty()) InvalidPicture(format, path);
  CheckWidth(path, full);
  const int width = SlideWidth(full.width(), full.height());
  const int factor = ReductionFactor(full.height());
  const qint64 fullBytes = qint64(full.width()) * full.height() * 4;
  if (bmp && factor > 1 && fullBytes > kBandedBitmapBytes) {
    const QImage reduced = detail::ReadBitmapReduced(file, factor);
    if (!reduced.isNull()) return ScaleToSlide(reduced, width, path);
  }
  if (full.height() > SlideHeight) reader.setScaledSize(QSize(width, SlideHeight));
  const QImage image = reader.read();
  if (image.isNull()) {
    // Qt refuses to allocate very large pictures it cannot read in parts (compressed ones).
    if (fullBytes > qint64(QImageReader::allocationLimit()) << 20) {
      throw PictureError(QStringLiteral("The %1 %2 is too large to load (%3 x %4 pixels)")
                             .arg(bmp ? QStringLiteral("bitmap") : QStringLiteral("picture"), path,
                                  QString::number(full.width()), QString::number(full.height()))
                             .toStdString());
    }
    InvalidPicture(format, path);
  }
  // Qt keeps a bitmap cut short; the GIF reader asks for whole chunks past the end of a
  // good file, and PNG notices a short file itself.
  if (bmp && device.CutShort()) InvalidBitmap(path);
  return ScaleToSlide(image, width, path);
}

}  // namespace

int SlideWidth(int w, int h) {
  const double ratio = static_cast<double>(w) / static_cast<double>(h);
  const double width = std::nearbyint(ratio * SlideHeight);
  if (!(width >= 1)) return 1;
  if (width > 2.0 * MaxSlideWidth) return 2 * MaxSlideWidth;  // refused anyway; keeps int safe
  return static_cast<int>(width);
}

QImage LoadSlidePicture(const QString& name, const QString& exeDir) {
  const QString path = ResolveName(name, exeDir);
  const QString ext = Extension(path);
  const QString lower = ext.toLower();
  const bool jpeg = lower == QLatin1String("jpg") || lower == QLatin1String("jpeg");
  const QtFormat format = lower == QLatin1String("png")   ? QtFormat::Png
                          : lower == QLatin1String("gif") ? QtFormat::Gif
                                                          : QtFormat::Bmp;
  if (!jpeg && format == QtFormat::Bmp && lower != QLatin1String("bmp")) {
    throw PictureError("Unknown picture file extension (." + ext.toStdString() + ")");
  }
  // A folder opens on Linux but is no picture file.
  if (QFileInfo(path).isDir()) CannotOpen(path);
  return jpeg ? LoadJpeg(path) : LoadThroughQt(path, format);
}

QString StartupPictureName(int p, const QString& stored, const QString& exeDir) {
  if (stored.isEmpty() || !QFileInfo(ResolveName(stored, exeDir)).isFile()) {
    return QString::fromLatin1(DefaultPictureNames[p == 0 ? 0 : 1]);
  }
  return stored;
}

namespace detail {

QImage ReduceByBlocks(const QImage& image, int factor) {
  const QImage src = image.convertToFormat(QImage::Format_RGB32);
  if (factor <= 1) return src;
  const int w = (src.width() + factor - 1) / factor;
  const int h = (src.height() + factor - 1) / factor;
  QImage out(w, h, QImage::Format_RGB32);
  if (out.isNull()) return out;
  std::vector<quint32> sums(static_cast<std::size_t>(w) * 3);
  std::vector<quint32> counts(static_cast<std::size_t>(w));
  for (int oy = 0; oy < h; ++oy) {
    std::fill(sums.begin(), sums.end(), 0);
    std::fill(counts.begin(), counts.end(), 0);
    const int y1 = std::min(src.height(), (oy + 1) * factor);
    for (int y = oy * factor; y < y1; ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
      for (int ox = 0, x = 0; ox < w; ++ox) {
        const int x1 = std::min(src.width(), x + factor);
        quint32 r = 0, g = 0, b = 0;
        for (; x < x1; ++x) {
          r += qRed(line[x]);
          g += qGreen(line[x]);
          b += qBlue(line[x]);
        }
        sums[ox * 3] += r;
        sums[ox * 3 + 1] += g;
        sums[ox * 3 + 2] += b;
        counts[ox] += x1 - ox * factor;
      }
    }
    auto* outLine = reinterpret_cast<QRgb*>(out.scanLine(oy));
    for (int ox = 0; ox < w; ++ox) {
      const quint32 n = counts[ox];
      outLine[ox] = qRgb((sums[ox * 3] + n / 2) / n, (sums[ox * 3 + 1] + n / 2) / n,
                         (sums[ox * 3 + 2] + n / 2) / n);
    }
  }
  return out;
}

QImage ReadBitmapReduced(const QString& path, int factor, qint64 bandBytes) {
  qint64 size = 0;
  const int fd = OpenRegularFile(path, size);
  if (fd < 0) return {};
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return {};
  }
  return ReadBitmapReduced(file, factor, bandBytes);
}

QImage ReadBitmapReduced(QFile& file, int factor, qint64 bandBytes) {
  if (!file.seek(0)) return {};
  const QByteArray head = file.read(54);
  if (head.size() < 54 || head[0] != 'B' || head[1] != 'M') return {};
  const auto* h = reinterpret_cast<const uchar*>(head.constData());
  const quint32 offBits = qFromLittleEndian<quint32>(h + 10);
  const quint32 infoSize = qFromLittleEndian<quint32>(h + 14);
  const qint32 width = qFromLittleEndian<qint32>(h + 18);
  const qint32 height = qFromLittleEndian<qint32>(h + 22);
  const quint16 bpp = qFromLittleEndian<quint16>(h + 28);
  const quint32 compression = qFromLittleEndian<quint32>(h + 30);
  // Only uncompressed rows can be cut into bands; everything else goes to Qt whole.
  const bool knownInfo = infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 108 ||
                         infoSize == 124;
  const bool knownDepth = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
  if (!knownInfo || !knownDepth || (compression != 0 && compression != 3)) return {};
  if (width <= 0 || height == 0 || height == INT32_MIN) return {};
  // Qt reads rows from the offset only when it lies past the masks and the palette, which the
  // band headers must carry whole; any other offset is left to Qt's reading of the whole file.
  const quint32 clrUsed = qFromLittleEndian<quint32>(h + 46);
  const quint64 colours = bpp > 8 ? 0 : clrUsed != 0 ? clrUsed : (1u << bpp);
  const quint64 dataStart =
      14 + quint64(infoSize) + (infoSize == 40 && compression == 3 ? 12 : 0) + 4 * colours;
  if (offBits < dataStart || offBits > (1u << 20)) return {};
  const bool topDown = height < 0;
  const qint64 rows = topDown ? -qint64(height) : qint64(height);
  const qint64 stride = ((qint64(width) * bpp + 31) / 32) * 4;
  if (file.size() < qint64(offBits) + stride * rows) return {};

  if (!file.seek(0)) return {};
  QByteArray header = file.read(offBits);
  if (header.size() != qint64(offBits)) return {};

  const qint64 bandRows =
      factor * std::max<qint64>(1, bandBytes / (qint64(width) * 4) / factor);
  QImage out((width + factor - 1) / factor, int((rows + factor - 1) / factor),
             QImage::Format_RGB32);
  if (out.isNull()) return {};
  // The band as a bitmap file of its own: the same header and palette, then its rows.
  QByteArray band = header;
  for (qint64 y0 = 0; y0 < rows; y0 += bandRows) {
    const qint64 n = std::min(bandRows, rows - y0);
    const qint64 firstFileRow = topDown ? y0 : rows - y0 - n;
    band.resize(offBits + n * stride);
    auto* b = reinterpret_cast<uchar*>(band.data());
    qToLittleEndian<quint32>(quint32(offBits + n * stride), b + 2);
    qToLittleEndian<qint32>(qint32(topDown ? -n : n), b + 22);
    qToLittleEndian<quint32>(quint32(n * stride), b + 34);
    if (!file.seek(qint64(offBits) + firstFileRow * stride)) return {};
    if (file.read(band.data() + offBits, n * stride) != n * stride) return {};
    QBuffer buffer(&band);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setAutoDetectImageFormat(false);
    const QImage decoded = reader.read();
    if (decoded.isNull() || decoded.width() != width || decoded.height() != n) return {};
    const QImage reduced = ReduceByBlocks(decoded, factor);
    const int outRow = int(y0 / factor);
    for (int y = 0; y < reduced.height(); ++y) {
      std::memcpy(out.scanLine(outRow + y), reduced.constScanLine(y),
                  static_cast<std::size_t>(reduced.width()) * 4);
    }
  }
  return out;
}

}  // namespace detail

}  // namespace glintrow
