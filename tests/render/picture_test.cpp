/*
 * Feeds generated pictures to the slide loader and checks the size, colours or exact error text
 * that comes back. Quarters paints four coloured quarters, the fixture's Write helpers store them
 * in a temporary folder and return the full path, and ExpectQuarters samples the result, which
 * exposes flips and swapped channels. Further tests cover the choice of the start-up picture and
 * go below the loader: to SlideWidth, to JpegDecoder, and to the banded bitmap reader, which must
 * match a whole read exactly.
 */
#include "render/picture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <jerror.h>

#include "render/jpeg.h"

namespace glintrow {
namespace {

// A picture in four quarters: red, green / blue, white; scaled copies keep the quarters.
QImage Quarters(int w, int h, QImage::Format format = QImage::Format_RGB32) {
  // Painted as RGB32 whatever format was asked for, since the rows are written as QRgb values; the
  // conversion comes last. With odd sizes the right and lower parts get the extra pixel: a height
  // of 67 splits into 33 and 34.
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    const bool low = y >= h / 2;
    std::fill(line, line + w / 2, low ? qRgb(20, 40, 220) : qRgb(210, 20, 20));
    std::fill(line + w / 2, line + w, low ? qRgb(250, 250, 250) : qRgb(20, 200, 30));
  }
  return image.convertToFormat(format);
}

// Qt reads GIFs but cannot write them. A GIF of a picture with at most 256 colours, its LZW codes
// kept at 9 bits by a clear code every 250 pixels: large, but any reader takes it.
QByteArray EncodeGif(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  QList<QRgb> palette;
  std::vector<int> indices;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      // Colours are numbered in order of first appearance. The search is linear, which is fine for
      // the few colours used here.
      qsizetype i = palette.indexOf(c);
      if (i < 0) {
        i = palette.size();
        palette.append(c);
      }
      indices.push_back(int(i));
    }
  // An empty array means the picture has too many colours. Otherwise the palette is padded to 256
  // entries, because the header promises a table of that size.
  if (palette.size() > 256) return {};
  palette.resize(256);
  QByteArray out("GIF89a");
  // GIF stores 16-bit numbers low byte first.
  auto word = [&out](int v) {
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
  };
  word(image.width());
  word(image.height());
  out.append(char(0xf7)).append('\0').append('\0');  // a global table of 256 colours
  for (QRgb c : palette) out.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
  out.append(',');
  word(0);
  word(0);
  word(image.width());
  word(image.height());
  // No local colour table and no interlacing, then the minimum code size of 8. That size makes 256
  // the clear code and 257 the end code, and has codes start at 9 bits.
  out.append('\0').append(char(8));
  QByteArray data;
  quint32 bits = 0;
  int count = 0;
  // Packs 9-bit codes lowest bit first; count is the number of bits still waiting. Code 256 on an
  // empty buffer writes a zero byte and leaves one bit, a 1, for the next code.
  auto code = [&](int c) {
    bits |= quint32(c) << count;
    for (count += 9; count >= 8; count -= 8, bits >>= 8) data.append(char(bits & 0xff));
  };
  for (std::size_t i = 0; i < indices.size(); ++i) {
    // A decoder adds a table entry per code from 258 on and widens its codes when the table
    // reaches 512. With 250 pixels between clears it gets to 507 at most, so 9 bits stay right. At
    // i = 0 this also writes the clear code that opens the stream.
    if (i % 250 == 0) code(256);
    code(indices[i]);
  }
  code(257);
  // The last code rarely ends on a byte boundary; its remaining bits go out padded with zeros.
  if (count > 0) data.append(char(bits & 0xff));
  // A block's length is a single byte, so the data is cut into pieces of at most 255 bytes. The
  // empty block after the loop ends the data, and the semicolon ends the file.
  for (qsizetype at = 0; at < data.size(); at += 255) {
    const QByteArray block = data.mid(at, 255);
    out.append(char(block.size())).append(block);
  }
  out.append('\0').append(';');
  return out;
}

// Colours within a JPEG's and a scaler's tolerance.
void ExpectNear(QRgb got, QRgb want, const std::string& where) {
  EXPECT_NEAR(qRed(got), qRed(want), 40) << where;
  EXPECT_NEAR(qGreen(got), qGreen(want), 40) << where;
  EXPECT_NEAR(qBlue(got), qBlue(want), 40) << where;
}

