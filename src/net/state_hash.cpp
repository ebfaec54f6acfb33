#include "state_hash.h"

#include <sstream>

#include "engine/text.h"

namespace glintrow::net {

namespace {

class Hasher {
 public:
  void Add(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      h_ ^= (v >> (8 * i)) & 0xff;
      h_ *= 0x100000001b3ULL;
    }
  }
  void Add32(std::int64_t v) { Add(static_cast<std::uint64_t>(v), 4); }
  void Add(const TFallingGem& g) {
    Add32(g.Col);
    Add32(g.Y);
    Add(g.Kind, 1);
    Add32(g.Color);
    Add32(g.Frame);
    Add(g.Landed, 1);
  }
  void Add(const TPair& p) {
    Add(p.Pivot);
    Add(p.Partner);
  }
  void Add(const TBoard& b) {
    for (const auto& column : b.cells)
      for (const TCell& c : column) {
        Add(c.Kind, 1);
        Add32(c.Color);
        Add32(c.Frame);
        Add(static_cast<std::uint64_t>(c.Visited) | (c.Marked << 1) | (c.Falling << 2), 1);
      }
  }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 0xcbf29ce484222325ULL;
};

std::uint64_t QueueHash(const GameState& s, int p) {
  Hasher h;
  for (const TPair& pair : s.PieceQueue[p]) h.Add(pair);
  return h.value();
}

}  // namespace

std::uint64_t HashState(const GameState& s) {
  Hasher h;
  h.Add32(s.GameMode);
  h.Add32(s.Difficulty);
  h.Add32(s.StartLevel);
  h.Add32(s.TickCounter);
  for (int p = 0; p < PlayerCount; ++p) {
    h.Add(s.Board[p]);
    h.Add(s.CurrentPair[p]);
    h.Add(s.NextPair[p]);
    h.Add(QueueHash(s, p), 8);
    h.Add32(s.QueuePos[p]);
    h.Add32(s.FallSpeed[p]);
    h.Add(s.GameOver[p], 1);
    h.Add(s.JustLanded[p], 1);
    h.Add32(s.Level[p]);
    h.Add32(s.Score[p]);
    for (int q : s.Quota[p]) h.Add32(q);
    h.Add32(s.ClearedCount[p]);
    h.Add32(s.PendingGarbage[p]);
    h.Add(s.GarbageFalling[p], 1);
    h.Add32(s.GarbageCol[p]);
    h.Add32(s.GarbageRow[p]);
    h.Add32(s.GarbageColor[p]);
    h.Add(s.DiamondFired[p], 1);
  }
  h.Add32(s.OpponentMove.Rotation);
  h.Add32(s.OpponentMove.Column);
  h.Add32(s.OpponentSteps.RotationsDone);
  h.Add32(s.OpponentSteps.CurrentColumn);
  h.Add(s.OpponentSteps.RotateDone | (s.OpponentSteps.MoveDone << 1) | (s.OpponentSteps.DropDone << 2), 1);
  h.Add(s.QueueExtensionSeed, 8);
  h.Add32(s.QueueDifficulty);
  return h.value();
}

std::string DescribeState(const GameState& s) {
  std::ostringstream out;
  auto gem = [](const TFallingGem& g) {
    std::ostringstream o;
    o << "col " << g.Col << " y " << g.Y << " kind " << int(g.Kind) << " color " << g.Color << " frame "
      << g.Frame << (g.Landed ? " landed" : "");
    return o.str();
  };
  out << "mode " << s.GameMode << " difficulty " << s.Difficulty << " start level " << s.StartLevel
      << " tick counter " << s.TickCounter << "\n";
  for (int p = 0; p < PlayerCount; ++p) {
    out << "well " << p << ":\n" << WellText(s.Board[p]) << "\n";
    out << "  current pivot " << gem(s.CurrentPair[p].Pivot) << "\n";
    out << "  current partner " << gem(s.CurrentPair[p].Partner) << "\n";
    out << "  next pivot " << gem(s.NextPair[p].Pivot) << "\n";
    out << "  next partner " << gem(s.NextPair[p].Partner) << "\n";
    out << "  queue hash " << QueueHash(s, p) << " position " << s.QueuePos[p] << "\n";
    out << "  fall speed " << s.FallSpeed[p] << " game over " << s.GameOver[p] << " just landed "
        << s.JustLanded[p] << "\n";
    out << "  level " << s.Level[p] << " score " << s.Score[p] << " quota";
    for (int q : s.Quota[p]) out << " " << q;
    out << "\n  cleared " << s.ClearedCount[p] << " pending garbage " << s.PendingGarbage[p]
        << " garbage falling " << s.GarbageFalling[p] << " at " << s.GarbageCol[p] << ","
        << s.GarbageRow[p] << " color " << s.GarbageColor[p] << " diamond fired " << s.DiamondFired[p]
        << "\n";
  }
  out << "queue extension seed " << s.QueueExtensionSeed << " queue difficulty " << s.QueueDifficulty
      << "\n";
  return out.str();
}

}  // namespace glintrow::net
