/*
 * Turns the game's observer callbacks into JSON objects, one per line, on the stream given to the
 * writer. Most callbacks call Begin, which writes the tick and event name and leaves the object
 * open, then add their own fields and the closing brace and newline. Static helpers build the
 * nested text for wells, pairs and gems. The writer keeps only references to the game and the
 * stream, so both must outlive it.
 */
#include "trace.h"

#include "engine/text.h"

namespace glintrow::sim {

namespace {

// Spelled out because a stream prints a bool as 1 or 0 by default, which JSON would read as a
// number.
const char* Bool(bool value) { return value ? "true" : "false"; }

// Joins items into a JSON array. The callback must return finished JSON for one item, quotes
// included. Values 3 and 5 through Int give [3,5], and an empty list gives [].
template <typename T, typename F>
std::string List(const T& items, F&& each) {
  std::string text = "[";
  bool first = true;
  for (const auto& item : items) {
    if (!first) text += ',';
    first = false;
    text += each(item);
  }
  return text + "]";
}

// Needed because appending a bare int to a std::string with += would add it as a single character,
// not as digits.
std::string Int(int value) { return std::to_string(value); }

}  // namespace

// Row text is quoted but not escaped, so a row must hold no quote or backslash.
std::string TraceWriter::WellJson(const TBoard& board) {
  return List(WellRows(board), [](const std::string& row) { return "\"" + row + "\""; });
}

std::string TraceWriter::GemJson(const TFallingGem& gem) {
  return std::string("{\"col\":") + Int(gem.Col) + ",\"y\":" + Int(gem.Y) + ",\"kind\":\"" +
         KindLetter(gem.Kind) + "\",\"color\":" + Int(gem.Color) + ",\"frame\":" + Int(gem.Frame) +
         ",\"landed\":" + Bool(gem.Landed) + "}";
}

std::string TraceWriter::PairJson(const TPair& pair) {
  return "{\"pivot\":" + GemJson(pair.Pivot) + ",\"partner\":" + GemJson(pair.Partner) + "}";
}

// The caller must finish the object, with a leading comma before its first field.
void TraceWriter::Begin(const char* event) {
  out_ << "{\"tick\":" << game_.State().TickCounter << ",\"event\":\"" << event << "\"";
}

void TraceWriter::OnSpawn(int p) {
  const GameState& s = game_.State();
  Begin("spawn");
  out_ << ",\"p\":" << p << ",\"pair\":" << PairJson(s.CurrentPair[p])
       << ",\"next\":" << PairJson(s.NextPair[p]) << ",\"queuePos\":" << s.QueuePos[p] << "}\n";
}

void TraceWriter::WritePlan(int p, const TBoard& well, const TPair& pair, const OpponentPlan& plan) {
  Begin("plan");
  out_ << ",\"p\":" << p << ",\"well\":" << WellJson(well) << ",\"pair\":" << PairJson(pair)
       << ",\"rotation\":" << plan.Move.Rotation << ",\"column\":" << plan.Move.Column
       << ",\"scores\":" << List(plan.Scores, [](int score) { return Int(score); }) << "}\n";
}

void TraceWriter::OnPlan(const OpponentPlan& plan) {
  const GameState& s = game_.State();
  WritePlan(1, s.Board[1], s.CurrentPair[1], plan);
}

void TraceWriter::OnStandInPlan(const TBoard& well, const TPair& pair, const OpponentPlan& plan) {
  WritePlan(0, well, pair, plan);
}

void TraceWriter::OnAction(int p, PairAction action) {
  // Written as the key of the first layout's key table (arrows for the left well,
  // W, A, D, S for the right), the codes the trace has always carried.
  static constexpr int codes[PlayerCount][PairActionCount] = {{38, 37, 39, 40}, {87, 65, 68, 83}};
  // The action's numeric value picks the column, so reordering PairAction would change the codes.
  // Player 1 with action value 2 writes 68.
  Begin("key");
  out_ << ",\"p\":" << p << ",\"code\":" << codes[p][static_cast<int>(action)] << "}\n";
}

void TraceWriter::OnLock(int p, int col, int row, int /*fromRow*/, int kind, int color) {
  Begin("lock");
  out_ << ",\"p\":" << p << ",\"col\":" << col << ",\"row\":" << row << ",\"kind\":\""
       << KindLetter(kind) << "\",\"color\":" << color << "}\n";
}

const char* TraceWriter::MendName(Mend mend) {
  switch (mend) {
    case Mend::LockWaited: return "lockWaited";
    case Mend::LockOwnRow: return "lockOwnRow";
    case Mend::LockRested: return "lockRested";
    case Mend::TurnAtFloor: return "turnAtFloor";
    case Mend::GarbagePutBack: return "garbagePutBack";
    case Mend::GarbageFloorKept: return "garbageFloorKept";
    case Mend::GarbageTopTaken: return "garbageTopTaken";
    case Mend::StuckWellEnded: return "stuckWellEnded";
    case Mend::EmptyFiring: return "emptyFiring";
  }
  // Reached only by a value with no case above; a new Mend needs its own name there.
  return "?";
}

void TraceWriter::OnMend(int p, Mend mend) {
  Begin("mend");
  out_ << ",\"p\":" << p << ",\"what\":\"" << MendName(mend) << "\"}\n";
}

void TraceWriter::OnResolvePass(int p, const TBoard& before, bool diamondFired, int credited,
                                int scored, const TBoard& after) {
  // Collects marked cells as [col,row] pairs, scanning by row and then column. Marks at columns 2
  // and 3 of row 0 give [[2,0],[3,0]]; no marks give [].
  std::string marked = "[";
  for (int row = 0; row < BoardRows; ++row)
    for (int col = 0; col < BoardCols; ++col)
      if (before(col, row).Marked) {
        // A length above 1 means a cell already follows the opening bracket.
        if (marked.size() > 1) marked += ',';
        marked += "[" + Int(col) + "," + Int(row) + "]";
      }
  marked += "]";
  Begin("resolvePass");
  out_ << ",\"p\":" << p << ",\"before\":" << WellJson(before) << ",\"marked\":" << marked
       << ",\"diamondFired\":" << Bool(diamondFired) << ",\"credited\":" << credited
       << ",\"scored\":" << scored << ",\"after\":" << WellJson(after) << "}\n";
}

void TraceWriter::OnGarbage(int p, GarbageAction action, int col, int row, int color) {
  // Any action other than Start or Drop is written as "land".
  const char* name = action == GarbageAction::Start ? "start"
                     : action == GarbageAction::Drop ? "drop"
                                                     : "land";
  Begin("garbage");
  out_ << ",\"p\":" << p << ",\"action\":\"" << name << "\",\"col\":" << col << ",\"row\":" << row
       << ",\"color\":" << color << "}\n";
}

void TraceWriter::OnLevel(int p, int level) {
  Begin("level");
  out_ << ",\"p\":" << p << ",\"level\":" << level << "}\n";
}

// Writes its own opening instead of calling Begin, which would stamp the counter as it stands: at
// 101, this line must say 100.
void TraceWriter::OnTickEnd() {
  const GameState& s = game_.State();
  // The event belongs to the tick that just ended.
  out_ << "{\"tick\":" << s.TickCounter - 1 << ",\"event\":\"tickEnd\"";
  // In each array, index 0 is the left well and index 1 the right; quotas holds one inner list per
  // player.
  out_ << ",\"wells\":[" << WellJson(s.Board[0]) << "," << WellJson(s.Board[1]) << "]"
       << ",\"pairs\":[" << PairJson(s.CurrentPair[0]) << "," << PairJson(s.CurrentPair[1]) << "]"
       << ",\"scores\":[" << s.Score[0] << "," << s.Score[1] << "]"
       << ",\"levels\":[" << s.Level[0] << "," << s.Level[1] << "]"
       << ",\"pendingGarbage\":[" << s.PendingGarbage[0] << "," << s.PendingGarbage[1] << "]"
       << ",\"quotas\":[" << List(s.Quota[0], [](int q) { return Int(q); }) << ","
       << List(s.Quota[1], [](int q) { return Int(q); }) << "]}\n";
}

void TraceWriter::OnGameOver(int p, Outcome outcome) {
  // The last name is the fallback, so a new Outcome would be written as "twoPlayerEnd" until it
  // gets its own branch.
  const char* name = outcome == Outcome::ComputerReset ? "computerReset"
                     : outcome == Outcome::TopTen      ? "topTen"
                     : outcome == Outcome::GameOver    ? "gameOver"
                                                       : "twoPlayerEnd";
  Begin("gameOver");
  out_ << ",\"p\":" << p << ",\"outcome\":\"" << name << "\"}\n";
}

}  // namespace glintrow::sim