// Samples the middle of each quarter, as far as possible from the edges where scaling and JPEG
// compression blend the colours.
void ExpectQuarters(const QImage& image) {
  const int w = image.width(), h = image.height();
  ExpectNear(image.pixel(w / 4, h / 4), qRgb(210, 20, 20), "top left");
  ExpectNear(image.pixel(3 * w / 4, h / 4), qRgb(20, 200, 30), "top right");
  ExpectNear(image.pixel(w / 4, 3 * h / 4), qRgb(20, 40, 220), "bottom left");
  ExpectNear(image.pixel(3 * w / 4, 3 * h / 4), qRgb(250, 250, 250), "bottom right");
}

class PictureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!QCoreApplication::instance()) {
      static int argc = 1;
      static char name[] = "picture_test";
      static char* argv[] = {name, nullptr};
      static QCoreApplication app(argc, argv);
    }
  }
  // A fatal failure in SetUp keeps the test body from running without a folder.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString Path(const QString& name) const { return dir_.filePath(name); }
  // The file is closed when this function returns, so the bytes are on disk before a loader opens
  // the path. A file of the same name is replaced.
  QString Write(const QString& name, const QByteArray& bytes) const {
    QFile file(Path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return Path(name);
  }
  QString WriteJpeg(const QString& name, const QImage& image) const {
    return Write(name, EncodeJpeg(image, 92));
  }
  QString WriteBmp(const QString& name, const QImage& image) const {
    return WriteAs(name, image, "BMP");
  }
  // The format is given explicitly and need not match the extension, which lets a test store a
  // bitmap under a .jpg name.
  QString WriteAs(const QString& name, const QImage& image, const char* format) const {
    if (QByteArray(format) == "GIF") return Write(name, EncodeGif(image));
    EXPECT_TRUE(image.save(Path(name), format)) << format;
    return Path(name);
  }
  // Gives the error text, or "(loaded)" when nothing was thrown, so that one comparison covers
  // both outcomes. Exceptions of other types are not caught and fail the test.
  std::string Message(const QString& name) const {
    try {
      LoadSlidePicture(name, dir_.path());
    } catch (const PictureError& e) {
      return e.what();
    }
    return "(loaded)";
  }

  QTemporaryDir dir_;
};

TEST(SlideWidthTest, ScalesToTheWellsHeightRoundingHalvesToEven) {
  struct Case {
    int w, h, width;
  };
  // The width is w * 432 / h. 75 x 800 gives 40.5, a tie that goes to the even 40; 320 x 200 gives
  // 691.2 and so 691. A result that would round to 0 is raised to 1.
  const Case cases[] = {
      {640, 480, 576},   {800, 600, 576}, {1024, 768, 576}, {320, 200, 691},
      {1920, 1080, 768}, {75, 800, 40},   {300, 800, 162},  {500, 432, 500},
      {1, 432, 1},       {7, 432, 7},     {77, 800, 42},  // 41.58
      {1, 1000, 1},      // 0.432 would leave nothing to draw
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SlideWidth(c.w, c.h), c.width) << c.w << " x " << c.h;
  }
}

TEST_F(PictureTest, LoadsEveryOfferedKindAtTheWellsHeight) {
  struct Case {
    int w, h, width;
  };
  // As a bitmap, 3600 x 3500 decodes to about 50 MB at 4 bytes per pixel, enough for the banded
  // reading that LargeBitmapLoadsThroughBands describes.
  const Case cases[] = {{640, 480, 576}, {1024, 768, 576}, {320, 200, 691}, {1920, 1080, 768},
                        {75, 800, 40},   {300, 800, 162},  {500, 432, 500}, {3600, 3500, 444}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    const QImage picture = Quarters(c.w, c.h);
    for (const QString& path : {WriteJpeg("p.jpg", picture), WriteBmp("p.bmp", picture),
                                WriteAs("p.png", picture, "PNG"), WriteAs("p.gif", picture, "GIF")}) {
      SCOPED_TRACE(path.toStdString());
      const QImage slide = LoadSlidePicture(path, dir_.path());
      EXPECT_EQ(slide.size(), QSize(c.width, 432));
      // Indexed pictures such as the GIFs must come out as RGB32 too.
      EXPECT_EQ(slide.format(), QImage::Format_RGB32);
      ExpectQuarters(slide);
    }
  }
}

