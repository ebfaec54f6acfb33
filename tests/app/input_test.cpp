// The game's own key repeat on a clock of the test's, the keys found by place or by
// name, and gamepads routed to the wells, all without a window, a keyboard or a pad.
#include <gtest/gtest.h>

#include <vector>

#include "app/game_input.h"
#include "app/gamepads.h"
#include "app/key_bindings.h"
#include "app/key_repeat.h"
#include "engine/game.h"
#include "support/app_support.h"

namespace glintrow {
namespace {

// A source is a device and a control on it. The repeater tells held keys apart by source, so two
// sources stay separate whatever game keys they give.
constexpr InputSource kRight{kKeyboard, 1};
constexpr InputSource kD{kKeyboard, 5};

// The game's keys of the default bindings, by the key that gives each.
constexpr GameKey LeftKey = GameKey::Act(0, PairAction::Left);
constexpr GameKey RightKey = GameKey::Act(0, PairAction::Right);
constexpr GameKey UpKey = GameKey::Act(0, PairAction::Rotate);
constexpr GameKey DownKey = GameKey::Act(0, PairAction::Drop);
constexpr GameKey AKey = GameKey::Act(1, PairAction::Left);
constexpr GameKey DKey = GameKey::Act(1, PairAction::Right);
constexpr GameKey WKey = GameKey::Act(1, PairAction::Rotate);
constexpr GameKey SKey = GameKey::Act(1, PairAction::Drop);
constexpr GameKey EscKey = GameKey::Pause();

// ---- The repeater alone ------------------------------------------------------------

TEST(KeyRepeaterTest, APressActsAtOnceThenRepeatsAfterTheDelayAtTheRate) {
  KeyRepeater r({170, 50});
  EXPECT_EQ(r.Press(kRight, RightKey, true, 1000), RightKey);
  EXPECT_EQ(r.NextDueIn(1000), 170u);
  EXPECT_TRUE(r.Due(1169).empty()) << "not before the delay";
  EXPECT_EQ(r.Due(1170), std::vector<GameKey>{RightKey});
  EXPECT_TRUE(r.Due(1219).empty());
  EXPECT_EQ(r.Due(1220), std::vector<GameKey>{RightKey});
  EXPECT_EQ(r.Due(1270), std::vector<GameKey>{RightKey});
  // The last repeat came at 1270, so the next is due at 1320, 40 after 1280.
  EXPECT_EQ(r.NextDueIn(1280), 40u);
  r.Release(kRight);
  EXPECT_TRUE(r.Due(5000).empty());
  // With nothing held there is no next repeat, which is an empty optional and not a wait of 0.
  EXPECT_FALSE(r.NextDueIn(5000));
}

TEST(KeyRepeaterTest, TwoPlayersHoldingKeysBothRepeatAndAReleaseStopsOnlyItsOwnKey) {
  KeyRepeater r({170, 50});
  r.Press(kRight, RightKey, true, 0);
  r.Press(kD, DKey, true, 20);  // the other player presses while Right is held
  EXPECT_EQ(r.Due(170), std::vector<GameKey>{RightKey});
  EXPECT_EQ(r.Due(190), std::vector<GameKey>{DKey});
  // Right was due at 220 and D at 240. Right comes 20 late here, and its next repeat counts from
  // this call, at 290, not from 220.
  EXPECT_EQ(r.Due(240), (std::vector<GameKey>{RightKey, DKey}));
  r.Release(kD);
  EXPECT_EQ(r.Due(290), std::vector<GameKey>{RightKey}) << "Right goes on";
  EXPECT_EQ(r.Due(340), std::vector<GameKey>{RightKey});
  r.Release(kRight);
  EXPECT_TRUE(r.Due(1000).empty());
}

TEST(KeyRepeaterTest, AHeldSourcePressedAgainGivesNothing) {
  KeyRepeater r;
  EXPECT_TRUE(r.Press(kRight, RightKey, true, 0));
  EXPECT_FALSE(r.Press(kRight, RightKey, true, 30)) << "the window system's repeat";
  // The default delay is 170, of which 140 remain at 30. Had the second press restarted the
  // schedule, 170 would remain.
  EXPECT_EQ(r.NextDueIn(30), 140u) << "and the schedule stays";
}

TEST(KeyRepeaterTest, ALateCallMakesUpForNothing) {
  KeyRepeater r({170, 50});
  r.Press(kRight, RightKey, true, 0);
  EXPECT_EQ(r.Due(1000), std::vector<GameKey>{RightKey}) << "one repeat, not seventeen";
  // The repeats missed were those of 170, 220 and so on to 970. The old grid would put the next at
  // 1020, only 20 away; it is counted from the late call instead, so no two repeats come close
  // together.
  EXPECT_EQ(r.NextDueIn(1000), 50u);
}

TEST(KeyRepeaterTest, NonRepeatingSourcesAndDevicesAndTheClockWrap) {
  KeyRepeater r({170, 50});
  // This is 16 short of the wrap, so t + 170 comes out as 154, less than the press time. Elapsed
  // time taken as an unsigned difference stays right: 154 - 0xFFFFFFF0 is 170.
  const std::uint32_t t = 0xFFFFFFF0u;
  r.Press({7, 4}, EscKey, false, t);
  r.Press({7, 0}, LeftKey, true, t);
  r.Press(kRight, RightKey, true, t);
  EXPECT_EQ(r.Due(t + 170), (std::vector<GameKey>{LeftKey, RightKey})) << "across the wrap";
  // Lets go of all that device 7 holds, the non-repeating Esc source included, while the
  // keyboard's Right keeps its schedule.
  r.ReleaseDevice(7);
  EXPECT_FALSE(r.Held({7, 4}));
  EXPECT_EQ(r.Due(t + 220), std::vector<GameKey>{RightKey});
}

// ---- Keys through GameInput ----------------------------------------------------------

class GameInputTest : public ::testing::Test {
 protected:
  GameInputTest() {
    testing::App();
    input = std::make_unique<GameInput>([this](GameKey key) { fired.push_back(key); },
                                        [this] { return now; }, [this] { return twoPlayer; });
    input->Repeater().SetTiming({170, 50});
    // With positions off, keys are found by name, so the tests can pass 0 as the scan code.
    input->SetUseKeyPositions(false);
  }

