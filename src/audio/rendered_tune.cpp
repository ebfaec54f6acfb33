#include "audio/rendered_tune.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "audio/audio_file.h"
#include "audio/media_player.h"
#include "audio/sha256.h"
#include "audio/sound_libraries.h"

namespace glintrow {

// One Ogg Vorbis stream over the rendering's bytes in memory, with its own place in it.
class RenderingDecoder {
 public:
  // Not seekable: only the headers are read (the bytes may be the file's start only).
  explicit RenderingDecoder(std::shared_ptr<const std::vector<std::uint8_t>> bytes, bool seekable = true)
      : bytes_(std::move(bytes)) {
    ov_callbacks calls{};
    calls.read_func = &Read;
    calls.seek_func = seekable ? &SeekBytes : nullptr;
    calls.tell_func = &Tell;
    calls.close_func = nullptr;
    ok_ = LoadSoundLibraries() && ov_open_callbacks(this, &file_, nullptr, 0, calls) == 0;
    ended_ = !ok_;
  }
  ~RenderingDecoder() {
    if (ok_) ov_clear(&file_);
  }
  RenderingDecoder(const RenderingDecoder&) = delete;
  RenderingDecoder& operator=(const RenderingDecoder&) = delete;

  bool Ok() const { return ok_; }
  OggVorbis_File& File() { return file_; }
  std::int64_t Position() const { return position_; }
  // The stream is used up (or damaged): the rest is silence.
  bool Ended() const { return ended_; }

  // Adds the next `frames` stereo frames to out, scaled by a gain that moves by `step` a
  // frame and stops at 0. Past the end of the stream the frames are silence, counted all
  // the same, so the position always moves with the output.
  void Mix(float* out, int frames, float& gain, float step) {
    int done = 0;
    int failures = 0;
    while (done < frames && !ended_) {
      float** pcm = nullptr;
      int link = 0;
      long got = ov_read_float(&file_, &pcm, frames - done, &link);
      if (got == OV_HOLE && ++failures < 8) continue;  // a damaged page: skip it
      if (got <= 0) {
        ended_ = true;
        break;
      }
      vorbis_info* info = ov_info(&file_, link);
      if (info == nullptr || info->channels != 2) {
        ended_ = true;
        break;
      }
      for (long i = 0; i < got; ++i) {
        out[2 * (done + i)] += pcm[0][i] * gain;
        out[2 * (done + i) + 1] += pcm[1][i] * gain;
        gain = std::max(0.0f, gain - step);
      }
      done += static_cast<int>(got);
    }
    position_ += frames;
  }

  void Seek(std::int64_t frame) {
    if (!ok_ || (frame == position_ && !ended_)) return;
    ended_ = ov_pcm_seek(&file_, frame) != 0;
    position_ = frame;
  }

 private:
  static size_t Read(void* into, size_t size, size_t count, void* source) {
    auto* self = static_cast<RenderingDecoder*>(source);
    const std::vector<std::uint8_t>& bytes = *self->bytes_;
    if (size == 0) return 0;
    size_t items = std::min(count, (bytes.size() - self->offset_) / size);
    std::memcpy(into, bytes.data() + self->offset_, items * size);
    self->offset_ += items * size;
    return items;
  }
  static int SeekBytes(void* source, ogg_int64_t offset, int whence) {
    auto* self = static_cast<RenderingDecoder*>(source);
    const auto size = static_cast<ogg_int64_t>(self->bytes_->size());
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(self->offset_) : size;
    ogg_int64_t to = base + offset;
    if (to < 0 || to > size) return -1;
    self->offset_ = static_cast<size_t>(to);
    return 0;
  }
  static long Tell(void* source) { return static_cast<long>(static_cast<RenderingDecoder*>(source)->offset_); }

