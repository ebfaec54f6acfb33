// Fuzzes the WAV readers: our own (used by the sound checks) and the one the game plays its
// effects through, SDL_mixer's, fed as the game feeds it (the file's bytes from memory).
// WavFormatError is the one allowed way for ours to refuse; what it takes must fit in the
// input and read back the same once written again by our writer. Whatever ParseWav16 takes,
// WavLayoutIsSane takes too when its rate and channels are usual.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <span>

#include "audio/wav_file.h"
#include "fuzz_support.h"

namespace glintrow::fuzz {
namespace {

bool OpenMixer() {
  static const bool open = [] {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_AUDIO) != 0) return false;
    return Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0;
  }();
  return open;
}

void Run(std::span<const std::uint8_t> bytes) {
  try {
    const WavData wav = ParseWav16(bytes);
    Check(wav.channels >= 1 && wav.sampleRate >= 1 && wav.bitsPerSample == 16,
          "a format that is not 16-bit PCM was taken");
    Check(wav.samples.size() * 2 <= bytes.size(), "more samples than the file has bytes");
    const WavData again = ParseWav16(EncodeWav16(wav.samples, wav.sampleRate, wav.channels));
    Check(again.samples == wav.samples && again.sampleRate == wav.sampleRate &&
              again.channels == wav.channels,
          "samples written again read back otherwise");
    if (wav.channels <= 8 && wav.sampleRate >= 1000 && wav.sampleRate <= 384000) {
      Check(WavLayoutIsSane(bytes), "a file our reader takes was called insane");
    }
  } catch (const WavFormatError&) {
  }

  // As the game does: only a file whose layout is sane reaches SDL's decoder.
  if (!WavLayoutIsSane(bytes) || !OpenMixer() || bytes.size() > (1u << 20)) return;
  if (Mix_Chunk* chunk = Mix_LoadWAV_RW(
          SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1)) {
    Mix_FreeChunk(chunk);
  }
}

}  // namespace
}  // namespace glintrow::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  glintrow::fuzz::Run({data, size});
  return 0;
}