TEST_F(PictureTest, ExtensionCaseIsIgnored) {
  const QImage picture = Quarters(64, 48);
  for (const QString name : {"a.JPG", "b.Jpeg", "c.jpeg", "d.BMP", "e.Png", "f.GIF"}) {
    SCOPED_TRACE(name.toStdString());
    // These comparisons are case-sensitive and match the exact spellings listed above; the
    // remaining names are written as JPEG.
    const QString path = name.endsWith("BMP")   ? WriteBmp(name, picture)
                         : name.endsWith("Png") ? WriteAs(name, picture, "PNG")
                         : name.endsWith("GIF") ? WriteAs(name, picture, "GIF")
                                                : WriteJpeg(name, picture);
    const QImage slide = LoadSlidePicture(path, dir_.path());
    EXPECT_EQ(slide.size(), QSize(576, 432));
    ExpectQuarters(slide);
  }
}

TEST_F(PictureTest, ErrorsNameTheirCause) {
  const QByteArray jpeg = EncodeJpeg(Quarters(64, 48), 90);
  // Half of the file keeps the header intact, so decoding starts and then runs out of data.
  // libjpeg treats that as a mere warning and invents the rest; the loader must report it as an
  // error.
  const QString truncated = Write("cut.jpg", jpeg.left(jpeg.size() / 2));
  const QString noise = Write("noise.jpg", QByteArray("these bytes are no picture at all"));
  const QString empty = Write("empty.jpg", QByteArray());
  // The explicit length is needed because the bytes include zeros, at which a plain C string would
  // end. The PNG below is the 8-byte signature with nothing after it.
  const QString brokenBmp = Write("broken.bmp", QByteArray("BM\x10\x00\x00\x00garbage", 13));
  const QString textBmp = Write("text.bmp", QByteArray("just some text"));
  const QString gif = Write("broken.gif", QByteArray("GIF89a"));
  const QString png = Write("broken.png", QByteArray("\x89PNG\r\n\x1a\n", 8));
  const QString tif = Write("real.tif", QByteArray("II*\0"));
  // The extension alone picks the reader. A valid JPEG called .png is therefore reported as an
  // invalid PNG, and a bitmap called .jpg as not being a JPEG.
  const QString jpegAsPng = Write("photo.png", jpeg);
  const QString jpegAsBmp = Write("photo.bmp", jpeg);
  const QString bmpAsJpeg = WriteBmp("bitmap.jpg", Quarters(8, 8));
  // A folder with a picture's name must be refused like a file that cannot be opened.
  QDir(dir_.path()).mkdir("folder.jpg");

  const std::string open = "Cannot open file ";
  struct Case {
    QString name;
    std::string message;
  };
  // Extensions are quoted with the case they were given in, and a dot in a folder's name does not
  // count as one. Absent files with an unknown extension get the extension message, not the
  // opening one.
  const Case cases[] = {
      {tif, "Unknown picture file extension (.tif)"},
      {"missing.TiF", "Unknown picture file extension (.TiF)"},  // checked before opening
      {Path("missing.webp"), "Unknown picture file extension (.webp)"},
      {Path("no_extension"), "Unknown picture file extension (.)"},
      {Path("dotted.dir/no_extension"), "Unknown picture file extension (.)"},
      {Path("missing.jpg"), open + Path("missing.jpg").toStdString()},
      {Path("missing.bmp"), open + Path("missing.bmp").toStdString()},
      {Path("missing.png"), open + Path("missing.png").toStdString()},
      {Path("missing.GiF"), open + Path("missing.GiF").toStdString()},
      {Path("folder.jpg"), open + Path("folder.jpg").toStdString()},
      {noise, "JPEG error #" + std::to_string(JERR_NO_SOI) + " in " + noise.toStdString() +
                  ": not a JPEG file"},
      {empty, "JPEG error #" + std::to_string(JERR_INPUT_EMPTY) + " in " + empty.toStdString() +
                  ": the file is empty"},
      {truncated, "JPEG error #" + std::to_string(JWRN_JPEG_EOF) + " in " + truncated.toStdString() +
                      ": the file ends too soon"},
      {bmpAsJpeg, "JPEG error #" + std::to_string(JERR_NO_SOI) + " in " + bmpAsJpeg.toStdString() +
                      ": not a JPEG file"},
      {gif, "GIF image is not valid: " + gif.toStdString()},
      {png, "PNG image is not valid: " + png.toStdString()},
      {jpegAsPng, "PNG image is not valid: " + jpegAsPng.toStdString()},
      {brokenBmp, "Bitmap image is not valid: " + brokenBmp.toStdString()},
      {textBmp, "Bitmap image is not valid: " + textBmp.toStdString()},
      {jpegAsBmp, "Bitmap image is not valid: " + jpegAsBmp.toStdString()},
  };
  for (const Case& c : cases) EXPECT_EQ(Message(c.name), c.message) << c.name.toStdString();
}

