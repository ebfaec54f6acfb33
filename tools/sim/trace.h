// Writes what the rules do as JSON lines, one event per line, for debugging and
// for checking the rules from outside. Attached only when a trace is asked for.
#pragma once

#include <ostream>
#include <string>

#include "engine/game.h"

namespace glintrow::sim {

class TraceWriter : public GameObserver {
 public:
  TraceWriter(const Game& game, std::ostream& out) : game_(game), out_(out) {}

  void OnSpawn(int p) override;
  void OnPlan(const OpponentPlan& plan) override;
  // The stand-in player's search on the left well, in the same form.
  void OnStandInPlan(const TBoard& well, const TPair& pair, const OpponentPlan& plan);
  void OnAction(int p, PairAction action) override;
  void OnLock(int p, int col, int row, int fromRow, int kind, int color) override;
  void OnMend(int p, Mend mend) override;
  void OnResolvePass(int p, const TBoard& before, bool diamondFired, int credited, int scored,
                     const TBoard& after) override;
  void OnGarbage(int p, GarbageAction action, int col, int row, int color) override;
  void OnLevel(int p, int level) override;
  void OnTickEnd() override;
  void OnGameOver(int p, Outcome outcome) override;

  static std::string WellJson(const TBoard& board);
  static const char* MendName(Mend mend);
  static std::string GemJson(const TFallingGem& gem);
  static std::string PairJson(const TPair& pair);

 private:
  void Begin(const char* event);
  void WritePlan(int p, const TBoard& well, const TPair& pair, const OpponentPlan& plan);

  const Game& game_;
  std::ostream& out_;
};

}  // namespace glintrow::sim
