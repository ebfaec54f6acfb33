// Fuzzes the replay reader, and the player on what it accepts. The first byte chooses:
// bit 0 set, the rest is a body and gets a right frame (length, checksum), so the
// fuzzer reaches the body's reader; bit 1 set, an accepted replay is also played to its
// end. Whatever the bytes, reading returns a replay or throws a ReplayError; a replay
// it accepts reads back the same after writing; the player ends.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "replay/player.h"
#include "replay/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace glintrow::replay;
  if (size == 0) return 0;
  const int mode = data[0];
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (mode & 1) bytes = FrameReplayBody(bytes);
  Replay replay;
  try {
    replay = DecodeReplay(bytes);
  } catch (const ReplayError& e) {
    glintrow::fuzz::Check(e.what()[0] != '\0', "a refusal without a reason");
    return 0;
  }
  glintrow::fuzz::Check(DecodeReplay(EncodeReplay(replay)) == replay, "an accepted replay reads back otherwise");
  if (mode & 2) {
    try {
      ReplayPlayer player(replay);
      player.RunToEnd();
      glintrow::fuzz::Check(player.Ended(), "the player did not end");
    } catch (const ReplayError& e) {
      glintrow::fuzz::Check(e.Problem() == ReadProblem::OtherVersion, "the player refused for another reason");
    }
  }
  return 0;
}
