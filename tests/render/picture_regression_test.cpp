// Pictures that once broke the loader, found by fuzzing (tests/fuzz); each stays fixed.
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <cstddef>

#include "render/jpeg.h"
#include "render/picture.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

namespace glintrow {
namespace {

void Put(std::string& s, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// A 24-bit bitmap with a 40-byte info header; rows stored top first when topDown.
std::string Bitmap24(int w, int h, bool topDown, const std::function<QRgb(int, int)>& pixel) {
  const int stride = (w * 3 + 3) / 4 * 4;
  std::string bits;
  for (int i = 0; i < h; ++i) {
    const int y = topDown ? i : h - 1 - i;
    std::string row(static_cast<std::size_t>(stride), '\0');
    for (int x = 0; x < w; ++x) {
      const QRgb c = pixel(x, y);
      row[x * 3] = static_cast<char>(qBlue(c));
      row[x * 3 + 1] = static_cast<char>(qGreen(c));
      row[x * 3 + 2] = static_cast<char>(qRed(c));
    }
    bits += row;
  }
  std::string file = "BM";
  Put(file, 54 + bits.size(), 4);
  Put(file, 0, 4);
  Put(file, 54, 4);
  Put(file, 40, 4);
  Put(file, static_cast<std::uint32_t>(w), 4);
  Put(file, static_cast<std::uint32_t>(topDown ? -h : h), 4);
  Put(file, 1, 2);
  Put(file, 24, 2);
  Put(file, 0, 4);
  Put(file, bits.size(), 4);
  Put(file, 2835, 4);
  Put(file, 2835, 4);
  Put(file, 0, 4);
  Put(file, 0, 4);
  return file + bits;
}

class PictureRegressionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!QCoreApplication::instance()) {
      static int argc = 1;
      static char name[] = "picture_regression_test";
      static char* argv[] = {name, nullptr};
      static QCoreApplication app(argc, argv);
    }
  }
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString Write(const QString& name, const std::string& bytes) const {
    QFile file(dir_.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return dir_.filePath(name);
  }

  QTemporaryDir dir_;
};

// Top-down bitmaps (a negative height) were refused as invalid.
TEST_F(PictureRegressionTest, TopDownBitmapsLoadTheRightWayUp) {
  const auto halves = [](int, int y) { return y < 216 ? qRgb(200, 30, 30) : qRgb(30, 30, 200); };
  for (const bool topDown : {false, true}) {
    SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
    const QImage slide =
        LoadSlidePicture(Write("halves.bmp", Bitmap24(4, 432, topDown, halves)), QString());
    ASSERT_EQ(slide.size(), QSize(4, 432));
    EXPECT_EQ(slide.pixel(1, 0), qRgb(200, 30, 30));
    EXPECT_EQ(slide.pixel(1, 431), qRgb(30, 30, 200));
  }
  // A tall one is read scaled down and must keep its orientation too.
  const auto tall = [](int, int y) { return y < 2000 ? qRgb(200, 30, 30) : qRgb(30, 30, 200); };
  const QImage slide = LoadSlidePicture(Write("tall.bmp", Bitmap24(8, 4000, true, tall)), QString());
  ASSERT_EQ(slide.size(), QSize(1, 432));
  EXPECT_EQ(slide.pixel(0, 10), qRgb(200, 30, 30));
  EXPECT_EQ(slide.pixel(0, 421), qRgb(30, 30, 200));
}

// A bitmap cut short loaded, its missing rows filled with whatever the heap held before.
TEST_F(PictureRegressionTest, BitmapsCutShortAreRefused) {
  const auto grey = [](int, int) { return qRgb(90, 90, 90); };
  const std::string whole = Bitmap24(300, 300, false, grey);
  const std::size_t rowBytes = 900;
  // An 8-bit run-length bitmap, 2 x 2: palette of two, then each row as one run.
  std::string rle = "BM";
  Put(rle, 14 + 40 + 8 + 8, 4);
  Put(rle, 0, 4);
  Put(rle, 14 + 40 + 8, 4);
  for (std::uint32_t v : {40u, 2u, 2u}) Put(rle, v, 4);
  Put(rle, 1, 2);
  Put(rle, 8, 2);
  for (std::uint32_t v : {1u, 8u, 2835u, 2835u, 2u, 0u}) Put(rle, v, 4);
  Put(rle, 0x00ff0000, 4);
  Put(rle, 0x000000ff, 4);
  rle += std::string("\2\1\0\0\2\0\0\1", 8);

  struct Case {
    const char* what;
    std::string bytes;
    bool loads;
  };
  const Case cases[] = {
      {"whole", whole, true},
      {"one row", whole.substr(0, 54 + rowBytes), false},
      {"all but one byte", whole.substr(0, whole.size() - 1), false},
      {"header only", whole.substr(0, 54), false},
      {"run-length whole", rle, true},
      {"run-length without its last run", rle.substr(0, rle.size() - 6), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = Write("cut.bmp", c.bytes);
    if (c.loads) {
      EXPECT_EQ(LoadSlidePicture(path, QString()).height(), 432);
      continue;
    }
    try {
      LoadSlidePicture(path, QString());
      ADD_FAILURE() << "loaded";
    } catch (const PictureError& e) {
      EXPECT_EQ(e.what(), "Bitmap image is not valid: " + path.toStdString());
    }
  }
}

// A progressive JPEG keeps every coefficient of the whole picture while it decodes. A header of 25
// bytes claiming 56353 x 15633 pixels made libjpeg ask for about 1.8 GB at once.
TEST_F(PictureRegressionTest, HugeProgressiveJpegHeadersAreRefusedBeforeAllocating) {
  const std::string bytes(
      "\xff\xd8\xff\xc2\x00\x0b\x08\x3d\x11\xdc\x21\x01\x01\x11\x06\xff\xda\x00\x08\x01"
      "\x01\xfa\x53\x66\x66",
      25);
  const QString path = Write("huge.jpg", bytes);
  const std::string expected = "JPEG error #" + std::to_string(JERR_NO_BACKING_STORE) + " in " +
                               path.toStdString() + ": the picture is too large";
  try {
    LoadSlidePicture(path, QString());
    ADD_FAILURE() << "loaded";
  } catch (const PictureError& e) {
    EXPECT_EQ(e.what(), expected);
  }
  for (int scale : {1, 2, 4, 8}) {
    try {
      DecodeJpeg(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), scale);
      ADD_FAILURE() << "decoded at 1/" << scale;
    } catch (const JpegError& e) {
      EXPECT_EQ(e.msg_code(), JERR_NO_BACKING_STORE) << e.what();
    }
  }
}

// A progressive photo of a usual size still has the memory it needs.
TEST_F(PictureRegressionTest, ProgressivePhotosStillLoad) {
  const int w = 4000, h = 3000;
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = w;
  cinfo.image_height = h;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::string row(static_cast<std::size_t>(w) * 3, '\0');
  while (cinfo.next_scanline < cinfo.image_height) {
    const bool top = cinfo.next_scanline < h / 2;
    for (int x = 0; x < w; ++x) {
      row[x * 3] = static_cast<char>(top ? 200 : 30);
      row[x * 3 + 2] = static_cast<char>(top ? 30 : 200);
    }
    JSAMPROW rows[] = {reinterpret_cast<JSAMPROW>(row.data())};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  const std::string file(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);

  const QImage slide = LoadSlidePicture(Write("photo.jpg", file), QString());
  ASSERT_EQ(slide.size(), QSize(576, 432));
  EXPECT_NEAR(qRed(slide.pixel(288, 50)), 200, 12);
  EXPECT_NEAR(qBlue(slide.pixel(288, 380)), 200, 12);
  const QImage full = DecodeJpeg(reinterpret_cast<const unsigned char*>(file.data()), file.size());
  EXPECT_EQ(full.size(), QSize(w, h));
}

// The band reader took the pixel offset as stored even when it pointed into the palette, where Qt
// starts after the palette instead: the two readings of one bitmap differed.
TEST_F(PictureRegressionTest, BandReaderAgreesWithQtOnAPixelOffsetInsideThePalette) {
  const int w = 13, h = 7;
  const int stride = 8;  // 13 pixels of 4 bits, padded to 4 bytes
  std::string file = "BM";
  Put(file, 14 + 40 + 64 + stride * h, 4);
  Put(file, 0, 4);
  Put(file, 14 + 40 + 56, 4);  // 8 bytes short of the palette's end
  for (std::uint32_t v : {40u, std::uint32_t(w), std::uint32_t(h)}) Put(file, v, 4);
  Put(file, 1, 2);
  Put(file, 4, 2);
  for (std::uint32_t v : {0u, std::uint32_t(stride * h), 2835u, 2835u, 16u, 0u}) Put(file, v, 4);
  for (int i = 0; i < 16; ++i) Put(file, qRgb(i * 16, 255 - i * 16, i * 8), 4);
  for (int i = 0; i < stride * h; ++i) file.push_back(static_cast<char>(i * 37));
  const QString path = Write("offset.bmp", file);

  QImageReader reader(path, "bmp");
  reader.setAutoDetectImageFormat(false);
  const QImage whole = reader.read();
  ASSERT_FALSE(whole.isNull());
  for (int factor : {1, 2, 8}) {
    const QImage banded = detail::ReadBitmapReduced(path, factor, 0);
    if (!banded.isNull()) {
      EXPECT_EQ(banded, detail::ReduceByBlocks(whole, factor)) << factor;
    }
  }
}

}  // namespace
}  // namespace glintrow
