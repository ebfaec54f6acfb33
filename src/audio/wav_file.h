// 16-bit PCM WAV files: encoding for the sound generator and the built-in stand-in sound,
// decoding for checks. Plain C++, no devices.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace glintrow {

class WavFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct WavData {
  int sampleRate = 0;
  int channels = 0;
  int bitsPerSample = 0;
  std::vector<std::int16_t> samples;  // interleaved frames

  std::size_t FrameCount() const {
    return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
  }
  double DurationSeconds() const {
    return sampleRate > 0 ? static_cast<double>(FrameCount()) / sampleRate : 0.0;
  }
};

// A RIFF/WAVE file of 16-bit PCM with interleaved samples.
std::vector<std::uint8_t> EncodeWav16(std::span<const std::int16_t> samples, int sampleRate,
                                      int channels);

// Reads a RIFF/WAVE file of 16-bit PCM; throws WavFormatError for anything else.
WavData ParseWav16(std::span<const std::uint8_t> bytes);

// Whether a RIFF/WAVE file of any sample format may be handed to a full decoder: its format
// chunk names 1 to 8 channels at 1,000 to 384,000 frames a second, and its sample data lie
// within the file. A header that claims more data than the file holds, or a rate that
// resampling would blow up, makes decoders allocate gigabytes.
bool WavLayoutIsSane(std::span<const std::uint8_t> bytes);

// Scales samples in -1..1 to 16 bits, clipping what lies outside.
std::vector<std::int16_t> ToPcm16(std::span<const float> samples);

}  // namespace glintrow
