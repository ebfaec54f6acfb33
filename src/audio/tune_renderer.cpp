/*
 * Plays a MIDI tune through a synth into stereo samples, then packs such samples into an Ogg
 * Vorbis file held in memory. The samples run from the tune's start through its ringing tail, and
 * the tune's own length in frames goes with them to become the loop length comment. ReadRendering
 * later checks that comment and the MIDI digest before it accepts the file. Samples are
 * interleaved, so frame f lies at 2f (left) and 2f + 1 (right).
 */
#include "audio/tune_renderer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "audio/midi_file.h"
#include "audio/music_synth.h"
#include "audio/rendered_tune.h"

namespace glintrow {

namespace {

// Below about -80 dBFS a tail is inaudible under any game sound.
constexpr float kSilence = 1e-4f;

// Appends to out. The write pointers are taken after the resize, which may move the buffer;
// offsets 0 and 1 with a stride of 2 interleave the channels.
void Render(fluid_synth_t* synth, std::vector<float>& out, int frames) {
  std::size_t at = out.size();
  out.resize(at + 2 * static_cast<std::size_t>(frames));
  fluid_synth_write_float(synth, frames, out.data() + at, 0, 2, out.data() + at, 1, 2);
}

}  // namespace

TuneAudio RenderTune(fluid_synth_t* synth, std::span<const std::uint8_t> midi, int rate, double maxTailSeconds) {
  MidiSummary summary = ParseMidiFile(midi);  // throws MidiFormatError, a runtime_error
  if (summary.endTick == 0) throw std::runtime_error("the tune holds no music");
  TuneAudio audio;
  audio.rate = rate;
  // Rounded to the nearest frame: 2.5 s at 44100 gives 110250.
  audio.loopFrames = std::llround(summary.DurationSeconds() * rate);

  fluid_player_t* player = NewTunePlayer(synth, midi);
  if (player == nullptr) throw std::runtime_error("out of memory");
  // The player moves on only as the synth renders, given the "sample" timing source that
  // LoadMusicSynth sets.
  fluid_player_play(player);
  // In buffers of the game's size, so the player's events fall where they fall in the game.
  constexpr int kBuffer = 1024;
  // The last buffer is cut short to end exactly on the loop point: 2500 frames go as 1024, 1024
  // and 452.
  for (std::int64_t done = 0; done < audio.loopFrames; done += kBuffer)
    Render(synth, audio.samples, static_cast<int>(std::min<std::int64_t>(kBuffer, audio.loopFrames - done)));
  fluid_player_stop(player);
  delete_fluid_player(player);
  // Releases the notes instead of cutting them, so their decay lands in the tail.
  fluid_synth_all_notes_off(synth, -1);

  // The tail: until no voice sounds and the reverb has died away.
  const std::int64_t maxTail = static_cast<std::int64_t>(maxTailSeconds * rate);
  // A tenth of a second. At 44100 that is 4410 frames, reached after 69 blocks of 64 (4416).
  const std::int64_t quietNeeded = rate / 10;
  std::int64_t tail = 0;
  std::int64_t quiet = 0;
  constexpr int kBlock = 64;
  while (tail < maxTail) {
    std::size_t at = audio.samples.size();
    const int n = static_cast<int>(std::min<std::int64_t>(kBlock, maxTail - tail));
    Render(synth, audio.samples, n);
    tail += n;
    bool loud = std::any_of(audio.samples.begin() + static_cast<std::ptrdiff_t>(at), audio.samples.end(),
                            [](float s) { return std::abs(s) >= kSilence; });
    quiet = loud ? 0 : quiet + n;
    // Both tests are needed: reverb can ring on with no voice left, and a voice can be active but
    // quiet for a while.
    if (quiet >= quietNeeded && fluid_synth_get_active_voice_count(synth) == 0) break;
  }
  if (tail >= maxTail) {
    // Something still rings (a long cymbal): it fades out over the last half second.
    const std::int64_t fade = std::min<std::int64_t>(tail, rate / 2);
    const std::int64_t from = audio.Frames() - fade;
    for (std::int64_t i = 0; i < fade; ++i) {
      // Reaches exactly 0 on the last frame: a fade of 4 frames has gains 0.75, 0.5, 0.25, 0.
      float gain = 1.0f - static_cast<float>(i + 1) / static_cast<float>(fade);
      audio.samples[2 * (from + i)] *= gain;
      audio.samples[2 * (from + i) + 1] *= gain;
    }
  } else {
    // The quiet stretch at the very end carries nothing.
    audio.samples.resize(audio.samples.size() - 2 * static_cast<std::size_t>(quiet));
  }
  // ReadRendering rejects a loop longer than the file, so at least loopFrames frames must remain.
  audio.samples.resize(std::max<std::size_t>(audio.samples.size(), 2 * static_cast<std::size_t>(audio.loopFrames)));
  return audio;
}

std::vector<std::uint8_t> EncodeRendering(const TuneAudio& audio, const std::string& midiDigest,
                                          const std::string& soundFontName, float quality) {
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, 2, audio.rate, quality) != 0) {
    vorbis_info_clear(&info);
    throw std::runtime_error("the Vorbis encoder refused the settings");
  }
  vorbis_comment comments;
  vorbis_comment_init(&comments);
  vorbis_comment_add_tag(&comments, RenderingDigestTag, midiDigest.c_str());
  vorbis_comment_add_tag(&comments, RenderingLoopStartTag, "0");
  vorbis_comment_add_tag(&comments, RenderingLoopLengthTag, std::to_string(audio.loopFrames).c_str());
  if (!soundFontName.empty()) vorbis_comment_add_tag(&comments, RenderingSoundFontTag, soundFontName.c_str());

  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  // A fixed serial number: the same tune makes the same file every build.
  ogg_stream_init(&stream, 0x476c6e74);

  std::vector<std::uint8_t> out;
  ogg_page page;
  // A page points into the stream's own memory, which later calls reuse, so its bytes are copied
  // at once.
  auto append = [&out](const ogg_page& p) {
    out.insert(out.end(), p.header, p.header + p.header_len);
    out.insert(out.end(), p.body, p.body + p.body_len);
  };
  ogg_packet header, commentHeader, codeHeader;
  // Vorbis requires these three packets first and in this order.
  vorbis_analysis_headerout(&dsp, &comments, &header, &commentHeader, &codeHeader);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentHeader);
  ogg_stream_packetin(&stream, &codeHeader);
  // The audio starts on a page of its own, as decoders expect.
  while (ogg_stream_flush(&stream, &page) != 0) append(page);

  // Moves every block the encoder has ready through to finished pages; an incomplete page stays in
  // the stream until more packets or the final flush.
  auto drain = [&] {
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) append(page);
      }
    }
  };
  constexpr std::int64_t kChunk = 4096;
  const std::int64_t frames = audio.Frames();
  for (std::int64_t at = 0; at < frames; at += kChunk) {
    const int n = static_cast<int>(std::min(kChunk, frames - at));
    float** buffer = vorbis_analysis_buffer(&dsp, n);
    for (int i = 0; i < n; ++i) {
      buffer[0][i] = audio.samples[2 * (at + i)];
      buffer[1][i] = audio.samples[2 * (at + i) + 1];
    }
    vorbis_analysis_wrote(&dsp, n);
    drain();
  }
  // Zero frames marks the end of the input; without it the last blocks would never come out.
  vorbis_analysis_wrote(&dsp, 0);
  drain();
  while (ogg_stream_flush(&stream, &page) != 0) append(page);

  ogg_stream_clear(&stream);
  // The block and the encoder state refer to info, so info is cleared last.
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comments);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace glintrow
