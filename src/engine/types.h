// The data a game consists of: constants, cells, wells, pairs and the game state.
// Plain values only, so the state can be copied, compared and inspected by tests.
#pragma once

#include <array>
#include <cstdint>

#include "random.h"

namespace glintrow {

inline constexpr int BoardCols = 8;
inline constexpr int BoardRows = 18;
inline constexpr int CellSize = 24;
inline constexpr int SpawnCol = 4;
inline constexpr int DropSpeed = 24;
inline constexpr int QueueLength = 1001;
inline constexpr int BaseGemScore = 5;
inline constexpr int DifficultyGemScore = 10;
inline constexpr std::array<int, 10> QuotaTable = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
inline constexpr int ColorCount = 6;
inline constexpr int PlayerCount = 2;

// The difficulties of the Start Game dialog, in its order: the share (in per cent)
// of plain partners in the queue, and the score bonus per tenth.
inline constexpr int DifficultyEasy = 10;
inline constexpr int DifficultyNormal = 30;
inline constexpr int DifficultyHard = 50;
inline constexpr int DifficultyForIndex(int index) { return DifficultyEasy + index * 20; }

// The computer acts on every n-th tick: 5 at Easy, 3 at Normal, every tick at Hard.
inline constexpr int OpponentCadence(int difficulty) {
  return 6 - difficulty / 10 < 1 ? 1 : 6 - difficulty / 10;
}

// Pacing: the wait after every redraw, and after each step of a clear's shrink.
inline constexpr int RedrawWaitMs = 16;
inline constexpr int ShrinkWaitMs = 10;
inline constexpr int ShrinkSteps = 3;

// Wheels, diamonds and ice turn through these frames, one a tick.
inline constexpr int AnimationFrames = 4;

// The computer's evaluation of a well: each settled gem weighs HeightWeight times
// (HeightBase - row / 2); each same-coloured neighbour takes NeighbourBonus off.
inline constexpr int HeightWeight = 20;
inline constexpr int HeightBase = 18;
inline constexpr int NeighbourBonus = 10;

// A well in pixels.
inline constexpr int WellWidth = BoardCols * CellSize;
inline constexpr int WellHeight = BoardRows * CellSize;

enum TGemKind : std::uint8_t {
  gkEmpty = 0,
  gkBlock = 1,
  gkWheel = 2,
  gkDiamond = 3,
  gkDrip = 4,
  gkIceVert = 5,
  gkIceHorz = 6,
  gkIceAll = 7,
};

using TGemColor = std::int32_t;
enum : TGemColor { gcGreen = 0, gcRed = 1, gcBlue = 2, gcPink = 3, gcYellow = 4, gcBrown = 5 };

enum TGameMode : std::int32_t { gmSinglePlayer = 0, gmTwoPlayer = 1 };

struct TCell {
  std::uint8_t Kind = gkEmpty;
  TGemColor Color = 0;
  std::int32_t Frame = 0;
  bool Visited = false;
  bool Marked = false;
  bool Falling = false;

  bool Occupied() const { return Kind != gkEmpty; }
  // Settled in the well: occupied and not a garbage gem in flight.
  bool Solid() const { return Occupied() && !Falling; }
  friend bool operator==(const TCell&, const TCell&) = default;
};

// Indexed [column][row]; column 0 is the left edge, row 0 the top.
struct TBoard {
  std::array<std::array<TCell, BoardRows>, BoardCols> Cells{};

  TCell& operator()(int col, int row) { return Cells[col][row]; }
  const TCell& operator()(int col, int row) const { return Cells[col][row]; }
  friend bool operator==(const TBoard&, const TBoard&) = default;
};

struct TFallingGem {
  std::int32_t Col = 0;
  std::int32_t Y = 0;  // pixel offset of the gem's top edge; its row is Y / CellSize
  std::uint8_t Kind = gkEmpty;
  TGemColor Color = 0;
  std::int32_t Frame = 0;
  bool Landed = false;