  std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
  size_t offset_ = 0;
  OggVorbis_File file_{};
  bool ok_ = false;
  bool ended_ = true;
  std::int64_t position_ = 0;
};

namespace {

std::optional<std::int64_t> CommentNumber(vorbis_comment* comments, const char* tag) {
  const char* text = vorbis_comment_query(comments, tag, 0);
  if (text == nullptr) return std::nullopt;
  std::int64_t value = 0;
  const char* end = text + std::strlen(text);
  auto [at, error] = std::from_chars(text, end, value);
  if (error != std::errc() || at != end || value < 0) return std::nullopt;
  return value;
}

}  // namespace

std::string RenderingPathFor(const std::string& midiPath) {
  return std::filesystem::path(midiPath).replace_extension(".ogg").string();
}

// The comments of a stereo stream at `rate` made from MIDI bytes with this digest; null
// otherwise.
vorbis_comment* MatchingHeaders(RenderingDecoder& decoder, const std::string& midiDigest, int rate) {
  if (!decoder.Ok()) return nullptr;
  OggVorbis_File& file = decoder.File();
  vorbis_info* info = ov_info(&file, 0);
  vorbis_comment* comments = ov_comment(&file, 0);
  if (info == nullptr || comments == nullptr || info->channels != 2 || info->rate != rate) return nullptr;
  const char* digest = vorbis_comment_query(comments, RenderingDigestTag, 0);
  if (digest == nullptr || midiDigest != digest) return nullptr;
  return comments;
}

std::optional<TuneRendering> ReadRendering(std::vector<std::uint8_t> ogg, const std::string& midiDigest,
                                           int rate) {
  TuneRendering r;
  r.bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(ogg));
  RenderingDecoder decoder(r.bytes);
  vorbis_comment* comments = MatchingHeaders(decoder, midiDigest, rate);
  if (comments == nullptr) return std::nullopt;
  OggVorbis_File& file = decoder.File();
  // One plain stream: a chained file could change its format part way through.
  if (!ov_seekable(&file) || ov_streams(&file) != 1) return std::nullopt;
  std::optional<std::int64_t> loopStart = CommentNumber(comments, RenderingLoopStartTag);
  std::optional<std::int64_t> loopLength = CommentNumber(comments, RenderingLoopLengthTag);
  r.totalFrames = ov_pcm_total(&file, -1);
  if (loopStart != 0 || !loopLength || *loopLength == 0 || *loopLength > r.totalFrames) return std::nullopt;
  r.rate = rate;
  r.loopFrames = *loopLength;
  if (const char* font = vorbis_comment_query(comments, RenderingSoundFontTag, 0)) r.soundFont = font;
  return r;
}

std::optional<TuneRendering> FindRendering(const std::string& midiPath,
                                           std::span<const std::uint8_t> midiBytes, int rate) {
  std::vector<std::uint8_t> ogg;
  if (ReadAudioFile(RenderingPathFor(midiPath), MaxRenderingFileBytes, ogg) != AudioFileStatus::kOk)
    return std::nullopt;
  return ReadRendering(std::move(ogg), Sha256Hex(midiBytes), rate);
}

bool AllTunesRendered(const std::vector<std::string>& midiPaths, int rate) {
  for (const std::string& path : midiPaths) {
    std::vector<std::uint8_t> midi;
    if (ReadAudioFile(path, MaxTuneFileBytes, midi) != AudioFileStatus::kOk) return false;
    // The headers lie in the first few kilobytes; the rest is checked when the tune opens.
    std::vector<std::uint8_t> start;
    if (ReadAudioFileStart(RenderingPathFor(path), 64u << 10, start) != AudioFileStatus::kOk) return false;
    RenderingDecoder decoder(std::make_shared<const std::vector<std::uint8_t>>(std::move(start)), false);
    if (MatchingHeaders(decoder, Sha256Hex(midi), rate) == nullptr) return false;
  }
  return true;
}

// ---- Playing ---------------------------------------------------------------------------

struct RenderedTune::Voice {
  enum class Role { kFree, kBody, kTail, kFade };
  explicit Voice(std::shared_ptr<const std::vector<std::uint8_t>> bytes) : decoder(std::move(bytes)) {}
  RenderingDecoder decoder;
  Role role = Role::kFree;
  float gain = 1.0f;
  float step = 0.0f;  // how much the gain falls a frame
  int mixed = 0;      // frames of the current buffer already mixed
};

RenderedTune::RenderedTune(TuneRendering rendering) : rendering_(std::move(rendering)) {
  for (auto& voice : voices_) voice = std::make_unique<Voice>(rendering_.bytes);
  overrunLimit_ = static_cast<std::int64_t>(kOverrunSeconds * rendering_.rate);
  fadeFrames_ = std::max<std::int64_t>(1, static_cast<std::int64_t>(kFadeSeconds * rendering_.rate));
}