  // Steps the clock one millisecond at a time and returns only what fired during the run, earlier
  // presses being cleared. The time t itself is not run: a repeat due exactly then falls to the
  // next call.
  std::vector<GameKey> RunUntil(std::uint32_t t) {
    fired.clear();
    for (; now < t; ++now) input->RunDueRepeats();
    return fired;
  }

  std::uint32_t now = 5000;
  bool twoPlayer = true;
  std::vector<GameKey> fired;
  // Declared last so that it is destroyed first: its callbacks reach the members above through
  // this.
  std::unique_ptr<GameInput> input;
};

TEST_F(GameInputTest, HeldRightAndDBothMoveAndTheWindowSystemsRepeatsAreDropped) {
  EXPECT_TRUE(input->KeyPress(Qt::Key_Right, 0, false));
  now += 10;
  EXPECT_TRUE(input->KeyPress(Qt::Key_D, 0, false));
  EXPECT_EQ(fired, (std::vector<GameKey>{RightKey, DKey}));
  // The X server now repeats only D, and its repeats are not ours.
  EXPECT_TRUE(input->KeyPress(Qt::Key_D, 0, true));
  // If this release counted as a real one, D would no longer be held and its count below would be
  // 0. The true result means that the key is the game's, even when the event gives no move.
  EXPECT_TRUE(input->KeyRelease(Qt::Key_D, 0, true));
  const auto repeats = RunUntil(5000 + 400);
  EXPECT_EQ(std::count(repeats.begin(), repeats.end(), RightKey), 5);  // 170, 220, ... 370
  EXPECT_EQ(std::count(repeats.begin(), repeats.end(), DKey), 5);      // 180, ... 380
  input->KeyRelease(Qt::Key_D, 0, false);
  const auto after = RunUntil(now + 200);
  EXPECT_EQ(std::count(after.begin(), after.end(), DKey), 0);
  // The run covers 5400 to 5599, which holds Right's repeats at 5420, 5470, 5520 and 5570.
  EXPECT_EQ(std::count(after.begin(), after.end(), RightKey), 4);
}

TEST_F(GameInputTest, EscFlipsPauseOncePerPressAndOtherKeysAreNotTheGames) {
  EXPECT_TRUE(input->KeyPress(Qt::Key_Escape, 0, false));
  EXPECT_TRUE(input->KeyPress(Qt::Key_Escape, 0, true));
  EXPECT_FALSE(input->KeyPress(Qt::Key_Q, 0, false));
  EXPECT_EQ(fired, std::vector<GameKey>{EscKey});
  EXPECT_TRUE(RunUntil(now + 1000).empty());
}

TEST_F(GameInputTest, LosingTheKeyboardStopsTheKeysButNotThePads) {
  input->KeyPress(Qt::Key_Left, 0, false);
  // The first pad attached takes place 0, the left well, so its right gives RightKey. The 3 only
  // identifies the pad.
  input->Pads().Attach(3);
  input->Pads().Control(3, PadControl::DpadRight, true, true, now);
  input->ReleaseKeyboard();
  const auto repeats = RunUntil(now + 300);
  EXPECT_EQ(std::count(repeats.begin(), repeats.end(), LeftKey), 0);
  EXPECT_GT(std::count(repeats.begin(), repeats.end(), RightKey), 0);
}

TEST_F(GameInputTest, KeysAreFoundByTheirPlaceWhereThereAreScanCodesAndByNameElsewhere) {
  // An AZERTY keyboard: the key at the place of A says Q, the one at W says Z.
  struct Case {
    bool positions;
    int key;
    std::uint32_t scan;
    std::optional<GameKey> code;  // nothing: not a game key
  };
  // With positions on, the scan code wins over the letter: 38 gives AKey though the key says Q,
  // and 24 gives nothing though it says A. A scan code of 0 falls back to the letter. With
  // positions off, the scan code plays no part.
  const Case cases[] = {
      {true, Qt::Key_Q, 38, AKey},  {true, Qt::Key_Z, 25, WKey},  {true, Qt::Key_A, 24, {}},
      {true, Qt::Key_Left, 113, LeftKey}, {true, Qt::Key_A, 0, AKey},  // no scan code: the letter
      {false, Qt::Key_Q, 38, {}},   {false, Qt::Key_A, 24, AKey}, {false, Qt::Key_S, 0, SKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "positions " << c.positions << ", key " << c.key
                                      << ", scan " << c.scan);
    input->SetUseKeyPositions(c.positions);
    fired.clear();
    EXPECT_EQ(input->KeyPress(c.key, c.scan, false), c.code.has_value());
    // The rows share one GameInput and some lead to the same game key, so each key is let go
    // before the next row; a source still held would give nothing.
    input->KeyRelease(c.key, c.scan, false);
    EXPECT_EQ(fired, c.code ? std::vector<GameKey>{*c.code} : std::vector<GameKey>{});
  }
}

// ---- Pads -----------------------------------------------------------------------------

TEST(PadRouterTest, PlacesGiveTheWellByMode) {
  EXPECT_EQ(PadRouter::PlayerFor(0, true), 0);
  EXPECT_EQ(PadRouter::PlayerFor(1, true), 1);
  EXPECT_EQ(PadRouter::PlayerFor(2, true), std::nullopt) << "a third pad has no well";
  // Single Player has one well in play, so every place leads to it, the third included.
  for (int place : {0, 1, 2}) EXPECT_EQ(PadRouter::PlayerFor(place, false), 0);
}

class PadTest : public ::testing::Test {
 protected:
  std::optional<GameKey> Push(std::int32_t pad, PadControl c, bool twoPlayer = true) {
    return router.Control(pad, c, true, twoPlayer, now);
  }
  void Let(std::int32_t pad, PadControl c) { router.Control(pad, c, false, true, now); }

