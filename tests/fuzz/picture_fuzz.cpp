// Fuzzes the background picture loader. The first input byte picks the file name's extension
// (and, for bitmaps, a band reader setting); the rest is written to a file of that name and
// loaded through LoadSlidePicture. PictureError is the one allowed way to refuse; a loaded
// picture is always 432 rows of RGB32, 1 to MaxSlideWidth pixels wide.
// For bitmaps the band reader also runs on the file, and whenever it accepts one, its result
// must equal Qt's whole decode reduced by the same blocks.
#include <QGuiApplication>
#include <QImageReader>
#include <QLoggingCategory>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "fuzz_support.h"
#include "render/picture.h"

namespace glintrow::fuzz {
namespace {

void CheckBands(const QString& path, std::uint8_t pick) {
  const int factor = 1 << ((pick >> 2) & 3);
  const QImage banded = detail::ReadBitmapReduced(path, factor, 0);  // one block row per band
  if (banded.isNull()) return;
  QImageReader reader(path, "bmp");
  reader.setAutoDetectImageFormat(false);
  const QImage whole = reader.read();
  Check(!whole.isNull(), "the band reader took a bitmap that Qt refuses whole");
  Check(banded == detail::ReduceByBlocks(whole, factor),
        "the band reader's picture differs from the whole one reduced");
}

void Run(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const std::uint8_t pick = data[0];
  static const char* const kNames[] = {"picture.jpg", "picture.JPEG", "picture.bmp",
                                       "picture.Bmp"};
  const std::filesystem::path file = ScratchFolder() / kNames[pick & 3];
  WriteBytes(file, std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  const QString path = QString::fromStdString(file.string());
  // FUZZ_VERBOSE=1 tells what became of each input, for looking at seeds and findings.
  static const bool verbose = std::getenv("FUZZ_VERBOSE") != nullptr;
  try {
    const QImage slide = LoadSlidePicture(path, QString());
    Check(slide.height() == SlideHeight, "a loaded picture is not 432 rows high");
    Check(slide.width() >= 1 && slide.width() <= MaxSlideWidth, "a loaded picture's width");
    Check(slide.format() == QImage::Format_RGB32, "a loaded picture is not RGB32");
    if (verbose) std::fprintf(stderr, "loaded, %d x %d\n", slide.width(), slide.height());
  } catch (const PictureError& e) {
    // The user is told; fine.
    if (verbose) std::fprintf(stderr, "refused: %s\n", e.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "unexpected exception: %s\n", e.what());
    Fail("LoadSlidePicture threw something other than PictureError");
  }
  if ((pick & 3) >= 2) CheckBands(path, pick);
}

}  // namespace
}  // namespace glintrow::fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt warns about every picture over its allocation limit; the log has no room for that.
  QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio.warning=false"));
  // Kept for the whole run, as in the game.
  static QGuiApplication* app = new QGuiApplication(*argc, *argv);
  (void)app;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  glintrow::fuzz::Run(data, size);
  return 0;
}