TEST_F(PictureTest, RefusesOnlyPicturesTooWideForTheWell) {
  // 16000 x 100 would be 69120 pixels wide: refused from the header, before decoding.
  const std::string jpeg = Message(WriteJpeg("wide.jpg", Quarters(16000, 100)));
  EXPECT_NE(jpeg.find("too wide"), std::string::npos) << jpeg;
  const std::string bmp = Message(WriteBmp("wide.bmp", Quarters(16000, 100)));
  EXPECT_NE(bmp.find("too wide"), std::string::npos) << bmp;
  // 7586 x 100 is 32771 wide; 7585 x 100 gives 32767 and loads.
  EXPECT_NE(Message(WriteJpeg("w1.jpg", Quarters(7586, 100))).find("too wide"),
            std::string::npos);
  // At a height of 100 each source pixel adds 4.32 to the width, so the step from 7585 to 7586
  // jumps over the limit of 32768.
  EXPECT_EQ(LoadSlidePicture(WriteJpeg("w2.jpg", Quarters(7585, 100)), dir_.path()).size(),
            QSize(32767, 432));
}

// The width in the message is the picture's own, never a clamped figure, and a "%2" in a
// file name stays as it stands.
TEST_F(PictureTest, TooWideMessagesGiveTheRealWidthAndTheNameAsItStands) {
  // The names contain what QString::arg() takes for placeholders. If the message were built by
  // chained arg() calls, a later value could land inside the path.
  QDir(dir_.path()).mkdir("%2 and %1");
  const QString name = Path("%2 and %1/wide%3.jpg");
  // 65500 is the largest side libjpeg accepts, and 65500 * 432 / 8 = 3537000. The bitmap below
  // gives 16000 * 432 / 2 = 3456000.
  const std::string jpeg = Message(WriteJpeg("%2 and %1/wide%3.jpg", Quarters(65500, 8)));
  EXPECT_EQ(jpeg, "The picture " + name.toStdString() +
                      " is too wide to use: its 65500 x 8 pixels would be 3537000 pixels wide "
                      "at the well's height (at most 32768)");
  const std::string bmp = Message(WriteBmp("%2 and %1/wide.bmp", Quarters(16000, 2)));
  EXPECT_NE(bmp.find(Path("%2 and %1/wide.bmp").toStdString() + " is too wide"),
            std::string::npos)
      << bmp;
  EXPECT_NE(bmp.find("would be 3456000 pixels wide"), std::string::npos) << bmp;
}

// A FIFO named like a picture blocked the game for good in fopen(). Each case runs in a
// child that an alarm ends if it hangs.
TEST_F(PictureTest, AFifoIsRefusedAtOnce) {
  // In this style the child starts the test program afresh and runs this test up to the statement,
  // so it makes its own folder and FIFOs.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const char* name : {"pipe.jpg", "pipe.bmp"}) {
    const QString path = Path(name);
    // Nobody ever opens the writing end, so an ordinary blocking open for reading would wait
    // forever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // The child exits with 0 only if the message is the expected one. If the loader hangs, the
    // alarm's signal kills the child, which does not count as exit code 0.
    EXPECT_EXIT(
        {
          ::alarm(60);
          std::exit(Message(path) == "Cannot open file " + path.toStdString() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << name;
  }
  EXPECT_EQ(StartupPictureName(0, Path("pipe.jpg"), dir_.path()), "DEFAULT1.JPG");
}

TEST_F(PictureTest, OnlyTheExactDefaultNamesAreLookedUpBesideTheExecutable) {
  QTemporaryDir exeDir;
  ASSERT_TRUE(exeDir.isValid());
  ASSERT_TRUE(QFile(WriteJpeg("x.jpg", Quarters(640, 480))).copy(exeDir.filePath("DEFAULT1.JPG")));
  ASSERT_TRUE(QFile(WriteJpeg("y.jpg", Quarters(1280, 720))).copy(exeDir.filePath("DEFAULT2.JPG")));
  // The current folder belongs to the whole process, so it is put back at the end for the tests
  // that follow.
  const QString savedCurrent = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir_.path()));  // holds no default pictures
  EXPECT_EQ(LoadSlidePicture("DEFAULT1.JPG", exeDir.path()).size(), QSize(576, 432));
  // The folder may be given with or without a trailing slash. 1280 x 720 gives a width of 768,
  // which tells this picture from the other default.
  EXPECT_EQ(LoadSlidePicture("DEFAULT2.JPG", exeDir.path() + "/").size(), QSize(768, 432));
  // Names that differ in case or carry a path are opened as they stand. The message shows it by
  // quoting the bare name, where a missing default is reported with its full path beside the
  // executable.
  EXPECT_EQ(Message("default1.jpg"), "Cannot open file default1.jpg");
  EXPECT_EQ(Message("./DEFAULT1.JPG"), "Cannot open file ./DEFAULT1.JPG");
  QFile(exeDir.filePath("DEFAULT2.JPG")).remove();
  try {
    LoadSlidePicture("DEFAULT2.JPG", exeDir.path());
    ADD_FAILURE() << "loaded a missing default";
  } catch (const PictureError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open file " + exeDir.filePath("DEFAULT2.JPG").toStdString());
  }
  QDir::setCurrent(savedCurrent);
}

