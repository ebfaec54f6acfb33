// Renders one level tune through the game's synth and writes it as Ogg Vorbis:
//   render_tune <sound font> <quality> <tune.mid> <tune.ogg>
// The rendering records the digest of the MIDI bytes, so the game plays it only beside
// the very file it was made from.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "audio/audio_device.h"
#include "audio/music_synth.h"
#include "audio/sha256.h"
#include "audio/tune_renderer.h"

namespace {

// What rings after the last bar: long enough for a crash cymbal, which the live synth
// also lets ring into the next pass.
constexpr double kMaxTailSeconds = 6.0;

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: render_tune <sound font> <quality> <tune.mid> <tune.ogg>\n";
    return 2;
  }
  const std::filesystem::path font = argv[1];
  const float quality = std::strtof(argv[2], nullptr);
  const std::filesystem::path midiPath = argv[3];
  const std::filesystem::path oggPath = argv[4];
  glintrow::MusicSynth music = glintrow::LoadMusicSynth(font.string(), glintrow::OutputSampleRate);
  try {
    if (music.synth == nullptr) throw std::runtime_error(music.error);
    const std::vector<std::uint8_t> midi = ReadFile(midiPath);
    glintrow::TuneAudio audio =
        glintrow::RenderTune(music.synth, midi, glintrow::OutputSampleRate, kMaxTailSeconds);
    const std::vector<std::uint8_t> ogg =
        glintrow::EncodeRendering(audio, glintrow::Sha256Hex(midi), font.filename().string(), quality);
    // Written whole under another name first: a broken build never leaves half a rendering.
    const std::filesystem::path partial = oggPath.string() + ".part";
    {
      std::ofstream out(partial, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(ogg.data()), static_cast<std::streamsize>(ogg.size()));
      if (!out) throw std::runtime_error("cannot write " + partial.string());
    }
    std::filesystem::rename(partial, oggPath);
    std::printf("%s: %.2f s and %.2f s of tail, %zu bytes\n", oggPath.filename().c_str(),
                static_cast<double>(audio.loopFrames) / audio.rate,
                static_cast<double>(audio.Frames() - audio.loopFrames) / audio.rate, ogg.size());
  } catch (const std::exception& e) {
    std::cerr << "render_tune: " << midiPath.string() << ": " << e.what() << "\n";
    music.Free();
    return 1;
  }
  music.Free();
  return 0;
}
