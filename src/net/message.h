// The messages two copies of the game exchange in a network game, and their wire
// form. The other side is not trusted: Decode accepts only a message of a known
// type, of exactly its size, whose every field is in range; anything else is an
// error and the peer that sent it is disconnected.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/types.h"

namespace glintrow::net {

// Raised whenever the messages change in a way an older copy would misread.
inline constexpr int ProtocolVersion = 2;

// Limits that bound everything the network can make us keep.
inline constexpr std::size_t MaxMessageSize = 16 * 1024;
inline constexpr std::size_t MaxNameLength = 20;
inline constexpr std::size_t MaxVersionLength = 16;
inline constexpr std::size_t MaxDumpLength = MaxMessageSize - 8;
inline constexpr int MaxKeysPerTick = 4;
inline constexpr int MinInputDelay = 0;
inline constexpr int MaxInputDelay = 15;
// Ticks of keys one input datagram may carry: more than a side can be ahead of
// what the other has acknowledged (the prediction window, the input delay and a
// round trip of a second or so).
inline constexpr int MaxTicksPerInput = 64;

// What a player can do to a falling pair; the same four on either well.
// A player's action travels as the engine's own type (its values are on the wire).
using Action = PairAction;
inline constexpr int ActionCount = PairActionCount;

struct Hello {
  std::uint16_t protocol = ProtocolVersion;
  std::string version;  // the program's version, e.g. "2.0"
  std::string name;     // the player's name
  friend bool operator==(const Hello&, const Hello&) = default;
};

// From the host once it has measured the link: what game both sides play.
struct Start {
  std::uint64_t seed = 0;
  std::uint8_t difficulty = 50;   // 10, 30 or 50
  std::uint8_t startLevel = 0;    // level index 0..9
  std::uint8_t inputDelay = 2;    // ticks
  friend bool operator==(const Start&, const Start&) = default;
};

// The sender's key presses for a run of ticks, which both sides apply at those
// ticks. It travels unreliably and carries every tick the other side has not yet
// acknowledged, so a lost datagram is made good by the next one.
struct Input {
  std::uint32_t ack = 0;    // the first of the receiver's ticks the sender has not had
  std::uint32_t now = 0;    // the tick the sender is running, for keeping both clocks level
  std::uint32_t first = 0;  // the tick of ticks[0]
  // At most MaxTicksPerInput ticks, each at most MaxKeysPerTick keys in the order pressed.
  std::vector<std::vector<Action>> ticks;
  friend bool operator==(const Input&, const Input&) = default;
};

// A hash of the game state as it stood at the start of a tick.
struct StateHash {
  std::uint32_t tick = 0;
  std::uint64_t hash = 0;
  friend bool operator==(const StateHash&, const StateHash&) = default;
};

struct Pause {
  bool paused = false;
  friend bool operator==(const Pause&, const Pause&) = default;
};
struct Stop {
  friend bool operator==(const Stop&, const Stop&) = default;
};
struct Quit {
  friend bool operator==(const Quit&, const Quit&) = default;
};
struct Ping {
  std::uint32_t stamp = 0;
  friend bool operator==(const Ping&, const Ping&) = default;
};
struct Pong {
  std::uint32_t stamp = 0;
  friend bool operator==(const Pong&, const Pong&) = default;
};
// The sender's state at a tick whose hashes differed, as text, for the debug file.
struct StateDump {
  std::uint32_t tick = 0;
  std::string text;  // printable ASCII and newlines, at most MaxDumpLength
  friend bool operator==(const StateDump&, const StateDump&) = default;
};

using Message = std::variant<Hello, Start, Input, StateHash, Pause, Stop, Quit, Ping, Pong, StateDump>;

std::vector<std::uint8_t> Encode(const Message& message);

struct Decoded {
  std::optional<Message> message;
  std::string error;  // why the bytes were refused; empty when message is set
};
Decoded Decode(const std::uint8_t* data, std::size_t size);

// A name or version as it may travel: printable ASCII within its length.
bool ValidName(const std::string& name);
bool ValidVersion(const std::string& version);
bool ValidDumpText(const std::string& text);
// A name typed by the player made fit to send: other characters become '?', and
// it is cut to MaxNameLength; an empty name becomes "Player".
std::string SendableName(const std::string& name);

}  // namespace glintrow::net