TEST_F(PictureTest, StartUpFallsBackToTheWellsDefault) {
  QTemporaryDir exeDir;
  ASSERT_TRUE(exeDir.isValid());
  const QString chosen = WriteJpeg("chosen.jpg", Quarters(64, 48));
  QFile(chosen).copy(exeDir.filePath("DEFAULT1.JPG"));
  QDir(dir_.path()).mkdir("folder.jpg");
  struct Case {
    int p;
    QString stored, expected;
  };
  // A stored name is kept if its file can be opened; otherwise the well's own default is returned.
  // That default is not checked: well 1 gets DEFAULT2.JPG although this folder holds DEFAULT1.JPG
  // alone.
  const Case cases[] = {
      {0, "", "DEFAULT1.JPG"},
      {1, "", "DEFAULT2.JPG"},
      {0, chosen, chosen},
      {1, chosen, chosen},
      {0, Path("deleted.jpg"), "DEFAULT1.JPG"},
      {1, Path("deleted.jpg"), "DEFAULT2.JPG"},
      {1, Path("folder.jpg"), "DEFAULT2.JPG"},
      {1, "DEFAULT1.JPG", "DEFAULT1.JPG"},  // a bare default name is looked for beside the game
      {0, "DEFAULT2.JPG", "DEFAULT1.JPG"},  // ... and DEFAULT2.JPG is not there
      {0, "default1.jpg", "DEFAULT1.JPG"},  // tested as it stands, in the current folder
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StartupPictureName(c.p, c.stored, exeDir.path()), c.expected)
        << c.p << " " << c.stored.toStdString();
  }
}

