#include "audio/default_sound.h"

#include <cmath>
#include <numbers>

#include "audio/wav_file.h"

namespace glintrow {

std::vector<std::uint8_t> DefaultSoundWav() {
  constexpr int kRate = 22050;
  constexpr double kLength = 0.42;
  const int frames = static_cast<int>(kRate * kLength);
  std::vector<float> samples(frames);
  // Two soft sine notes a fifth apart, each struck and left to fade.
  const struct {
    double start, freq;
  } notes[] = {{0.0, 987.77}, {0.12, 659.26}};
  for (const auto& note : notes) {
    for (int i = static_cast<int>(note.start * kRate); i < frames; ++i) {
      double t = i / static_cast<double>(kRate) - note.start;
      double envelope = std::min(1.0, t / 0.004) * std::exp(-t / 0.09);
      samples[i] += static_cast<float>(0.3 * envelope * std::sin(2.0 * std::numbers::pi * note.freq * t));
    }
  }
  const int fade = kRate / 50;  // the last 20 ms go smoothly to silence
  for (int i = 0; i < fade; ++i) samples[frames - 1 - i] *= static_cast<float>(i) / fade;
  std::vector<std::int16_t> pcm = ToPcm16(samples);
  return EncodeWav16(pcm, kRate, 1);
}

}  // namespace glintrow
