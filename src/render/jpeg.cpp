#include "render/jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
// jpeglib.h needs FILE and size_t declared before it.
#include <jerror.h>
#include <jpeglib.h>

namespace glintrow {
namespace {

// libjpeg's error manager plus the place to jump back to.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  int code = 0;
  char text[JMSG_LENGTH_MAX] = {};
};

// Records libjpeg's code and message, then leaves libjpeg's frames for good.
[[noreturn]] void ExitOnError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  err->code = cinfo->err->msg_code;
  (*cinfo->err->format_message)(cinfo, err->text);
  std::longjmp(err->jump, 1);
}

// A warning means libjpeg guessed at damaged data (a truncated file, a broken marker); such a
// picture is refused like any other broken one. Trace messages are dropped.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level < 0) (*cinfo->err->error_exit)(cinfo);
}

void DiscardMessage(j_common_ptr) {}

bool ValidDenom(int d) { return d == 1 || d == 2 || d == 4 || d == 8; }

// A progressive (or multi-scan) JPEG keeps the coefficients of the whole picture, about two bytes
// per pixel and channel whatever the scale, and a header of a few bytes can claim 4 gigapixels.
// Beyond this much libjpeg refuses the picture (JERR_NO_BACKING_STORE) instead of allocating; a
// progressive photo of 100 megapixels still fits.
constexpr long kMaxLibjpegMemory = 384L << 20;

}  // namespace

std::string JpegErrorReason(int msgCode) {
  switch (msgCode) {
    case JERR_NO_SOI:
      return "not a JPEG file";
    case JERR_INPUT_EMPTY:
      return "the file is empty";
    case JERR_INPUT_EOF:
    case JWRN_JPEG_EOF:
      return "the file ends too soon";
    case JERR_FILE_READ:
      return "the file could not be read";
    case JERR_OUT_OF_MEMORY:
      return "not enough memory";
    case JERR_IMAGE_TOO_BIG:
    case JERR_WIDTH_OVERFLOW:
    case JERR_NO_BACKING_STORE:  // refused beyond our memory limit
      return "the picture is too large";
    case JERR_ARITH_NOTIMPL:
    case JERR_BAD_PRECISION:
    case JERR_BAD_J_COLORSPACE:
    case JERR_COMPONENT_COUNT:
    case JERR_CONVERSION_NOTIMPL:
    case JERR_NOTIMPL:
    case JERR_NOT_COMPILED:
    case JERR_SOF_UNSUPPORTED:
    case JERR_CCIR601_NOTIMPL:
    case JERR_FRACT_SAMPLE_NOTIMPL:
      return "a kind of JPEG this game cannot read";
    default:
      // Everything else is a broken marker, table or scan somewhere in the data.
      return "the picture data is damaged";
  }
}

struct JpegDecoder::State {
  jpeg_decompress_struct cinfo{};
  ErrorManager err;
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  std::FILE* file = nullptr;
  bool created = false;
  bool headerRead = false;
  bool used = false;    // Decode ran (or failed) once
  bool broken = false;  // libjpeg failed; the decompressor must not be used again
  bool cmyk = false;

  ~State() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }

  [[noreturn]] void Fail() {
    broken = true;
    throw JpegError(err.code, err.text);
  }
};

JpegDecoder::JpegDecoder(const unsigned char* data, std::size_t size)
    : state_(std::make_unique<State>()) {
  state_->data = data;
  state_->size = size;
}

JpegDecoder::JpegDecoder(std::FILE* file) : state_(std::make_unique<State>()) {
  state_->file = file;
}

JpegDecoder::~JpegDecoder() = default;

// Each step below sets its own jump point and holds no C++ objects that a longjmp would skip.
void JpegDecoder::ReadHeader() {
  State& s = *state_;
  if (s.broken) throw JpegError(s.err.code, s.err.text);
  if (s.headerRead) return;
  s.cinfo.err = jpeg_std_error(&s.err.pub);
  s.err.pub.error_exit = ExitOnError;
  s.err.pub.emit_message = OnMessage;
  s.err.pub.output_message = DiscardMessage;
  if (setjmp(s.err.jump)) s.Fail();
  jpeg_create_decompress(&s.cinfo);
  s.created = true;
  s.cinfo.mem->max_memory_to_use = kMaxLibjpegMemory;
  if (s.file) {
    jpeg_stdio_src(&s.cinfo, s.file);
  } else {
    jpeg_mem_src(&s.cinfo, s.data, static_cast<unsigned long>(s.size));
  }
  jpeg_read_header(&s.cinfo, TRUE);
  s.headerRead = true;
}

QSize JpegDecoder::Size() {
  ReadHeader();
  return QSize(static_cast<int>(state_->cinfo.image_width),
               static_cast<int>(state_->cinfo.image_height));
}

QSize JpegDecoder::ScaledSize(int scaleDenom) {
  if (!ValidDenom(scaleDenom)) throw std::invalid_argument("JPEG scale must be 1, 2, 4 or 8");
  ReadHeader();
  // libjpeg rounds a scaled size up.
  const QSize full = Size();
  return QSize((full.width() + scaleDenom - 1) / scaleDenom,
               (full.height() + scaleDenom - 1) / scaleDenom);
}