TEST_F(PictureTest, JpegDecoderScalesAndReportsLibjpegsCodes) {
  // Odd sides make the rounding visible: scaled sizes round up, so 101 x 67 becomes 51 x 34 at 1/2
  // and 13 x 9 at 1/8.
  const QImage picture = Quarters(101, 67);
  const QByteArray bytes = EncodeJpeg(picture, 95);
  for (int d : {1, 2, 4, 8}) {
    SCOPED_TRACE(d);
    JpegDecoder decoder(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
    EXPECT_EQ(decoder.Size(), QSize(101, 67));
    const QSize expected((101 + d - 1) / d, (67 + d - 1) / d);
    EXPECT_EQ(decoder.ScaledSize(d), expected);
    const QImage image = decoder.Decode(d);
    EXPECT_EQ(image.size(), expected);
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    ExpectQuarters(image);
  }
  // From a file, and a one-channel picture.
  const QString path = Write("gray.jpg", EncodeJpeg(picture.convertToFormat(QImage::Format_Grayscale8)));
  std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
  ASSERT_NE(file, nullptr);
  {
    // The decoder reads from the open file, so the inner scope ends its life before fclose().
    JpegDecoder decoder(file);
    const QImage gray = decoder.Decode(2);
    EXPECT_EQ(gray.size(), QSize(51, 34));
    const QRgb p = gray.pixel(10, 30);
    EXPECT_EQ(qRed(p), qGreen(p));
    EXPECT_EQ(qGreen(p), qBlue(p));
  }
  std::fclose(file);

  try {
    DecodeJpeg(bytes.left(bytes.size() - 200));
    ADD_FAILURE() << "decoded a truncated JPEG";
  } catch (const JpegError& e) {
    EXPECT_EQ(e.msg_code(), JWRN_JPEG_EOF);
  }
  try {
    // A start marker and the beginning of a frame header followed by text. Which code libjpeg
    // gives is left open; there must be one, with a message.
    DecodeJpeg(QByteArray("\xff\xd8\xff\xc0 not really", 15));
    ADD_FAILURE() << "decoded a broken header";
  } catch (const JpegError& e) {
    EXPECT_NE(e.msg_code(), 0);
    EXPECT_STRNE(e.what(), "");
  }
  // Scales other than 1, 2, 4 and 8 are a caller's mistake, reported by a different exception type
  // than bad data.
  EXPECT_THROW(DecodeJpeg(bytes, 3), std::invalid_argument);
}

// Large bitmaps are read in bands of rows; the result must equal a whole read, reduced.
TEST_F(PictureTest, BandedBitmapReadingMatchesAWholeRead) {
  QImage indexed = Quarters(97, 83).convertToFormat(QImage::Format_Indexed8);
  QImage wide = Quarters(130, 50);
  // One odd pixel per row, each in its own colour and shifted 7 columns from the last, so a row
  // that is lost, repeated or moved changes the averages.
  for (int y = 0; y < 50; ++y) wide.setPixel((y * 7) % 130, y, qRgb(y * 5, 255 - y * 5, y));
  struct Case {
    QString name;
    QImage picture;
  };
  const Case cases[] = {{"rgb.bmp", Quarters(101, 77)}, {"indexed.bmp", indexed}, {"wide.bmp", wide}};
  for (const Case& c : cases) {
    const QString path = WriteBmp(c.name, c.picture);
    QImageReader whole(path, "bmp");
    const QImage reference = whole.read();
    ASSERT_FALSE(reference.isNull());
    for (int factor : {2, 4, 8}) {
      // The bands are smaller than one row, 20 rows, and larger than the whole picture. Twenty is
      // not a multiple of 8, so a band's end need not match a block's end.
      for (qint64 bandBytes : {qint64(1), qint64(c.picture.width()) * 4 * 20, qint64(1) << 20}) {
        SCOPED_TRACE(c.name.toStdString() + " factor " + std::to_string(factor) + " band " +
                     std::to_string(bandBytes));
        const QImage banded = detail::ReadBitmapReduced(path, factor, bandBytes);
        // Equality is exact, without tolerance. The pictures' sides are not multiples of 8, so the
        // partly filled blocks at the edges are compared too.
        EXPECT_EQ(banded, detail::ReduceByBlocks(reference, factor));
      }
    }
  }
  // The same picture stored top-down.
  QFile bottomUp(Path("rgb.bmp"));
  ASSERT_TRUE(bottomUp.open(QIODevice::ReadOnly));
  QByteArray bytes = bottomUp.readAll();
  // Rows are padded to 4 bytes: 101 pixels take 303 bytes and are stored as 304.
  const int stride = ((101 * 24 + 31) / 32) * 4;
  QByteArray flipped = bytes.left(54);
  // The height is at offset 22 of the 54 header bytes, and a negative one marks rows stored top
  // first. The loop below copies the rows in reverse to match.
  qToLittleEndian<qint32>(-77, reinterpret_cast<uchar*>(flipped.data()) + 22);
  for (int row = 76; row >= 0; --row) flipped += bytes.mid(54 + row * stride, stride);
  const QString topDown = Write("topdown.bmp", flipped);
  const QImage reference = QImageReader(topDown, "bmp").read();
  ASSERT_FALSE(reference.isNull());
  // The reference itself is checked first; otherwise two equally flipped pictures would pass as
  // equal.
  ExpectQuarters(reference);
  EXPECT_EQ(detail::ReadBitmapReduced(topDown, 4, 101 * 4 * 8), detail::ReduceByBlocks(reference, 4));
  // A file cut short is not read in bands.
  EXPECT_TRUE(detail::ReadBitmapReduced(Write("short.bmp", bytes.left(bytes.size() - 10)), 2).isNull());
}

TEST_F(PictureTest, LargeBitmapLoadsThroughBands) {
  // 2900 x 2900 decodes to more than 32 MB, so it takes the banded road.
  const QImage slide = LoadSlidePicture(WriteBmp("large.bmp", Quarters(2900, 2900, QImage::Format_RGB888)),
                                        dir_.path());
  // 2900 * 2900 * 4 is 33,640,000 bytes, just above 32 * 1024 * 1024 = 33,554,432, so a noticeably
  // smaller picture here would no longer test the banded path.
  EXPECT_EQ(slide.size(), QSize(432, 432));
  ExpectQuarters(slide);
}

}  // namespace
}  // namespace glintrow
