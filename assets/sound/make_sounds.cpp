// Synthesises the game's four sound effects and writes them as 16-bit mono WAV files:
//   make_sounds <output folder>
// Every sound is built from sines and filtered noise with smooth envelopes, then given a
// short fade at both ends so it starts and stops without a click. The noise comes from a
// fixed seed, so every build writes the same files.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "audio/wav_file.h"

namespace glintrow {
namespace {

constexpr int kRate = 44100;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

using Samples = std::vector<float>;

int ToFrames(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }

// Uniform noise in -1..1 from a fixed-seed generator, the same on every machine.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : engine_(seed) {}
  double Next() { return engine_() / 2147483648.0 - 1.0; }
  double Between(double lo, double hi) { return lo + (hi - lo) * (engine_() / 4294967296.0); }

 private:
  std::mt19937 engine_;
};

// A two-pole band-pass (constant peak gain), for shaping noise into claps and thumps.
class BandPass {
 public:
  BandPass(double centre, double q) {
    double w = kTwoPi * centre / kRate;
    double alpha = std::sin(w) / (2.0 * q);
    double a0 = 1.0 + alpha;
    b0_ = alpha / a0;
    b2_ = -alpha / a0;
    a1_ = -2.0 * std::cos(w) / a0;
    a2_ = (1.0 - alpha) / a0;
  }
  double Step(double x) {
    double y = b0_ * x + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  double b0_, b2_, a1_, a2_;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Attack then exponential decay: the shape of a struck or plucked sound.
double StrikeEnvelope(double t, double attack, double decay) {
  if (t < 0) return 0.0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

// A bell-like tone: a few inharmonic partials, the higher ones dying faster.
void AddBell(Samples& out, double start, double freq, double amp, double decay) {
  struct Partial {
    double ratio, gain, decayScale;
  };
  static constexpr Partial kPartials[] = {
      {1.0, 1.0, 1.0}, {2.76, 0.35, 0.45}, {5.40, 0.12, 0.25}, {8.93, 0.05, 0.15}};
  int first = ToFrames(start);
  int length = ToFrames(decay * 6.0);
  for (int i = 0; i < length && first + i < static_cast<int>(out.size()); ++i) {
    double t = i / static_cast<double>(kRate);
    double v = 0.0;
    for (const Partial& p : kPartials) {
      if (freq * p.ratio > kRate * 0.45) continue;
      // Two sines a hair apart give the shimmer of a real chime.
      v += p.gain * StrikeEnvelope(t, 0.002, decay * p.decayScale) *
           0.5 * (std::sin(kTwoPi * freq * p.ratio * t) + std::sin(kTwoPi * (freq * p.ratio + 1.7) * t));
    }
    out[first + i] += static_cast<float>(amp * v);
  }
}

// A brass-like note: harmonics that brighten as the note swells, with a little vibrato.
void AddBrass(Samples& out, double start, double length, double freq, double amp) {
  int first = ToFrames(start);
  int frames = ToFrames(length);
  double phase = 0.0;
  for (int i = 0; i < frames && first + i < static_cast<int>(out.size()); ++i) {
    double t = i / static_cast<double>(kRate);
    double attack = std::min(1.0, t / 0.025);
    double release = std::clamp((length - t) / 0.06, 0.0, 1.0);
    double env = attack * release * (0.85 + 0.15 * std::exp(-t / 0.08));
    double vibrato = 1.0 + 0.004 * std::sin(kTwoPi * 5.5 * t) * std::min(1.0, t / 0.25);
    phase += kTwoPi * freq * vibrato / kRate;
    double v = 0.0;
    for (int k = 1; k <= 12; ++k) {
      if (freq * k > kRate * 0.45) break;
      double brightness = std::pow(0.55 + 0.3 * env, k - 1);
      v += brightness / k * std::sin(k * phase);
    }
    out[first + i] += static_cast<float>(amp * env * v);
  }
}

// Scales to the given peak and fades both ends so the sound starts and stops at zero.
void Finish(Samples& s, double peak, double fadeIn, double fadeOut) {
  float max = 0.0f;
  for (float x : s) max = std::max(max, std::abs(x));
  if (max > 0.0f) {
    for (float& x : s) x = static_cast<float>(x * peak / max);
  }
  int in = std::max(1, ToFrames(fadeIn));
  int out = std::max(1, ToFrames(fadeOut));
  int n = static_cast<int>(s.size());
  for (int i = 0; i < in && i < n; ++i) {
    s[i] *= static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * i / in));
  }
  for (int i = 0; i < out && i < n; ++i) {
    s[n - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * i / out));
  }
}

// A soft thud: a short low sine that slides down, over a muffled puff of noise.
Samples MakeDrop() {
  Samples s(ToFrames(0.28));
  Noise noise(1);
  BandPass puff(420.0, 0.8);
  double phase = 0.0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = i / static_cast<double>(kRate);
    double freq = 55.0 + 95.0 * std::exp(-t / 0.035);
    phase += kTwoPi * freq / kRate;
    double body = std::sin(phase) * StrikeEnvelope(t, 0.003, 0.055);
    double air = puff.Step(noise.Next()) * StrikeEnvelope(t, 0.001, 0.018);
    s[i] = static_cast<float>(body + 0.9 * air);
  }
  Finish(s, 0.70, 0.002, 0.05);
  return s;
}