void JpegDecoder::Start(int scaleDenom) {
  State& s = *state_;
  if (setjmp(s.err.jump)) s.Fail();
  s.cinfo.scale_num = 1;
  s.cinfo.scale_denom = static_cast<unsigned int>(scaleDenom);
  s.cmyk = s.cinfo.jpeg_color_space == JCS_CMYK || s.cinfo.jpeg_color_space == JCS_YCCK;
  // BGRX is exactly QImage's RGB32 layout on a little-endian machine.
  if (s.cmyk) {
    s.cinfo.out_color_space = JCS_CMYK;
  } else if (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
    s.cinfo.out_color_space = JCS_EXT_BGRX;
  } else {
    s.cinfo.out_color_space = JCS_EXT_XRGB;
  }
  jpeg_start_decompress(&s.cinfo);
}

void JpegDecoder::ReadRows(QImage& image) {
  State& s = *state_;
  // CMYK rows pass through a row of libjpeg's own pool, freed with the decompressor.
  JSAMPARRAY cmykRow = nullptr;
  if (setjmp(s.err.jump)) s.Fail();
  if (s.cmyk) {
    cmykRow = (*s.cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&s.cinfo), JPOOL_IMAGE,
                                           s.cinfo.output_width * 4, 1);
  }
  while (s.cinfo.output_scanline < s.cinfo.output_height) {
    const int y = static_cast<int>(s.cinfo.output_scanline);
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    JSAMPROW row = s.cmyk ? cmykRow[0] : reinterpret_cast<JSAMPROW>(line);
    jpeg_read_scanlines(&s.cinfo, &row, 1);
    if (s.cmyk) {
      // Adobe's files store CMYK inverted, which is most of them.
      const bool inverted = s.cinfo.saw_Adobe_marker;
      for (JDIMENSION x = 0; x < s.cinfo.output_width; ++x) {
        int c = row[4 * x], m = row[4 * x + 1], yy = row[4 * x + 2], k = row[4 * x + 3];
        if (!inverted) {
          c = 255 - c;
          m = 255 - m;
          yy = 255 - yy;
          k = 255 - k;
        }
        line[x] = qRgb(c * k / 255, m * k / 255, yy * k / 255);
      }
    }
  }
  jpeg_finish_decompress(&s.cinfo);
}

QImage JpegDecoder::Decode(int scaleDenom) {
  if (!ValidDenom(scaleDenom)) throw std::invalid_argument("JPEG scale must be 1, 2, 4 or 8");
  ReadHeader();
  State& s = *state_;
  if (s.used) throw std::logic_error("JpegDecoder::Decode runs once");
  s.used = true;
  Start(scaleDenom);
  QImage image(static_cast<int>(s.cinfo.output_width), static_cast<int>(s.cinfo.output_height),
               QImage::Format_RGB32);
  if (image.isNull()) throw std::bad_alloc();
  ReadRows(image);
  return image;
}

QImage DecodeJpeg(const unsigned char* data, std::size_t size, int scaleDenom) {
  JpegDecoder decoder(data, size);
  return decoder.Decode(scaleDenom);
}

QImage DecodeJpeg(const QByteArray& bytes, int scaleDenom) {
  return DecodeJpeg(reinterpret_cast<const unsigned char*>(bytes.constData()),
                    static_cast<std::size_t>(bytes.size()), scaleDenom);
}

namespace {

struct Encoder {
  jpeg_compress_struct cinfo{};
  ErrorManager err;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  bool created = false;
  ~Encoder() {
    if (created) jpeg_destroy_compress(&cinfo);
    std::free(buffer);
  }
};

// Returns false when libjpeg failed. rgb is RGB888, or Grayscale8 for a one-channel JPEG.
bool RunEncoder(Encoder& e, const QImage& rgb, int quality) {
  const bool gray = rgb.format() == QImage::Format_Grayscale8;
  e.cinfo.err = jpeg_std_error(&e.err.pub);
  e.err.pub.error_exit = ExitOnError;
  e.err.pub.output_message = DiscardMessage;
  if (setjmp(e.err.jump)) return false;
  jpeg_create_compress(&e.cinfo);
  e.created = true;
  jpeg_mem_dest(&e.cinfo, &e.buffer, &e.size);
  e.cinfo.image_width = static_cast<JDIMENSION>(rgb.width());
  e.cinfo.image_height = static_cast<JDIMENSION>(rgb.height());
  e.cinfo.input_components = gray ? 1 : 3;
  e.cinfo.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&e.cinfo);
  jpeg_set_quality(&e.cinfo, quality, TRUE);
  jpeg_start_compress(&e.cinfo, TRUE);
  while (e.cinfo.next_scanline < e.cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(e.cinfo.next_scanline)));
    jpeg_write_scanlines(&e.cinfo, &row, 1);
  }
  jpeg_finish_compress(&e.cinfo);
  return true;
}

}  // namespace

QByteArray EncodeJpeg(const QImage& image, int quality) {
  const QImage rgb = image.format() == QImage::Format_Grayscale8
                         ? image
                         : image.convertToFormat(QImage::Format_RGB888);
  Encoder e;
  if (!RunEncoder(e, rgb, quality)) throw JpegError(e.err.code, e.err.text);
  return QByteArray(reinterpret_cast<const char*>(e.buffer), static_cast<qsizetype>(e.size));
}

}  // namespace glintrow
