// The replay file: a magic, the format version, the length and a checksum of the
// body, then the body in varints (points as deltas). Reading never trusts the
// bytes: whatever they hold, it returns a replay or throws a ReplayError that says
// in a sentence why not.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "replay/replay.h"

namespace glintrow::replay {

inline constexpr int FormatVersion = 1;
// No game makes a file anywhere near this; a larger one is not read.
inline constexpr std::uint64_t MaxReplayBytes = 4u << 20;

enum class ReadProblem {
  NotAReplay,    // the file does not start as a replay does
  CutShort,      // it ends before its own length says it does
  Damaged,       // its checksum or its contents do not hold together
  Newer,         // a newer format than this program reads
  OtherVersion,  // readable, but its game does not fit this version's rules
  Missing,
  NotAFile,      // a folder, a device, a pipe
  TooLarge,
  Unreadable,
};

// The sentence the player reads.
std::string ProblemText(ReadProblem problem);

class ReplayError : public std::runtime_error {
 public:
  explicit ReplayError(ReadProblem problem) : std::runtime_error(ProblemText(problem)), problem_(problem) {}
  ReadProblem Problem() const { return problem_; }

 private:
  ReadProblem problem_;
};

std::string EncodeReplay(const Replay& replay);
// Throws ReplayError.
Replay DecodeReplay(std::string_view bytes);
// A file around any body, its length and checksum right: tests and the fuzzer reach
// the body's reader with it.
std::string FrameReplayBody(std::string_view body, int version = FormatVersion);

}  // namespace glintrow::replay
