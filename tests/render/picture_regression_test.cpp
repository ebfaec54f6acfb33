// Pictures that once broke the loader, found by fuzzing (tests/fuzz); each stays fixed.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <cstddef>

#include "render/picture.h"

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
      EXPECT_STREQ(e.what(), "Bitmap image is not valid");
    }
  }
}

}  // namespace
}  // namespace glintrow
