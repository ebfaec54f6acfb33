// Listens to each level tune both ways and compares: the live synth against the decoded
// rendering, over the first seconds of the tune.
//   glintrow-tune-compare [--seconds N] [--check] [--font F] [game folder]
// For each tune it prints the loudness of both (RMS, dBFS) and their difference, the
// correlation of their short-time spectra (24 bands from 50 Hz to 16 kHz, in dB, every
// 23 ms) and the lag between their loudness envelopes that lines them up best (onsets:
// 0 ms when the notes come at the same moments). With --check it exits non-zero when a
// tune's loudness differs by more than 1 dB, its spectra correlate below 0.99 (another sound font: about 0.96) or its
// notes come more than one 5.8 ms step apart.
// The live side uses the sound font the rendering was made with, when it is installed (or
// the font F).
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/audio_device.h"
#include "audio/media_player.h"
#include "audio/music_synth.h"
#include "audio/rendered_tune.h"
#include "audio/sound_font.h"

namespace {

using namespace glintrow;

constexpr int kRate = OutputSampleRate;
constexpr int kBuffer = 1024;
constexpr int kWindow = 2048;
constexpr int kBands = 24;

std::vector<float> Live(const std::string& font, const std::vector<std::uint8_t>& midi, std::int64_t frames) {
  MusicSynth music = LoadMusicSynth(font, kRate);
  if (music.synth == nullptr) return {};
  fluid_player_t* player = NewTunePlayer(music.synth, midi);
  fluid_player_play(player);
  std::vector<float> out(2 * static_cast<std::size_t>(frames));
  for (std::int64_t at = 0; at < frames; at += kBuffer) {
    const int n = static_cast<int>(std::min<std::int64_t>(kBuffer, frames - at));
    fluid_synth_write_float(music.synth, n, out.data() + 2 * at, 0, 2, out.data() + 2 * at, 1, 2);
  }
  delete_fluid_player(player);
  music.Free();
  return out;
}

std::vector<float> Rendered(const TuneRendering& rendering, std::int64_t frames) {
  RenderedTune tune(rendering);
  tune.Play();
  std::vector<float> out(2 * static_cast<std::size_t>(frames), 0.0f);
  for (std::int64_t at = 0; at < frames; at += kBuffer)
    tune.Mix(out.data() + 2 * at, static_cast<int>(std::min<std::int64_t>(kBuffer, frames - at)));
  return out;
}

double RmsDb(const std::vector<float>& x) {
  double sum = 0.0;
  for (float v : x) sum += static_cast<double>(v) * v;
  return 10.0 * std::log10(std::max(sum / static_cast<double>(x.size()), 1e-20));
}

void Fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> w = std::polar(1.0, -2.0 * M_PI / static_cast<double>(len));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> wk = 1.0;
      for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

// Band levels in dB (floored at -100) of every window, hop kBuffer, of the mono mix.
std::vector<double> Spectra(const std::vector<float>& x) {
  std::vector<double> edges(kBands + 1);
  for (int b = 0; b <= kBands; ++b) edges[b] = 50.0 * std::pow(16000.0 / 50.0, static_cast<double>(b) / kBands);
  const std::size_t frames = x.size() / 2;
  std::vector<double> out;
  std::vector<std::complex<double>> a(kWindow);
  for (std::size_t at = 0; at + kWindow <= frames; at += kBuffer) {
    for (int i = 0; i < kWindow; ++i) {
      const double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / kWindow);
      a[i] = hann * 0.5 * (x[2 * (at + i)] + x[2 * (at + i) + 1]);
    }
    Fft(a);
    std::vector<double> bands(kBands, 0.0);
    for (int k = 1; k < kWindow / 2; ++k) {
      const double f = static_cast<double>(k) * kRate / kWindow;
      const auto b = std::upper_bound(edges.begin(), edges.end(), f) - edges.begin() - 1;
      if (b >= 0 && b < kBands) bands[b] += std::norm(a[k]);
    }
    for (double e : bands) out.push_back(std::max(-100.0, 10.0 * std::log10(e + 1e-30)));
  }
  return out;
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  double ma = 0, mb = 0;
  for (std::size_t i = 0; i < n; ++i) ma += a[i], mb += b[i];
  ma /= static_cast<double>(n), mb /= static_cast<double>(n);
  double sab = 0, saa = 0, sbb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sab += (a[i] - ma) * (b[i] - mb);
    saa += (a[i] - ma) * (a[i] - ma);
    sbb += (b[i] - mb) * (b[i] - mb);
  }
  return sab / std::sqrt(std::max(saa * sbb, 1e-30));
}