// A sparkling rising chime: a quick E major arpeggio of bells with high glints around it.
Samples MakeDiamond() {
  Samples s(ToFrames(1.5));
  const double notes[] = {1318.51, 1661.22, 1975.53, 2637.02, 3322.44, 3951.07};
  for (int i = 0; i < 6; ++i) {
    AddBell(s, 0.01 + 0.065 * i, notes[i], 1.0 - 0.08 * i, 0.32);
  }
  Noise noise(7);
  for (int i = 0; i < 28; ++i) {
    double at = noise.Between(0.02, 0.9);
    double freq = noise.Between(4200.0, 8800.0);
    AddBell(s, at, freq, noise.Between(0.05, 0.14), 0.03);
  }
  Finish(s, 0.62, 0.003, 0.25);
  return s;
}

// A short bright fanfare: three quick rising notes and a held major chord.
Samples MakeLevelUp() {
  Samples s(ToFrames(1.45));
  const double c5 = 523.25, e5 = 659.26, g5 = 783.99, c6 = 1046.50, g4 = 392.00;
  AddBrass(s, 0.00, 0.13, g4, 0.9);
  AddBrass(s, 0.13, 0.13, c5, 0.9);
  AddBrass(s, 0.26, 0.13, e5, 0.9);
  AddBrass(s, 0.39, 0.95, g5, 0.8);  // the held chord
  AddBrass(s, 0.39, 0.95, e5, 0.5);
  AddBrass(s, 0.39, 0.95, c5, 0.5);
  AddBrass(s, 0.39, 0.95, c6, 0.35);
  Finish(s, 0.70, 0.004, 0.12);
  return s;
}

// Applause: a crowd of single claps, each a burst of band-passed noise, swelling in and out.
Samples MakeClap() {
  const double length = 1.9;
  Samples s(ToFrames(length));
  Noise noise(42);
  auto crowd = [length](double t) {
    return std::min({1.0, t / 0.18, std::max(0.0, (length - t) / 0.6)});
  };
  const int claps = 190;
  for (int c = 0; c < claps; ++c) {
    double at = noise.Between(0.0, length - 0.05);
    double amp = noise.Between(0.25, 1.0) * crowd(at);
    double decay = noise.Between(0.006, 0.014);
    BandPass tone(noise.Between(900.0, 2600.0), noise.Between(1.0, 2.2));
    int first = ToFrames(at);
    int frames = ToFrames(decay * 7.0);
    for (int i = 0; i < frames && first + i < static_cast<int>(s.size()); ++i) {
      double t = i / static_cast<double>(kRate);
      s[first + i] += static_cast<float>(amp * tone.Step(noise.Next()) * StrikeEnvelope(t, 0.0008, decay));
    }
  }
  BandPass bed(1500.0, 0.5);  // the murmur between the claps
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = i / static_cast<double>(kRate);
    s[i] += static_cast<float>(0.06 * crowd(t) * bed.Step(noise.Next()));
  }
  Finish(s, 0.65, 0.03, 0.35);
  return s;
}

bool Write(const std::filesystem::path& folder, const std::string& name, const Samples& s) {
  std::vector<std::int16_t> pcm = ToPcm16(s);
  std::vector<std::uint8_t> bytes = EncodeWav16(pcm, kRate, 1);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::cerr << "make_sounds: cannot write " << (folder / name).string() << "\n";
    return false;
  }
  return true;
}

}  // namespace
}  // namespace glintrow

int main(int argc, char** argv) {
  using namespace glintrow;
  if (argc != 2) {
    std::cerr << "usage: make_sounds <output folder>\n";
    return 2;
  }
  std::filesystem::path folder(argv[1]);
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  bool ok = Write(folder, "DROP.WAV", MakeDrop()) && Write(folder, "DIAMOND.WAV", MakeDiamond()) &&
            Write(folder, "NLEVEL.WAV", MakeLevelUp()) && Write(folder, "CLAP.WAV", MakeClap());
  return ok ? 0 : 1;
}