RenderedTune::~RenderedTune() = default;

RenderedTune::Voice* RenderedTune::TakeVoice() {
  Voice* chosen = nullptr;
  for (auto& voice : voices_) {
    if (voice->role == Voice::Role::kFree) {
      chosen = voice.get();
      break;
    }
  }
  if (chosen == nullptr) {
    // All three sound (a tune shorter than its own tail, stopped and started at once):
    // the quietest fade, else the oldest tail, gives way.
    for (auto& voice : voices_) {
      if (voice.get() == body_) continue;
      if (chosen == nullptr || (voice->role == Voice::Role::kFade &&
                                (chosen->role != Voice::Role::kFade || voice->gain < chosen->gain)))
        chosen = voice.get();
    }
  }
  chosen->role = Voice::Role::kBody;
  chosen->gain = 1.0f;
  chosen->step = 0.0f;
  return chosen;
}

void RenderedTune::FadeBody(std::int64_t heldAt) {
  if (body_ != nullptr) {
    body_->role = Voice::Role::kFade;
    body_->step = 1.0f / static_cast<float>(fadeFrames_);
    body_ = nullptr;
  }
  heldAt_ = heldAt;
  state_ = State::kStopped;
}

void RenderedTune::MixVoice(Voice& voice, float* out, int from, int to) {
  if (from >= to || voice.role == Voice::Role::kFree) return;
  voice.decoder.Mix(out + 2 * from, to - from, voice.gain, voice.step);
  voice.mixed = to;
  // A tail ends with the file, a fade with its gain; the body goes on as silence.
  if ((voice.role == Voice::Role::kTail && voice.decoder.Ended()) ||
      (voice.role == Voice::Role::kFade && voice.gain <= 0.0f))
    voice.role = Voice::Role::kFree;
}

bool RenderedTune::Mix(float* out, int frames) {
  for (auto& voice : voices_) voice->mixed = 0;
  bool ended = false;
  if (state_ == State::kPlaying) {
    const std::int64_t left = rendering_.loopFrames - body_->decoder.Position();
    if (left <= frames) {
      // The end falls in this buffer: the pass rings on into its tail, and the next pass
      // starts on the very frame after the last one of this pass.
      const int cut = static_cast<int>(std::max<std::int64_t>(0, left));
      MixVoice(*body_, out, 0, cut);
      body_->role = Voice::Role::kTail;
      body_ = TakeVoice();
      body_->decoder.Seek(0);
      body_->mixed = cut;
      state_ = State::kOverrun;
      overrun_ = -cut;
      ended = true;
    }
  }
  for (auto& voice : voices_) MixVoice(*voice, out, voice->mixed, frames);
  if (state_ == State::kOverrun || state_ == State::kRewound) {
    overrun_ += frames;
    // Nobody took the next pass up: it fades out.
    if (overrun_ > overrunLimit_) FadeBody(state_ == State::kRewound ? 0 : rendering_.loopFrames);
  }
  return ended;
}

void RenderedTune::Play() {
  if (state_ == State::kRewound) {
    state_ = State::kPlaying;  // the run past the end is the next pass: go on with it
    return;
  }
  if (state_ != State::kStopped) return;
  body_ = TakeVoice();
  body_->decoder.Seek(heldAt_);
  state_ = State::kPlaying;
}

void RenderedTune::Halt() {
  if (state_ == State::kPlaying) {
    FadeBody(body_->decoder.Position());
  } else if (state_ == State::kOverrun) {
    FadeBody(rendering_.loopFrames);
  } else if (state_ == State::kRewound) {
    FadeBody(0);
  }
}

void RenderedTune::Rewind() {
  if (state_ == State::kOverrun) {
    state_ = State::kRewound;
    return;
  }
  FadeBody(0);
}

std::int64_t RenderedTune::Position() const {
  switch (state_) {
    case State::kPlaying:
      return std::min(body_->decoder.Position(), rendering_.loopFrames);
    case State::kOverrun:
      return rendering_.loopFrames;
    case State::kRewound:
      return 0;
    case State::kStopped:
      break;
  }
  return heldAt_;
}

bool RenderedTune::Silent() const {
  return std::all_of(voices_.begin(), voices_.end(),
                     [](const auto& voice) { return voice->role == Voice::Role::kFree; });
}

}  // namespace glintrow
