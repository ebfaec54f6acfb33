// Fuzzes the decoder of the network game's messages: the bytes another computer sends.
// Whatever the bytes, Decode returns a message or an error and nothing else happens; a
// message it accepts has exactly one wire form, the one Encode gives back.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "net/message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace glintrow;
  const net::Decoded decoded = net::Decode(data, size);
  if (!decoded.message) {
    fuzz::Check(!decoded.error.empty(), "a refused message has no reason");
    return 0;
  }
  const std::vector<std::uint8_t> again = net::Encode(*decoded.message);
  fuzz::Check(again.size() == size && std::equal(again.begin(), again.end(), data),
              "an accepted message encodes to other bytes");
  if (const auto* hello = std::get_if<net::Hello>(&*decoded.message))
    fuzz::Check(net::ValidName(hello->name) && net::ValidVersion(hello->version), "a greeting with a bad name");
  if (const auto* input = std::get_if<net::Input>(&*decoded.message)) {
    fuzz::Check(input->ticks.size() <= net::MaxTicksPerInput, "too many ticks accepted");
    fuzz::Check(input->first <= 0xffffffffu - input->ticks.size(), "ticks past the last accepted");
    for (const auto& actions : input->ticks) {
      fuzz::Check(actions.size() <= net::MaxKeysPerTick, "too many keys accepted");
      for (net::Action a : actions)
        fuzz::Check(static_cast<int>(a) < net::ActionCount, "a bad key code accepted");
    }
  }
  return 0;
}