  KeyRepeater repeater{{170, 50}};
  // Built from the repeater above, so it must be declared after it. What the router presses shows
  // up in the repeater's Due and Held, which the tests read directly.
  PadRouter router{repeater};
  std::uint32_t now = 0;
};

TEST_F(PadTest, ControlsMapToTheKeysOfThePadsWell) {
  router.Attach(10);
  router.Attach(11);
  // Each row gives the key for the left well, then for the right. South and East both rotate, and
  // Start gives the one Pause key from either pad.
  const std::pair<PadControl, std::pair<GameKey, GameKey>> table[] = {
      {PadControl::DpadLeft, {LeftKey, AKey}},    {PadControl::DpadRight, {RightKey, DKey}},
      {PadControl::DpadDown, {DownKey, SKey}},    {PadControl::South, {UpKey, WKey}},
      {PadControl::East, {UpKey, WKey}},          {PadControl::Start, {EscKey, EscKey}},
  };
  for (const auto& [control, codes] : table) {
    SCOPED_TRACE(static_cast<int>(control));
    EXPECT_EQ(Push(10, control), codes.first);
    EXPECT_EQ(Push(11, control), codes.second);
    // Changing the mode does not make a held control a new press. Only after the release below
    // does the same push give a key, now the left well's.
    EXPECT_EQ(Push(11, control, false), std::nullopt) << "held already";
    Let(10, control);
    Let(11, control);
    EXPECT_EQ(Push(11, control, false), codes.first) << "Single Player: the left well";
    Let(11, control);
  }
  // Start flips Pause once; it never repeats.
  Push(10, PadControl::Start);
  EXPECT_TRUE(repeater.Due(10000).empty());
}

TEST_F(PadTest, DpadAndStickAreOneDirectionAndTheStickHasHysteresis) {
  router.Attach(1);
  EXPECT_EQ(router.StickX(1, -10000, true, now), std::nullopt) << "inside the dead zone";
  EXPECT_EQ(router.StickX(1, -20000, true, now), LeftKey);
  // An empty result alone could also mean that Left was let go. The D-pad push on the next line
  // settles it: it gives nothing either, so Left is still held.
  EXPECT_EQ(router.StickX(1, -13000, true, now), std::nullopt) << "still held";
  EXPECT_EQ(Push(1, PadControl::DpadLeft), std::nullopt) << "Left is held by the stick";
  EXPECT_EQ(router.StickX(1, 0, true, now), std::nullopt);
  // Control 0 of the pad's device is Left, shared by stick and D-pad. It is freed only when both
  // have let go, so centring the stick must not stop a D-pad hold.
  EXPECT_TRUE(repeater.Held({PadRouter::DeviceOf(1), 0})) << "the D-pad still holds Left";
  Let(1, PadControl::DpadLeft);
  EXPECT_FALSE(repeater.Held({PadRouter::DeviceOf(1), 0}));
  EXPECT_EQ(router.StickX(1, 32767, true, now), RightKey);
  // One reading can jump from full right to full left with no centre between. The same call has to
  // release Right as well as press Left, or both would repeat.
  EXPECT_EQ(router.StickX(1, -32768, true, now), LeftKey) << "straight across";
  EXPECT_FALSE(repeater.Held({PadRouter::DeviceOf(1), 1}));
  EXPECT_EQ(router.StickY(1, 20000, true, now), DownKey);
  EXPECT_EQ(router.StickY(1, -32768, true, now), std::nullopt) << "up is nothing";
}

TEST_F(PadTest, APadPulledOutStopsItsOwnRepeatsAndTheNextPadTakesItsPlace) {
  router.Attach(20);
  router.Attach(21);
  Push(20, PadControl::DpadRight);
  Push(21, PadControl::DpadRight);
  router.Detach(20);
  EXPECT_EQ(repeater.Due(170), std::vector<GameKey>{DKey}) << "only the right well's pad repeats";
  // Places do not close up when a pad goes. If they did, pad 21 would move to place 0 and its
  // player would suddenly steer the left well.
  EXPECT_EQ(router.PlaceOf(21), 1) << "the second pad keeps its well";
  router.Attach(22);
  EXPECT_EQ(router.PlaceOf(22), 0) << "a new pad takes the free place";
  EXPECT_EQ(Push(22, PadControl::DpadLeft), LeftKey);
  EXPECT_EQ(Push(20, PadControl::DpadLeft), std::nullopt) << "a pad that is gone does nothing";
  // Pads 22 and 21 hold places 0 and 1, so this one gets place 2, which has no well in Two Player.
  router.Attach(23);
  EXPECT_EQ(Push(23, PadControl::DpadLeft), std::nullopt) << "a third pad in Two Player";
}

// ---- Stored bindings -------------------------------------------------------------------

TEST(BindingsTest, DefaultsAreTheKeyMapAndValid) {
  const KeyBindings d = KeyBindings::Defaults();
  EXPECT_TRUE(d.Valid());
  const std::pair<int, GameKey> keys[] = {{Qt::Key_Left, LeftKey}, {Qt::Key_Right, RightKey},
                                      {Qt::Key_Up, UpKey},     {Qt::Key_Down, DownKey},
                                      {Qt::Key_A, AKey},       {Qt::Key_D, DKey},
                                      {Qt::Key_W, WKey},       {Qt::Key_S, SKey}};
  for (auto [key, code] : keys) {
    const auto i = d.Find(key, 0, false);
    // Stops the test here when the key is not found, as the next line reads the optional's value.
    ASSERT_TRUE(i);
    // Find's index runs through all the actions of player 0, then those of player 1: the quotient
    // is the player and the remainder the action. Index kActionCount is thus player 1's first
    // action.
    EXPECT_EQ(ActionKey(*i / kActionCount, static_cast<PlayerAction>(*i % kActionCount)), code);
  }
}

TEST(BindingsTest, StoredTextReadsBackAndNonsenseIsRefused) {
  EXPECT_EQ(ParseBinding(BindingText({Qt::Key_Left, 113})), (KeyBinding{Qt::Key_Left, 113}));
  EXPECT_EQ(ParseBinding("65,0"), (KeyBinding{Qt::Key_A, 0}));
  // Hexadecimal and spaces around the numbers are accepted; 0x41 is 65, the code of Key_A.
  EXPECT_EQ(ParseBinding(" 0x41 , 38 "), (KeyBinding{Qt::Key_A, 38}));
  // A binding is taken whole or not at all. "65" has a good key but no scan code, "65,38,1" has a
  // field too many, and negative numbers or a scan code of 70000 are out of range.
  for (const char* bad : {"", "65", "A,38", "65,x", "-1,38", "65,-3", "65,70000", ",", "65,38,1"})
    EXPECT_FALSE(ParseBinding(bad)) << '"' << bad << '"';
}

}  // namespace
}  // namespace glintrow
