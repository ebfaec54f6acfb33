// The piece queue: its draw, its mix and how pairs are dealt to both players.
#include <gtest/gtest.h>

#include <map>

#include "engine/match.h"
#include "support/fake_host.h"

namespace glintrow {
namespace {

// Only the edge between plain gem and wheel moves with the difficulty: r below it gives a plain
// gem, and from there up to 69 a wheel. The bands from 70 up stay fixed. So at 50, r = 49 is
// plain, 50 and 69 are wheels and 70 is a drip, while at 10 the wheels already start at r = 10.
TEST(Queue, PartnerKindRangesAtEachDifficulty) {
  struct Case {
    int r;
    int difficulty;
    int kind;
  };
  const std::vector<Case> cases = {
      {0, 10, gkBlock},    {9, 10, gkBlock},     {10, 10, gkWheel},   {29, 30, gkBlock},
      {30, 30, gkWheel},   {49, 50, gkBlock},    {50, 50, gkWheel},   {69, 50, gkWheel},
      {70, 50, gkDrip},    {83, 10, gkDrip},     {84, 30, gkIceVert}, {85, 30, gkIceVert},
      {86, 50, gkIceHorz}, {87, 50, gkIceHorz},  {88, 10, gkIceAll},  {89, 10, gkIceAll},
      {90, 50, gkDiamond}, {99, 10, gkDiamond},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PartnerKindFor(c.r, c.difficulty), c.kind) << c.r << " at " << c.difficulty;
}

TEST(Queue, MixFollowsTheDifficulty) {
  // Shares in percent of wheel and plain partners over many draws.
  for (auto [difficulty, plain, wheel] : {std::tuple{10, 10, 60}, {30, 30, 40}, {50, 50, 20}}) {
    // A fixed seed makes every run draw the same sequence, so the tolerances below cannot fail now
    // and then by chance.
    Random rng(difficulty);
    std::map<int, int> counts;
    const int n = 200000;
    for (int i = 0; i < n; ++i) {
      const TPair pair = DrawQueueEntry(rng, difficulty);
      ASSERT_EQ(pair.Pivot.Kind, gkBlock);
      ASSERT_GE(pair.Pivot.Color, 0);
      ASSERT_LT(pair.Pivot.Color, 6);
      ++counts[pair.Partner.Kind];
    }
    EXPECT_NEAR(100.0 * counts[gkBlock] / n, plain, 0.5) << difficulty;
    // Plain and wheel share 70 percent between them: at difficulty 30, 30 are plain and 70 - 30 =
    // 40 are wheels.
    EXPECT_NEAR(100.0 * counts[gkWheel] / n, wheel, 0.5) << difficulty;
    EXPECT_NEAR(100.0 * counts[gkDiamond] / n, 10, 0.5) << difficulty;
    EXPECT_NEAR(100.0 * counts[gkDrip] / n, 14, 0.5) << difficulty;
  }
}

TEST(Queue, BothPlayersGetTheSameSequenceWhateverTheirPace) {
  testing::FakeHost host;
  Game& game = host.game;
  Rules& rules = host.rules;
  GameState& s = game.State();
  rules.GenerateQueue();
  EXPECT_EQ(s.QueuePos[0], 0);
  // Each player has a separate copy of the queue with its own position, so the copies must start
  // out equal.
  EXPECT_EQ(s.PieceQueue[0], s.PieceQueue[1]);
  // Player 0 races far past the end of the queue; player 1 follows later.
  std::vector<TPair> dealt0;
  // All of player 0's deals come before player 1's first, so a pair past the end drawn from a
  // generator that both players advance would differ between them.
  for (int i = 0; i < 1500; ++i) {
    rules.DealNext(0);
    dealt0.push_back(s.NextPair[0]);
  }
  EXPECT_EQ(s.QueuePos[0], 1500);
  for (int i = 0; i < 1500; ++i) {
    rules.DealNext(1);
    // DealNext advances QueuePos before it reads, so deal i = 0 yields entry 1.
    ASSERT_EQ(s.NextPair[1], dealt0[i]) << "entry " << i + 1;
  }
  // Pairs past the end still follow the rule: a plain pivot, both at spawn.
  for (const TPair& pair : dealt0) {
    ASSERT_EQ(pair.Pivot.Kind, gkBlock);
    ASSERT_EQ(pair.Pivot.Col, SpawnCol);
    // Y is in pixels and grows downwards, so the pivot starts one cell below its partner.
    ASSERT_EQ(pair.Pivot.Y, CellSize);
    ASSERT_EQ(pair.Partner.Y, 0);
    ASSERT_NE(pair.Partner.Kind, gkEmpty);
  }
  // And they are not all the same pair.
  EXPECT_NE(dealt0[1100], dealt0[1101]);
}

TEST(Queue, PromoteKeepsThePreviewFrameAndDealMovesOn) {
  testing::FakeHost host;
  Game& game = host.game;
  Rules& rules = host.rules;
  GameState& s = game.State();
  rules.GenerateQueue();
  rules.DealNext(0);
  // A frame that a newly dealt partner does not have, so the checks can tell a carried-over frame
  // from a reset one.
  s.NextPair[0].Partner.Frame = 2;
  rules.PromoteNext(0);
  EXPECT_EQ(s.CurrentPair[0].Partner.Frame, 2);
  rules.DealNext(0);
  // Two deals make position 2: PromoteNext does not advance the queue, so a DealNext has to follow
  // it to refill the preview.
  EXPECT_EQ(s.QueuePos[0], 2);
  EXPECT_EQ(s.NextPair[0].Pivot.Color, s.PieceQueue[0][2].Pivot.Color);
  EXPECT_EQ(s.NextPair[0].Partner.Kind, s.PieceQueue[0][2].Partner.Kind);
  EXPECT_EQ(s.NextPair[0].Partner.Frame, 0);
}

TEST(Queue, ClearBoardsEmptiesCellsAndTheirMarksButKeepsTheirColourAndFrame) {
  testing::FakeHost host;
  GameState& s = host.game.State();
  // Every field is set, so the checks show which ones ClearBoards resets and which it leaves.
  s.Board[1](3, 5) = {.Kind = gkWheel, .Color = gcPink, .Frame = 2, .Visited = true, .Marked = true, .Falling = true};
  host.rules.ClearBoards();
  const TCell& cell = s.Board[1](3, 5);
  EXPECT_EQ(cell.Kind, gkEmpty);
  EXPECT_FALSE(cell.Falling);
  EXPECT_EQ(cell.Color, gcPink);
  EXPECT_EQ(cell.Frame, 2);
  EXPECT_FALSE(cell.Marked) << "a stale mark would clear a gem in the next game";
  EXPECT_FALSE(cell.Visited);
}

TEST(Queue, MarksLeftByAGameOverTestDoNotCarryIntoTheNextGame) {
  testing::FakeHost host;
  Game& game = host.game;
  Rules& rules = host.rules;
  GameState& s = game.State();
  // The game-over test finds a clear due and leaves its marks; then Stop.
  for (int row = 1; row < BoardRows; ++row) s.Board[0](SpawnCol, row) = {.Kind = gkBlock, .Color = gcRed};
  s.Board[0](SpawnCol + 1, 17) = {.Kind = gkWheel, .Color = gcRed};
  rules.CheckGameOver(0);
  // Without marks left behind here, the rest of the test would pass without proving anything.
  ASSERT_GT(CountMarked(s.Board[0]), 10);
  game.Stop1Click();
  // The next game's first clear: one wheel and the gem beside it.
  s.Board[0](0, 17) = {.Kind = gkBlock, .Color = gcBlue};
  s.Board[0](1, 17) = {.Kind = gkWheel, .Color = gcBlue};
  s.Board[0](SpawnCol, 17) = {.Kind = gkBlock, .Color = gcGreen};
  s.Difficulty = 50;
  // Crediting one blue gem leaves all six quotas above zero, so the level cannot count as done.
  s.Quota[0].fill(10);
  rules.ResolveMatches(0);
  // Two cells at 55 points each make 110. Scoring counts marked cells even when they are empty, so
  // each stale mark still set by then would add another 55.
  EXPECT_EQ(s.Score[0], 2 * (BaseGemScore + 5 * DifficultyGemScore));
  EXPECT_EQ(CellText(s.Board[0](SpawnCol, 17)), "b0") << testing::Show(s.Board[0]);
}

TEST(Queue, AFreshStateIsATwoPlayerGameAtHardFallingOnePixelATick) {
  // Built without a host or a game, so these are the state's own initial values.
  GameState s;
  EXPECT_EQ(s.GameMode, gmTwoPlayer);
  EXPECT_EQ(s.Difficulty, 50);
  EXPECT_EQ(s.FallSpeed[0], 1);
  EXPECT_EQ(s.FallSpeed[1], 1);
  EXPECT_EQ(s.TickCounter, 0);
}

}  // namespace
}  // namespace glintrow
