// JPEG decoding through libjpeg. libjpeg reports errors by calling back into us; we leave its C
// frames with longjmp and only then throw, so no C++ exception ever crosses libjpeg.
#pragma once

#include <QImage>
#include <QSize>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace glintrow {

// A JPEG that libjpeg refused, or read only with a warning (a truncated file, say).
class JpegError : public std::runtime_error {
 public:
  JpegError(int msgCode, const std::string& message)
      : std::runtime_error(message), msg_code_(msgCode) {}
  // libjpeg's own message code (JERR_... or JWRN_... from jerror.h).
  int msg_code() const noexcept { return msg_code_; }

 private:
  int msg_code_;
};

// A reason in plain words for one of libjpeg's message codes, for people who have never
// heard of Huffman tables: "not a JPEG file", "the file ends too soon", ...
std::string JpegErrorReason(int msgCode);

// Reads one JPEG in two steps, so a caller can look at its size before any pixel memory is
// spent: Size(), then Decode() once. Every method throws JpegError when libjpeg complains.
class JpegDecoder {
 public:
  // Bytes in memory; they must outlive the decoder.
  JpegDecoder(const unsigned char* data, std::size_t size);
  // An open file, read from its current position; the caller keeps and closes it.
  explicit JpegDecoder(std::FILE* file);
  ~JpegDecoder();
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;

  // The picture's full size, from its header.
  QSize Size();
  // The size Decode(scaleDenom) will give; scaleDenom is 1, 2, 4 or 8.
  QSize ScaledSize(int scaleDenom);
  // Decodes at 1/scaleDenom of the full size with libjpeg's scaled decoding; QImage::Format_RGB32.
  // std::bad_alloc when the image cannot be had.
  QImage Decode(int scaleDenom = 1);

 private:
  struct State;
  void ReadHeader();
  void Start(int scaleDenom);
  void ReadRows(QImage& image);
  std::unique_ptr<State> state_;
};

// One-call forms of the above.
QImage DecodeJpeg(const unsigned char* data, std::size_t size, int scaleDenom = 1);
QImage DecodeJpeg(const QByteArray& bytes, int scaleDenom = 1);

// Encodes a picture as a baseline JPEG, one channel for a Grayscale8 picture, else three (used
// by the tests and benchmarks to make fixtures).
QByteArray EncodeJpeg(const QImage& image, int quality = 90);

}  // namespace glintrow
