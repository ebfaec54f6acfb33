// Measures the music's costs and prints them:
//   glintrow_audio_bench [folder with m01.mid..m10.mid]
// - loading the sound font;
// - Open+Play of each tune once the font is loaded (the time the game's thread is held);
// - the first buffer after Play, which also reads the tune into FluidSynth's player;
// - CPU of rendering 10 s of each tune offline, as a share of real time, and the longest
//   single buffer (the longest the audio thread holds the player's lock);
// - the whole process's CPU while a tune plays in real time through the audio output.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_device.h"
#include "audio/media_player.h"
#include "audio/music_synth.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 44100;
constexpr int kBuffer = 1024;  // frames, as the game's audio output asks for

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double CpuSeconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::string Tune(const std::filesystem::path& dir, int level) {
  char name[16];
  std::snprintf(name, sizeof name, "m%02d.mid", level);
  return (dir / name).string();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace glintrow;
  std::filesystem::path dir = argc > 1 ? argv[1] : GLINTROW_GAME_DIR;
  fluid_set_log_function(FLUID_WARN, nullptr, nullptr);

  std::printf("Sound font load (%s)\n", DefaultSoundFontPath());
  std::vector<double> loads;
  for (int i = 0; i < 3; ++i) {
    auto t0 = Clock::now();
    MusicSynth s = LoadMusicSynth(DefaultSoundFontPath(), kRate);
    loads.push_back(Ms(Clock::now() - t0));
    if (s.synth == nullptr) {
      std::printf("  %s\n", s.error.c_str());
      return 1;
    }
    s.Free();
  }
  std::printf("  first %.1f ms, then %.1f ms and %.1f ms\n\n", loads[0], loads[1], loads[2]);

  std::printf("Offline rendering at %d Hz in %d-frame buffers, 10 s from the top of each tune\n",
              kRate, kBuffer);
  std::printf("  tune     first buffer   CPU of real time   longest buffer\n");
  MusicSynth music = LoadMusicSynth(DefaultSoundFontPath(), kRate);
  std::vector<short> buffer(2 * kBuffer);
  double worstCpu = 0.0, worstBuffer = 0.0;
  for (int level = 1; level <= 10; ++level) {
    fluid_synth_system_reset(music.synth);
    fluid_player_t* player = new_fluid_player(music.synth);
    fluid_player_add(player, Tune(dir, level).c_str());
    fluid_player_play(player);
    const int buffers = 10 * kRate / kBuffer;
    double first = 0.0, longest = 0.0;
    double cpu0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (int b = 0; b < buffers; ++b) {
      auto t0 = Clock::now();
      fluid_synth_write_s16(music.synth, kBuffer, buffer.data(), 0, 2, buffer.data(), 1, 2);
      double ms = Ms(Clock::now() - t0);
      if (b == 0) first = ms;
      longest = std::max(longest, ms);
    }
    double cpu = (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpu0) / (static_cast<double>(buffers) * kBuffer / kRate);
    delete_fluid_player(player);
    worstCpu = std::max(worstCpu, cpu);
    worstBuffer = std::max(worstBuffer, longest);
    std::printf("  m%02d.mid   %6.2f ms       %5.2f %%            %5.2f ms\n", level, first, 100 * cpu, longest);
  }
  music.Free();
  std::printf("  worst: %.2f %% of one core, %.2f ms per buffer (a buffer lasts %.1f ms)\n\n",
              100 * worstCpu, worstBuffer, 1000.0 * kBuffer / kRate);

  AudioDevice device;
  std::printf("Through the audio output (driver %s%s)\n", device.DriverName().c_str(),
              device.IsSilent() ? ", silent" : "");
  MediaPlayer player(device);
  player.Open(Tune(dir, 1));  // waits for the sound font
  player.Close();
  std::printf("  tune     Open+Play median   max (5 runs)\n");
  double worstStart = 0.0;
  for (int level = 1; level <= 10; ++level) {
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
      auto t0 = Clock::now();
      player.Close();
      player.Open(Tune(dir, level));
      player.Play();
      times.push_back(Ms(Clock::now() - t0));
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    double max = *std::max_element(times.begin(), times.end());
    worstStart = std::max(worstStart, max);
    std::printf("  m%02d.mid   %6.3f ms          %6.3f ms\n", level, Median(times), max);
  }
  std::printf("  worst Open+Play: %.3f ms\n", worstStart);
  player.Close();

  auto processCpu = [](double seconds) {
    double c0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - c0) / seconds;
  };
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // let the last notes fade
  double idle = processCpu(5.0);
  std::printf("  process CPU, output open, no tune: %.2f %%\n", 100 * idle);
  for (int level : {1, 10}) {
    player.Open(Tune(dir, level));
    player.Play();
    double playing = processCpu(10.0);
    std::printf("  process CPU, m%02d.mid playing:      %.2f %%\n", level, 100 * playing);
    player.Pause();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // let the last notes fade
    double paused = processCpu(5.0);
    std::printf("  process CPU, m%02d.mid paused:       %.2f %%\n", level, 100 * paused);
    player.Close();
  }
  return 0;
}
