// Level tunes rendered ahead of time. The build plays each generated tune once through the
// game's own synth set-up and stores the sound as Ogg Vorbis beside the MIDI file
// (m01.mid -> m01.ogg): the tune from its start to its last bar line, then what still
// rings after it (released notes, reverb). The player decodes that instead of running the
// synth, which costs a fraction of the CPU and needs no sound font in memory.
//
// A rendering is used only for the very MIDI file it was made from: it records the SHA-256
// of that file's bytes. A tune the player replaced in the game folder has no matching
// rendering and is synthesized live.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace glintrow {

// The Vorbis comments of a rendering. LOOPSTART and LOOPLENGTH are the names SDL2_mixer
// loops by, so the file also loops right in any player that knows them.
inline constexpr char RenderingDigestTag[] = "GLINTROW_MIDI_SHA256";
inline constexpr char RenderingSoundFontTag[] = "GLINTROW_SOUND_FONT";
inline constexpr char RenderingLoopStartTag[] = "LOOPSTART";
inline constexpr char RenderingLoopLengthTag[] = "LOOPLENGTH";

// Larger renderings are not read: ours are about a megabyte a minute.
inline constexpr std::uint64_t MaxRenderingFileBytes = 64u << 20;

// A rendering checked and held in memory.
struct TuneRendering {
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;  // the whole Ogg Vorbis file
  int rate = 0;
  std::int64_t loopFrames = 0;   // the tune itself; the rest of the file is its tail
  std::int64_t totalFrames = 0;  // the tune and its tail
  std::string soundFont;         // the sound font it was made with (its file name)
};

// m01.mid -> m01.ogg, in the same folder.
std::string RenderingPathFor(const std::string& midiPath);

// The rendering in `ogg` when it is sound Ogg Vorbis, stereo at `rate`, with a loop inside
// the file, made from MIDI bytes with this digest; nothing otherwise.
std::optional<TuneRendering> ReadRendering(std::vector<std::uint8_t> ogg, const std::string& midiDigest,
                                           int rate);

// The rendering beside a MIDI file that was made from exactly `midiBytes`; nothing when
// there is none, it cannot be read, or it belongs to other bytes.
std::optional<TuneRendering> FindRendering(const std::string& midiPath,
                                           std::span<const std::uint8_t> midiBytes, int rate);

// True when every one of these MIDI files has its rendering, judged from the renderings'
// headers alone (a few kilobytes each). Unreadable files count as having none.
bool AllTunesRendered(const std::vector<std::string>& midiPaths, int rate);

class RenderingDecoder;

// Plays a rendering the way the synth plays a tune, for the music player's audio hook.
// The body of the tune is decoded from where it stands; the natural end comes at the loop
// point, exactly, and from that frame on the tune already plays on from its start over the
// tail of the pass that ended (as the synth would, with the old notes still ringing when the
// next pass starts). If the player takes up that run in time (Rewind then Play, which is how
// the game loops a tune) the loop has no seam at all; if not, it fades out.
//
// Stopping or pausing fades the sounding music out over a quarter of a second, as released
// notes die away; the position stays where it stopped.
//
// Not thread-safe: the music player calls it under its lock.
class RenderedTune {
 public:
  explicit RenderedTune(TuneRendering rendering);
  ~RenderedTune();
  RenderedTune(const RenderedTune&) = delete;
  RenderedTune& operator=(const RenderedTune&) = delete;

  // How long the run past the end may go on before it fades out, and how long a fade lasts.
  static constexpr double kOverrunSeconds = 0.5;
  static constexpr double kFadeSeconds = 0.25;

  // Adds `frames` frames of interleaved stereo to `out`. True when the tune reached its end
  // (the loop point) in them; from then on it stands at its end, not playing.
  bool Mix(float* out, int frames);

  // Plays from where the tune stands (the run past the end, when it follows Rewind at once).
  void Play();
  // Stops or pauses: what sounds fades out; the tune stays where it stood.
  void Halt();
  // Back to the start, stopped.
  void Rewind();

  bool Playing() const { return state_ == State::kPlaying; }
  // Frames from the start of the tune to where it stands.
  std::int64_t Position() const;
  // Nothing sounds: no body, tail or fade left to mix.
  bool Silent() const;
  const TuneRendering& Rendering() const { return rendering_; }

 private:
  enum class State { kStopped, kPlaying, kOverrun, kRewound };
  struct Voice;

  Voice* TakeVoice();
  void FadeBody(std::int64_t heldAt);
  void MixVoice(Voice& voice, float* out, int from, int to);

  TuneRendering rendering_;
  std::array<std::unique_ptr<Voice>, 3> voices_;  // the body, a tail, a fade
  Voice* body_ = nullptr;
  State state_ = State::kStopped;
  std::int64_t heldAt_ = 0;   // the position while not playing
  std::int64_t overrun_ = 0;  // frames played past the end
  std::int64_t overrunLimit_ = 0;
  std::int64_t fadeFrames_ = 0;
};

}  // namespace glintrow
