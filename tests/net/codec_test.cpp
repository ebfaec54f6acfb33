/*
 * Checks the wire format from both sides: sample messages must come back equal after encoding and
 * decoding, while truncated, extended, malformed or oversized bytes must yield no message. The
 * samples feed both the round-trip and the length tests, and hand-written byte rows drive the
 * parameterized refusals. A last test covers how a typed player name is turned into one that may
 * be sent.
 */
#include <gtest/gtest.h>

#include "net/message.h"

namespace glintrow::net {
namespace {

// Values sit at the edges of what the decoder accepts: a name of MaxNameLength, an input with no
// ticks, a tick with no keys, and one with four, where five are refused below. The longest input
// starts at 0xffffffff - MaxTicksPerInput, so first tick plus count comes to exactly 0xffffffff
// and does not wrap.
std::vector<Message> Samples() {
  return {
      Hello{ProtocolVersion, "2.0", "Ann"},
      Hello{7, "10.2.3-rc1+x", std::string(MaxNameLength, 'z')},
      Start{0x0123456789abcdefULL, 30, 9, 5},
      Input{0, 0, 0, {}},
      Input{7, 9, 3, {{}, {Action::Rotate, Action::Left, Action::Right, Action::Drop}, {Action::Drop}}},
      Input{1, 2, 0xffffffffu - MaxTicksPerInput, std::vector<std::vector<Action>>(MaxTicksPerInput, {Action::Left})},
      StateHash{30, 0xfeedfacecafebeefULL},
      Pause{true},
      Pause{false},
      Stop{},
      Quit{},
      Ping{42},
      Pong{0xffffffffu},
      StateDump{60, "well 0:\n.. b1\n"},
  };
}

Decoded DecodeBytes(const std::vector<std::uint8_t>& bytes) { return Decode(bytes.data(), bytes.size()); }

TEST(Codec, EveryMessageSurvivesTheRoundTrip) {
  for (const Message& m : Samples()) {
    const Decoded d = DecodeBytes(Encode(m));
    // Must be an ASSERT, since the next line dereferences the message.
    ASSERT_TRUE(d.message) << d.error;
    EXPECT_EQ(*d.message, m);
  }
}

// A new message type has to state its own lengths or counts to pass here: no proper prefix may
// decode as a smaller message, and a single trailing zero is enough for refusal.
TEST(Codec, EveryShorterOrLongerFormIsRefused) {
  for (const Message& m : Samples()) {
    const std::vector<std::uint8_t> bytes = Encode(m);
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
      EXPECT_FALSE(DecodeBytes(cut).message) << "message " << m.index() << " cut to " << n;
    }
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(DecodeBytes(longer).message) << "message " << m.index() << " with a byte more";
  }
}

struct BadCase {
  const char* what;
  std::vector<std::uint8_t> bytes;
};

class CodecRefuses : public ::testing::TestWithParam<BadCase> {};

// Any error text passes, so a row should be well formed apart from the fault it names. In "input
// key count past the end", 13 bytes of type and three 32-bit fields precede one tick claiming 3
// keys, with a single key byte left.
TEST_P(CodecRefuses, Bytes) {
  const Decoded d = DecodeBytes(GetParam().bytes);
  EXPECT_FALSE(d.message);
  EXPECT_FALSE(d.error.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, CodecRefuses,
    ::testing::Values(
        BadCase{"unknown type", {0}},
        BadCase{"unknown type high", {200, 1, 2}},
        BadCase{"hello bad magic", {1, 'G', 'L', 'N', 'X', 1, 0, 1, '2', 1, 'a'}},
        BadCase{"hello version control char", {1, 'G', 'L', 'N', 'T', 1, 0, 1, '\n', 1, 'a'}},
        BadCase{"hello empty name", {1, 'G', 'L', 'N', 'T', 1, 0, 1, '2', 0}},
        BadCase{"hello name with escape", {1, 'G', 'L', 'N', 'T', 1, 0, 1, '2', 2, 'a', 0x1b}},
        BadCase{"hello name claims more than is there", {1, 'G', 'L', 'N', 'T', 1, 0, 1, '2', 200, 'a'}},
        BadCase{"hello version too long", {1, 'G', 'L', 'N', 'T', 1, 0, 17, '1', '1', '1', '1', '1', '1', '1', '1',
                                           '1', '1', '1', '1', '1', '1', '1', '1', '1', 1, 'a'}},
        BadCase{"start difficulty", {2, 1, 0, 0, 0, 0, 0, 0, 0, 20, 0, 2}},
        BadCase{"start level", {2, 1, 0, 0, 0, 0, 0, 0, 0, 50, 10, 2}},
        BadCase{"start delay too long", {2, 1, 0, 0, 0, 0, 0, 0, 0, 50, 0, 16}},
        BadCase{"input key code", {3, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 2, 0, 1, 4}},
        BadCase{"input too many keys", {3, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 1, 5, 0, 0, 0, 0, 0}},
        BadCase{"input key count past the end", {3, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 1, 3, 0}},
        BadCase{"input tick count past the end", {3, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 3, 0, 0}},
        // A count a peer states is never taken as room to make: 255 ticks is refused unread.
        BadCase{"input too many ticks", {3, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 255}},
        BadCase{"input ticks past the last", {3, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1, 0}},
        BadCase{"pause flag", {5, 2}},
        BadCase{"dump with a control char", {10, 0, 0, 0, 0, 2, 0, 'a', 7}},
        BadCase{"dump length past the end", {10, 0, 0, 0, 0, 0xff, 0xff, 'a'}}),
    [](const ::testing::TestParamInfo<BadCase>& info) {
      // GoogleTest accepts only letters, digits and underscores here and needs unique names, so
      // two descriptions must not differ in punctuation alone.
      std::string name = info.param.what;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

TEST(Codec, OversizedMessageIsRefusedBeforeReading) {
  std::vector<std::uint8_t> big(MaxMessageSize + 1, 0);
  // Zero is refused as an unknown type, so the buffer gets the state dump's type byte instead.
  big[0] = 10;
  EXPECT_FALSE(DecodeBytes(big).message);
  EXPECT_FALSE(Decode(nullptr, 0).message);
}

// Outer spaces are trimmed, but a trailing newline becomes '?'. The two bytes of the UTF-8 letter
// in the fifth case give one '?', not two.
TEST(Codec, NamesAreMadeFitToSend) {
  const std::pair<std::string, std::string> cases[] = {
      {"Ann", "Ann"},
      {"", "Player"},
      {"   ", "Player"},
      {"  Bo  ", "Bo"},
      {"J\xc3\xbcrgen", "J?rgen"},
      {"a\tb%s\n", "a?b%s?"},
      {std::string(40, 'x'), std::string(MaxNameLength, 'x')},
  };
  for (const auto& [typed, sent] : cases) {
    EXPECT_EQ(SendableName(typed), sent) << typed;
    EXPECT_TRUE(ValidName(SendableName(typed)));
  }
}

}  // namespace
}  // namespace glintrow::net