// Level in dB of every 256 frames (5.8 ms), rising edges only: the onsets.
constexpr int kHop = 256;
std::vector<double> Onsets(const std::vector<float>& x) {
  std::vector<double> level;
  for (std::size_t at = 0; at + kHop <= x.size() / 2; at += kHop) {
    double sum = 0.0;
    for (std::size_t i = 2 * at; i < 2 * (at + kHop); ++i) sum += static_cast<double>(x[i]) * x[i];
    level.push_back(10.0 * std::log10(sum / kHop + 1e-12));
  }
  std::vector<double> rise(level.size(), 0.0);
  for (std::size_t i = 1; i < level.size(); ++i) rise[i] = std::max(0.0, level[i] - level[i - 1]);
  return rise;
}

// The shift of b against a, in hops within +-maxLag, that lines their onsets up best.
int BestLag(const std::vector<double>& a, const std::vector<double>& b, int maxLag) {
  int best = 0;
  double bestScore = -1.0;
  for (int lag = -maxLag; lag <= maxLag; ++lag) {
    double score = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
      const auto j = static_cast<std::ptrdiff_t>(i) + lag;
      if (j >= 0 && j < static_cast<std::ptrdiff_t>(b.size())) score += a[i] * b[static_cast<std::size_t>(j)];
    }
    if (score > bestScore) bestScore = score, best = lag;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 20.0;
  bool check = false;
  std::string forcedFont;
  std::filesystem::path folder = "build/game";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (std::strcmp(argv[i], "--font") == 0 && i + 1 < argc) {
      forcedFont = argv[++i];
    } else if (std::strcmp(argv[i], "--check") == 0) {
      check = true;
    } else if (argv[i][0] == '-') {
      std::fprintf(stderr, "usage: glintrow-tune-compare [--seconds N] [--check] [--font F] [game folder]\n");
      return 2;
    } else {
      folder = argv[i];
    }
  }
  fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
  const std::int64_t frames = static_cast<std::int64_t>(seconds * kRate);
  bool ok = true;
  std::printf("first %.0f s of each tune, live synth against the decoded rendering\n", seconds);
  std::printf("tune      live RMS   rendered   diff     spectra corr   onset lag   sound font\n");
  for (int level = 1; level <= 10; ++level) {
    char name[16];
    std::snprintf(name, sizeof name, "m%02d.mid", level);
    const std::string midiPath = (folder / name).string();
    std::ifstream in(midiPath, std::ios::binary);
    const std::vector<std::uint8_t> midi{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::optional<TuneRendering> rendering = FindRendering(midiPath, midi, kRate);
    if (!rendering) {
      std::printf("%s   no rendering of this file\n", name);
      ok = false;
      continue;
    }
    // The font the rendering was made with, else the one the game would use.
    std::string font = FindSoundFont({forcedFont, std::string(SoundFontFolder) + "/" + rendering->soundFont},
                                     "/nonexistent");
    if (font.empty()) font = DefaultSoundFontPath();
    const std::vector<float> live = Live(font, midi, frames);
    if (live.empty()) {
      std::printf("%s   cannot load %s\n", name, font.c_str());
      ok = false;
      continue;
    }
    const std::vector<float> rendered = Rendered(*rendering, frames);
    const double a = RmsDb(live), b = RmsDb(rendered);
    const double corr = Correlation(Spectra(live), Spectra(rendered));
    const int lag = BestLag(Onsets(live), Onsets(rendered), 40);
    const double lagMs = 1000.0 * lag * kHop / kRate;
    const bool good = std::abs(a - b) <= 1.0 && corr >= 0.99 && std::abs(lag) <= 1;
    ok = ok && good;
    std::printf("%s   %6.2f dB  %6.2f dB  %+5.2f dB   %.4f         %+5.1f ms     %s%s\n", name, a, b, b - a, corr,
                lagMs, std::filesystem::path(font).filename().c_str(), good ? "" : "   <- differs");
  }
  if (check && !ok) {
    std::printf("some renderings do not sound as the live synth does\n");
    return 1;
  }
  return 0;
}
