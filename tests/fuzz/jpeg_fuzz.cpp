// Fuzzes the JPEG decoder straight from memory. The first input byte picks the scale (1, 2, 4
// or 8); the rest is the JPEG. JpegError is the one allowed way to refuse. Like every caller,
// the harness looks at the size first and decodes only pictures of sane size; a decoded picture
// has exactly the size ScaledSize promised.
#include <QImage>
#include <QSize>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "fuzz_support.h"
#include "render/jpeg.h"

namespace glintrow::fuzz {
namespace {

// The largest decoded picture the harness asks for, in pixels (256 MB as RGB32).
constexpr std::int64_t kMaxPixels = std::int64_t(64) << 20;

void Run(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const int scale = 1 << (data[0] & 3);
  // FUZZ_VERBOSE=1 tells what became of each input, for looking at seeds and findings.
  static const bool verbose = std::getenv("FUZZ_VERBOSE") != nullptr;
  try {
    JpegDecoder decoder(data + 1, size - 1);
    const QSize scaled = decoder.ScaledSize(scale);
    if (std::int64_t(scaled.width()) * scaled.height() > kMaxPixels) return;
    const QImage image = decoder.Decode(scale);
    Check(image.size() == scaled, "the decoded size differs from ScaledSize");
    Check(image.format() == QImage::Format_RGB32, "a decoded picture is not RGB32");
    if (verbose) std::fprintf(stderr, "decoded, %d x %d\n", image.width(), image.height());
  } catch (const JpegError& e) {
    // A broken picture, told to the user; fine.
    if (verbose) std::fprintf(stderr, "refused: %s\n", e.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "unexpected exception: %s\n", e.what());
    Fail("the decoder threw something other than JpegError");
  }
}

}  // namespace
}  // namespace glintrow::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  glintrow::fuzz::Run(data, size);
  return 0;
}