  int Row() const { return Y / CellSize; }
  friend bool operator==(const TFallingGem&, const TFallingGem&) = default;
};

struct TPair {
  TFallingGem Pivot;
  TFallingGem Partner;

  bool BothLanded() const { return Pivot.Landed && Partner.Landed; }
  friend bool operator==(const TPair&, const TPair&) = default;
};

// The computer's plan: how many rotations, and the column the pivot is steered to.
struct TOpponentMove {
  std::int32_t Rotation = 0;
  std::int32_t Column = 0;
  friend bool operator==(const TOpponentMove&, const TOpponentMove&) = default;
};

struct TOpponentSteps {
  std::int32_t RotationsDone = 0;
  std::int32_t CurrentColumn = 0;
  bool RotateDone = false;
  bool MoveDone = false;
  bool DropDone = false;
  friend bool operator==(const TOpponentSteps&, const TOpponentSteps&) = default;
};

// What a player does to the falling pair: every key, pad button, network input,
// stand-in and computer press is one of these, applied through Game::Act. The
// values are what a network game sends.
enum class PairAction : std::uint8_t { Rotate, Left, Right, Drop };
inline constexpr int PairActionCount = 4;

// What a game is started with: the choices of the Start Game dialog.
struct TGameSetup {
  std::int32_t GameMode = gmSinglePlayer;
  std::int32_t Difficulty = DifficultyHard;
  std::int32_t StartLevel = 0;  // level index 0..9
  friend bool operator==(const TGameSetup&, const TGameSetup&) = default;
};

// How a two-player game ended for one well.
enum class TOutcome { Win, Lose };

template <typename T>
using PerPlayer = std::array<T, PlayerCount>;

struct GameState {
  // Global members.
  std::int32_t GameMode = gmTwoPlayer;
  std::int32_t Difficulty = DifficultyHard;
  std::int32_t StartLevel = 0;
  std::int32_t TickCounter = 0;

  // Per-player members.
  PerPlayer<TBoard> Board{};
  PerPlayer<TPair> CurrentPair{};
  PerPlayer<TPair> NextPair{};
  PerPlayer<std::array<TPair, QueueLength>> PieceQueue{};
  PerPlayer<std::int32_t> QueuePos{};
  PerPlayer<std::int32_t> FallSpeed{1, 1};
  PerPlayer<bool> GameOver{};
  PerPlayer<bool> JustLanded{};
  PerPlayer<std::int32_t> Level{};
  PerPlayer<std::int32_t> Score{};
  PerPlayer<std::array<std::int32_t, ColorCount>> Quota{};
  PerPlayer<std::int32_t> ClearedCount{};
  PerPlayer<std::int32_t> PendingGarbage{};
  PerPlayer<bool> GarbageFalling{};
  PerPlayer<std::int32_t> GarbageCol{};
  PerPlayer<std::int32_t> GarbageRow{};
  PerPlayer<std::int32_t> GarbageColor{};
  PerPlayer<bool> DiamondFired{};

  // The computer opponent (player 1 in single-player games).
  TOpponentMove OpponentMove{};
  TOpponentSteps OpponentSteps{};

  // Pairs past the end of the dealt queue are drawn from this seed by entry index,
  // so both players still get the same k-th pair whatever their pace.
  std::uint64_t QueueExtensionSeed = 0;
  std::int32_t QueueDifficulty = DifficultyHard;

  // The game's generator: it draws the queues and, reseeded before each, the
  // garbage gems.
  Random Rng;
  // A game confirmed while another ran: it starts once the running loop has ended.
  bool StartPending = false;

  friend bool operator==(const GameState&, const GameState&) = default;
};

// Quota of every colour for a level index; levels past the table keep the last entry.
inline int QuotaForLevel(int level) {
  if (level < 0) return QuotaTable.front();
  if (level >= static_cast<int>(QuotaTable.size())) return QuotaTable.back();
  return QuotaTable[level];
}

}  // namespace glintrow
