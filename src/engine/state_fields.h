// The one list of the game state's fields. Whatever goes over every field (the
// hash two network games compare, the text written when they go out of step, the
// simulator's save-and-restore test) walks this list, so a field cannot be left out
// of one of them: add it here, or the size check below fails the build.
#pragma once

#include <array>
#include <string>
#include <type_traits>

#include "types.h"

namespace glintrow {

// A record of the state, const or not.
template <typename T, typename Record>
concept RecordOf = std::is_same_v<std::remove_const_t<T>, Record>;

// Calls visit(name, field) for each field of a record, in a fixed order.
template <RecordOf<TCell> Cell, typename Visitor>
void VisitFields(Cell& c, Visitor&& visit) {
  visit("Kind", c.Kind);
  visit("Color", c.Color);
  visit("Frame", c.Frame);
  visit("Visited", c.Visited);
  visit("Marked", c.Marked);
  visit("Falling", c.Falling);
}

template <RecordOf<TBoard> Board, typename Visitor>
void VisitFields(Board& b, Visitor&& visit) {
  visit("cells", b.Cells);
}

template <RecordOf<TFallingGem> Gem, typename Visitor>
void VisitFields(Gem& g, Visitor&& visit) {
  visit("Col", g.Col);
  visit("Y", g.Y);
  visit("Kind", g.Kind);
  visit("Color", g.Color);
  visit("Frame", g.Frame);
  visit("Landed", g.Landed);
}

template <RecordOf<TPair> Pair, typename Visitor>
void VisitFields(Pair& p, Visitor&& visit) {
  visit("Pivot", p.Pivot);
  visit("Partner", p.Partner);
}

template <RecordOf<TOpponentMove> Move, typename Visitor>
void VisitFields(Move& m, Visitor&& visit) {
  visit("Rotation", m.Rotation);
  visit("Column", m.Column);
}

template <RecordOf<TOpponentSteps> Steps, typename Visitor>
void VisitFields(Steps& s, Visitor&& visit) {
  visit("RotationsDone", s.RotationsDone);
  visit("CurrentColumn", s.CurrentColumn);
  visit("RotateDone", s.RotateDone);
  visit("MoveDone", s.MoveDone);
  visit("DropDone", s.DropDone);
}

template <RecordOf<Random> Rng, typename Visitor>
void VisitFields(Rng& r, Visitor&& visit) {
  visit("state", r.StateWord());
}

template <RecordOf<GameState> State, typename Visitor>
void VisitFields(State& s, Visitor&& visit) {
  visit("GameMode", s.GameMode);
  visit("Difficulty", s.Difficulty);
  visit("StartLevel", s.StartLevel);
  visit("TickCounter", s.TickCounter);
  visit("Board", s.Board);
  visit("CurrentPair", s.CurrentPair);
  visit("NextPair", s.NextPair);
  visit("PieceQueue", s.PieceQueue);
  visit("QueuePos", s.QueuePos);
  visit("FallSpeed", s.FallSpeed);
  visit("GameOver", s.GameOver);
  visit("JustLanded", s.JustLanded);
  visit("Level", s.Level);
  visit("Score", s.Score);
  visit("Quota", s.Quota);
  visit("ClearedCount", s.ClearedCount);
  visit("PendingGarbage", s.PendingGarbage);
  visit("GarbageFalling", s.GarbageFalling);
  visit("GarbageCol", s.GarbageCol);
  visit("GarbageRow", s.GarbageRow);
  visit("GarbageColor", s.GarbageColor);
  visit("DiamondFired", s.DiamondFired);
  visit("OpponentMove", s.OpponentMove);
  visit("OpponentSteps", s.OpponentSteps);
  visit("QueueExtensionSeed", s.QueueExtensionSeed);
  visit("QueueDifficulty", s.QueueDifficulty);
  visit("Rng", s.Rng);
  visit("StartPending", s.StartPending);
}

// Tripwires: a field added to one of these records without a line above changes
// its size. Add the line, then the size here.
static_assert(sizeof(TCell) == 16);
static_assert(sizeof(TFallingGem) == 24);
static_assert(sizeof(TPair) == 48);
static_assert(sizeof(TOpponentMove) == 8);
static_assert(sizeof(TOpponentSteps) == 12);
static_assert(sizeof(Random) == 8);
static_assert(sizeof(GameState) == 101096);

namespace detail {
template <typename T>
struct IsStdArray : std::false_type {};
template <typename T, std::size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {};
}  // namespace detail

// Walks down to every number of a value (a field, an array, a record), calling
// leaf(path, number) with the number's place, e.g. "Board[1].Cells[4][17].Kind".
// The path is built only when wantPath is true; the hash does without it.
template <bool wantPath = true, typename T, typename Leaf>
void WalkNumbers(const std::string& path, T& value, Leaf&& leaf) {
  using Plain = std::remove_const_t<T>;
  if constexpr (std::is_arithmetic_v<Plain> || std::is_enum_v<Plain>) {
    leaf(path, value);
  } else if constexpr (detail::IsStdArray<Plain>::value) {
    for (std::size_t i = 0; i < value.size(); ++i)
      WalkNumbers<wantPath>(wantPath ? path + "[" + std::to_string(i) + "]" : std::string(), value[i], leaf);
  } else {
    VisitFields(value, [&](const char* name, auto& field) {
      WalkNumbers<wantPath>(wantPath ? (path.empty() ? std::string(name) : path + "." + name) : std::string(),
                            field, leaf);
    });
  }
}

}  // namespace glintrow
