/*
 * Turns samples into the bytes of a RIFF/WAVE file and back, and checks such a file's layout
 * without decoding it. The writer appends a fixed 44-byte header and then the samples to one
 * vector. Both readers check the 12-byte RIFF header, then walk the chunks from offset 12,
 * skipping unknown ones, until the first data chunk settles the result. The byte helpers check no
 * bounds, so each caller must compare sizes before it reads.
 */
#include "audio/wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace glintrow {

namespace {

// Low byte first: 44100 (0xAC44) in 4 bytes becomes 44 AC 00 00.
void PutLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

std::uint32_t ReadLittleEndian(std::span<const std::uint8_t> bytes, std::size_t at, int n) {
  std::uint32_t value = 0;
  for (int i = n - 1; i >= 0; --i) value = (value << 8) | bytes[at + i];
  return value;
}

bool TagIs(std::span<const std::uint8_t> bytes, std::size_t at, const char* tag) {
  return std::memcmp(bytes.data() + at, tag, 4) == 0;
}

}  // namespace

std::vector<std::uint8_t> EncodeWav16(std::span<const std::int16_t> samples, int sampleRate,
                                      int channels) {
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk and 8 for
  // the data header make 36.
  PutLittleEndian(out, 36 + dataBytes, 4);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutLittleEndian(out, 16, 4);
  PutLittleEndian(out, 1, 2);  // PCM
  PutLittleEndian(out, static_cast<std::uint32_t>(channels), 2);
  PutLittleEndian(out, static_cast<std::uint32_t>(sampleRate), 4);
  // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
  PutLittleEndian(out, static_cast<std::uint32_t>(sampleRate) * static_cast<std::uint32_t>(channels) * 2, 4);
  PutLittleEndian(out, static_cast<std::uint32_t>(channels) * 2, 2);
  PutLittleEndian(out, 16, 2);
  PutTag(out, "data");
  PutLittleEndian(out, dataBytes, 4);
  for (std::int16_t s : samples) PutLittleEndian(out, static_cast<std::uint16_t>(s), 2);
  return out;
}

WavData ParseWav16(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 12 || !TagIs(bytes, 0, "RIFF") || !TagIs(bytes, 8, "WAVE")) {
    throw WavFormatError("not a RIFF/WAVE file");
  }
  WavData wav;
  bool haveFormat = false;
  std::size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    std::uint32_t length = ReadLittleEndian(bytes, pos + 4, 4);
    std::size_t body = pos + 8;
    // The loop condition keeps body within the file, so this subtraction cannot wrap, whereas
    // adding a huge length to body could where size_t has 32 bits.
    if (length > bytes.size() - body) throw WavFormatError("a chunk runs past the end of the file");
    if (TagIs(bytes, pos, "fmt ")) {
      if (length < 16) throw WavFormatError("the format chunk is too short");
      if (ReadLittleEndian(bytes, body, 2) != 1) throw WavFormatError("not PCM");
      wav.channels = static_cast<int>(ReadLittleEndian(bytes, body + 2, 2));
      wav.sampleRate = static_cast<int>(ReadLittleEndian(bytes, body + 4, 4));
      wav.bitsPerSample = static_cast<int>(ReadLittleEndian(bytes, body + 14, 2));
      if (wav.bitsPerSample != 16) throw WavFormatError("not 16-bit samples");
      // A rate field of 2^31 or more turns negative in the cast above, so it is refused here too.
      if (wav.channels < 1 || wav.sampleRate < 1) throw WavFormatError("bad format values");
      haveFormat = true;
    } else if (TagIs(bytes, pos, "data")) {
      if (!haveFormat) throw WavFormatError("the data come before the format");
      // An odd last byte is dropped, as half a sample.
      wav.samples.resize(length / 2);
      for (std::size_t i = 0; i < wav.samples.size(); ++i) {
        wav.samples[i] = static_cast<std::int16_t>(ReadLittleEndian(bytes, body + 2 * i, 2));
      }
      return wav;
    }
    // A 5-byte chunk takes up 6. If the pad byte is absent at the end of the file, pos lands one
    // past it and the loop ends.
    pos = body + length + (length & 1);  // chunks are padded to even sizes
  }
  throw WavFormatError("no sample data");
}

bool WavLayoutIsSane(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 12 || !TagIs(bytes, 0, "RIFF") || !TagIs(bytes, 8, "WAVE")) return false;
  // Stays false until a format chunk passes, so data that come first are refused.
  bool formatOk = false;
  std::size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    const std::uint32_t length = ReadLittleEndian(bytes, pos + 4, 4);
    const std::size_t body = pos + 8;
    if (length > bytes.size() - body) return false;
    if (TagIs(bytes, pos, "fmt ")) {
      if (length < 16) return false;
      const std::uint32_t channels = ReadLittleEndian(bytes, body + 2, 2);
      const std::uint32_t rate = ReadLittleEndian(bytes, body + 4, 4);
      formatOk = channels >= 1 && channels <= 8 && rate >= 1000 && rate <= 384000;
    } else if (TagIs(bytes, pos, "data")) {
      return formatOk;
    }
    pos = body + length + (length & 1);
  }
  return false;
}

std::vector<std::int16_t> ToPcm16(std::span<const float> samples) {
  std::vector<std::int16_t> out(samples.size());
  std::transform(samples.begin(), samples.end(), out.begin(), [](float x) {
    // Clamping first keeps the product within 16 bits. Full scale is symmetric: -1 gives -32767,
    // and 0.5 gives 16383.5, rounded to 16384.
    return static_cast<std::int16_t>(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f));
  });
  return out;
}

}  // namespace glintrow
