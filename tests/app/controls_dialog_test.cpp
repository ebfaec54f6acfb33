// The Controls dialog: a click and a key press change a key, the other player's
// keys are refused, and the chosen keys are kept in SCORE.DAT across runs; a file
// whose bindings are broken gives the default keys.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/frm_controls.h"
#include "app/frm_how2play.h"
#include "app/main_window.h"
#include "store/inifile.h"
#include "support/app_support.h"
#include "support/game_folder.h"

namespace glintrow {
namespace {

using testing::After;
using testing::App;
using testing::TempGameFolder;
using testing::WhenShown;

int Index(int player, PlayerAction action) { return player * kActionCount + static_cast<int>(action); }

// A key press as X11 reports it, scan code and all.
void PressOn(QWidget* widget, int key, std::uint32_t scan = 0) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, scan, 0, 0);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, scan, 0, 0);
  QApplication::sendEvent(widget, &release);
}

class ControlsDialogTest : public ::testing::Test {
 protected:
  ControlsDialogTest() : tile(96, 96, QImage::Format_RGB32) {
    App();
    tile.fill(Qt::gray);
    dialog = std::make_unique<TfrmControls>(tile, false, nullptr);
  }

  // Offers a key to one binding and returns the text of the warning it brought, if
  // any (the warning is answered with OK).
  QString Offer(int index, int key, std::uint32_t scan = 0) {
    QString warning;
    WhenShown<QMessageBox>(dialog.get(), [&](QMessageBox* box) {
      warning = box->text();
      EXPECT_EQ(box->icon(), QMessageBox::Warning);
      box->button(QMessageBox::Ok)->click();
    });
    dialog->OfferKey(index, key, scan);
    QCoreApplication::processEvents();  // a timer still waiting for a box finds none
    return warning;
  }

  QImage tile;
  std::unique_ptr<TfrmControls> dialog;
};

TEST_F(ControlsDialogTest, AClickAndAKeyPressChangeAKey) {
  dialog->show();
  KeyButton* left = dialog->btnKey[Index(0, PlayerAction::Left)];
  EXPECT_EQ(left->text(), "Left Arrow");
  EXPECT_EQ(dialog->btnKey[Index(1, PlayerAction::Rotate)]->text(), "W");
  QTest::mouseClick(left, Qt::LeftButton);
  EXPECT_EQ(left->text(), "Press a key");
  // Even a key the dialog would take for itself (Enter: OK) is the new key.
  PressOn(left, Qt::Key_Return);
  EXPECT_EQ(dialog->Bindings().At(0, PlayerAction::Left), (KeyBinding{Qt::Key_Return, 0}));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(left->text(), "Return");
  PressOn(left, Qt::Key_J);
  EXPECT_EQ(dialog->Bindings().At(0, PlayerAction::Left).key, Qt::Key_Return)
      << "a key press without a click first changes nothing";

  QTest::mouseClick(left, Qt::LeftButton);
  PressOn(left, Qt::Key_Escape);
  EXPECT_EQ(dialog->Bindings().At(0, PlayerAction::Left).key, Qt::Key_Return) << "Esc gives up";
  EXPECT_EQ(left->text(), "Return");

  dialog->btnDefaults->click();
  EXPECT_EQ(dialog->Bindings(), KeyBindings::Defaults());
  dialog->hide();
}

TEST_F(ControlsDialogTest, TheOtherPlayersKeysAndTheMenusKeysAreRefused) {
  const KeyBindings before = dialog->Bindings();
  struct Case {
    int index;
    int key;
    const char* warning;
  };
  const Case cases[] = {
      {Index(0, PlayerAction::Left), Qt::Key_D, "D is already Player 2's key for Move Right."},
      {Index(1, PlayerAction::Drop), Qt::Key_Up, "Up Arrow is already Player 1's key for Rotate."},
      {Index(0, PlayerAction::Rotate), Qt::Key_F2, "F2 is one of the menu's keys."},
      {Index(1, PlayerAction::Left), Qt::Key_F9, "F9 is one of the menu's keys."},
      {Index(0, PlayerAction::Drop), Qt::Key_F5, "F5 is kept for the game's own commands."},
      {Index(1, PlayerAction::Drop), Qt::Key_F1, "F1 is kept for the game's own commands."},
      {Index(1, PlayerAction::Drop), Qt::Key_CapsLock, "CapsLock cannot be a player's key."},
      {Index(0, PlayerAction::Left), Qt::Key_AltGr, "AltGr cannot be a player's key."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Offer(c.index, c.key), c.warning);
    EXPECT_EQ(dialog->Bindings(), before) << "nothing changed";
  }
  // By place, too: a scan code the other player holds is the same key.
  auto positions = std::make_unique<TfrmControls>(tile, true, nullptr);
  dialog.swap(positions);
  EXPECT_EQ(Offer(Index(0, PlayerAction::Left), Qt::Key_Q, 38),
            "Q is already Player 2's key for Move Left.");
  // A key at F1's place (a layout or a keyboard that names it otherwise).
  EXPECT_EQ(Offer(Index(0, PlayerAction::Left), Qt::Key_J, 67),
            "J is kept for the game's own commands.");
}

TEST_F(ControlsDialogTest, APlayersOwnKeyTradesPlacesAndAFreeKeyIsTaken) {
  EXPECT_EQ(Offer(Index(0, PlayerAction::Left), Qt::Key_Right), "");
  EXPECT_EQ(dialog->Bindings().At(0, PlayerAction::Left).key, Qt::Key_Right);
  EXPECT_EQ(dialog->Bindings().At(0, PlayerAction::Right).key, Qt::Key_Left);
  EXPECT_EQ(Offer(Index(1, PlayerAction::Left), Qt::Key_Q), "");
  EXPECT_EQ(dialog->Bindings().At(1, PlayerAction::Left).key, Qt::Key_Q);
  EXPECT_TRUE(dialog->Bindings().Valid());
  EXPECT_EQ(Offer(Index(0, PlayerAction::Drop), Qt::Key_A), "") << "A is free now";
}

// ---- Stored in SCORE.DAT -----------------------------------------------------------------

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What a file holds for one binding, and whether the game takes it as it is.
struct StoredCase {
  const char* text;
  bool usable;
};

void PrintTo(const StoredCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class StoredBindingTest : public ::testing::TestWithParam<StoredCase> {};

// Player 2's Rotate holds the value; player 1's Left is J. An unusable value gives
// player 2's default Rotate and leaves every other key as stored.
TEST_P(StoredBindingTest, AnUnusableBindingGivesThatPlayersDefault) {
  App();
  TempGameFolder folder;
  const std::string file = folder.Settings();
  KeyBindings custom = KeyBindings::Defaults();
  custom.At(0, PlayerAction::Left) = {Qt::Key_J, 44};
  WriteBindings(file, custom);
  IniFile(file).WriteString("Controls", "Player2Rotate", GetParam().text);

  const KeyBindings read = ReadBindings(file);
  EXPECT_EQ(read.At(0, PlayerAction::Left), (KeyBinding{Qt::Key_J, 44}));
  EXPECT_TRUE(read.Valid());
  const KeyBinding rotate = read.At(1, PlayerAction::Rotate);
  if (GetParam().usable) {
    EXPECT_NE(rotate, KeyBindings::Defaults().At(1, PlayerAction::Rotate));
    const auto parsed = ParseBinding(GetParam().text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(rotate.scanCode, parsed->scanCode);
  } else {
    EXPECT_EQ(rotate, KeyBindings::Defaults().At(1, PlayerAction::Rotate));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, StoredBindingTest,
    ::testing::Values(
        // Not a binding at all.
        StoredCase{"nonsense", false}, StoredCase{"", false}, StoredCase{"-5,38", false},
        StoredCase{"0,0", false},
        // Esc and F1 to F9, by key or by place.
        StoredCase{"16777216,9", false}, StoredCase{"16777264,0", false},
        StoredCase{"16777268,0", false}, StoredCase{"16777272,75", false},
        StoredCase{"74,9", false}, StoredCase{"74,67", false}, StoredCase{"74,75", false},
        // Modifier flags without a key, and the lock and desktop modifiers.
        StoredCase{"33554432,0", false}, StoredCase{"67108864,37", false},
        StoredCase{"100663361,38", false}, StoredCase{"16777251,64", false},
        StoredCase{"16777252,66", false}, StoredCase{"16777253,77", false},
        StoredCase{"16777299,133", false}, StoredCase{"16781571,108", false},
        // Characters no key prints.
        StoredCase{"7,0", false}, StoredCase{"31,0", false}, StoredCase{"127,0", false},
        StoredCase{"150,0", false}, StoredCase{"55296,0", false}, StoredCase{"1114112,0", false},
        // Absurd values.
        StoredCase{"2147483647,0", false}, StoredCase{"33554431,0", false}, StoredCase{"16777215,0", false},
        StoredCase{"16777234,65535", false}, StoredCase{"16777234,3", false},
        StoredCase{"16777234,776", false},
        // Keys a player may well choose.
        StoredCase{"16777248,50", true},   // Shift
        StoredCase{"16777249,37", true},   // Ctrl
        StoredCase{"32,65", true},         // Space
        StoredCase{"201,0", true},         // É
        StoredCase{"1049,0", true},        // a Cyrillic letter
        StoredCase{"16777275,0", true},    // F12
        StoredCase{"33554431,150", true},  // a key Qt cannot name, by its place
        StoredCase{"0,150", true}, StoredCase{"16777234,775", true}));

TEST(StoredBindingsTest, MissingKeysOrKeysGivenTwice) {
  App();
  TempGameFolder folder;
  const std::string file = folder.Settings();
  EXPECT_EQ(ReadBindings(file), KeyBindings::Defaults()) << "no file";
  WriteFile(file, "[Settings]\nSound=0\n");
  EXPECT_EQ(ReadBindings(file), KeyBindings::Defaults()) << "no section";

  WriteFile(file, "[Controls]\nPlayer1Left=74,44\n");
  KeyBindings half = KeyBindings::Defaults();
  half.At(0, PlayerAction::Left) = {Qt::Key_J, 44};
  EXPECT_EQ(ReadBindings(file), half) << "the keys not stored are the defaults";

  WriteBindings(file, half);
  IniFile(file).WriteString("Controls", "Player1Right", "65,38");  // player 2's A
  EXPECT_EQ(ReadBindings(file), KeyBindings::Defaults()) << "a key twice";
  WriteFile(file, "[Controls]\nPlayer1Left=65,38\nPlayer2Left=16777216,9\n");
  EXPECT_EQ(ReadBindings(file), KeyBindings::Defaults())
      << "player 1 took A, and player 2's unusable Left falls back to A";
}

TEST(StoredBindingsTest, WritingTheBindingsLeavesTheRestOfTheFileAlone) {
  App();
  TempGameFolder folder;
  const std::string file = folder.Settings();
  const std::string before = "[Settings]\r\nSound=0\r\nMusic=1\r\n[Player1]\r\nName=Ann\r\n";
  WriteFile(file, before);
  WriteBindings(file, KeyBindings::Defaults());
  const std::string after = ReadFile(file);
  EXPECT_EQ(after.substr(0, before.size()), before);
  EXPECT_NE(after.find("[Controls]"), std::string::npos);
  EXPECT_NE(after.find("Player2Rotate=87,25"), std::string::npos) << after;
  EXPECT_EQ(IniFile(file).ReadInteger("Settings", "Sound", 1), 0);
}

// ---- Two copies of the game on one SCORE.DAT ------------------------------------------------

TEST(SharedBindingsTest, EachCopyStoresOnlyTheKeysItChanged) {
  App();
  TempGameFolder folder;
  const std::string file = folder.Settings();
  const KeyBindings start = ReadBindings(file);  // both copies started before either saved
  KeyBindings first = start;
  first.At(0, PlayerAction::Left) = {Qt::Key_J, 44};
  KeyBindings second = start;
  second.At(1, PlayerAction::Drop) = {Qt::Key_Space, 65};
  SaveChangedBindings(file, start, first);
  SaveChangedBindings(file, start, second);
  KeyBindings both = start;
  both.At(0, PlayerAction::Left) = first.At(0, PlayerAction::Left);
  both.At(1, PlayerAction::Drop) = second.At(1, PlayerAction::Drop);
  EXPECT_EQ(ReadBindings(file), both);

  // The second copy gives player 2 the J the first copy gave player 1: the second
  // player's whole choice is stored, never a set with J twice.
  KeyBindings clash = second;
  clash.At(1, PlayerAction::Left) = {Qt::Key_J, 44};
  SaveChangedBindings(file, second, clash);
  EXPECT_EQ(ReadBindings(file), clash);

  // Nothing changed: the file is not even read.
  WriteFile(file, std::string(IniMaxFileBytes + 1, 'x'));
  EXPECT_NO_THROW(SaveChangedBindings(file, clash, clash));
}

TEST(SharedBindingsTest, CopiesSavingAtOnceLoseNoKey) {
  App();
  TempGameFolder folder;
  const std::string file = folder.Settings();
  // Eight processes each change one key at the same moment.
  std::vector<pid_t> children;
  for (int i = 0; i < kBindingCount; ++i) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      KeyBindings mine = KeyBindings::Defaults();
      mine.keys[i] = {Qt::Key_0 + i, static_cast<std::uint32_t>(10 + i)};
      int status = 0;
      try {
        SaveChangedBindings(file, KeyBindings::Defaults(), mine);
      } catch (...) {
        status = 1;
      }
      ::_exit(status);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const KeyBindings read = ReadBindings(file);
  for (int i = 0; i < kBindingCount; ++i)
    EXPECT_EQ(read.keys[i], (KeyBinding{Qt::Key_0 + i, static_cast<std::uint32_t>(10 + i)})) << i;
}

// Two windows on one SCORE.DAT, as two copies of the game: each keeps the other's keys.
TEST(SharedBindingsTest, TwoWindowsEachKeepTheOthersControls) {
  App().setQuitOnLastWindowClosed(false);
  TempGameFolder folder;
  TfrmMain first;
  TfrmMain second;
  auto change = [](TfrmMain& window, int index, int key, std::uint32_t scan) {
    WhenShown<TfrmControls>(&window, [=](TfrmControls* dialog) {
      dialog->OfferKey(index, key, scan);
      dialog->btnOK->click();
    });
    window.Menu().Controls1->trigger();
  };
  change(first, Index(0, PlayerAction::Left), Qt::Key_J, 0);
  change(second, Index(1, PlayerAction::Drop), Qt::Key_Space, 0);
  TfrmMain third;
  EXPECT_EQ(third.Input().Bindings().At(0, PlayerAction::Left).key, Qt::Key_J);
  EXPECT_EQ(third.Input().Bindings().At(1, PlayerAction::Drop).key, Qt::Key_Space);
  EXPECT_EQ(second.Input().Bindings().At(0, PlayerAction::Left).key, Qt::Key_Left)
      << "a running copy keeps the keys its player knows";
}

// ---- Through the main window ---------------------------------------------------------------

TEST(ControlsCommandTest, OkKeepsTheKeysAcrossARestartAndCancelChangesNothing) {
  App().setQuitOnLastWindowClosed(false);
  TempGameFolder folder;
  {
    TfrmMain window;
    window.show();
    // Cancel: nothing changes, nothing is written.
    WhenShown<TfrmControls>(&window, [](TfrmControls* dialog) {
      dialog->OfferKey(Index(1, PlayerAction::Left), Qt::Key_Q, 0);
      dialog->btnCancel->click();
    });
    window.Menu().Controls1->trigger();
    EXPECT_EQ(window.Input().Bindings(), KeyBindings::Defaults());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder.Settings())));

    WhenShown<TfrmControls>(&window, [](TfrmControls* dialog) {
      EXPECT_EQ(dialog->Bindings(), KeyBindings::Defaults()) << "the cancelled change is gone";
      dialog->OfferKey(Index(1, PlayerAction::Left), Qt::Key_Q, 0);
      dialog->btnOK->click();
    });
    window.Menu().Controls1->trigger();
    EXPECT_EQ(window.Input().Bindings().At(1, PlayerAction::Left).key, Qt::Key_Q)
        << "at once";
    window.close();
  }
  TfrmMain again;
  EXPECT_EQ(again.Input().Bindings().At(1, PlayerAction::Left).key, Qt::Key_Q);
  EXPECT_EQ(again.Input().Bindings().At(1, PlayerAction::Right).key, Qt::Key_D);
  WhenShown<TfrmControls>(&again, [](TfrmControls* dialog) {
    EXPECT_EQ(dialog->btnKey[Index(1, PlayerAction::Left)]->text(), "Q") << "the dialog shows it";
    dialog->btnCancel->click();
  });
  again.Menu().Controls1->trigger();
}

// How To Play names the keys in use, in both modes, after Controls changed them.
TEST(ControlsCommandTest, HowToPlayShowsTheKeysInUse) {
  App().setQuitOnLastWindowClosed(false);
  TempGameFolder folder;
  TfrmMain window;
  window.show();
  auto shown = [&window] {
    std::vector<std::string> names;
    for (const auto& key : window.Dialogs().HowToPlay().keyCaptions) {
      EXPECT_EQ(key.shadow->text(), key.text->text());
      names.push_back(key.text->text().toStdString());
    }
    return names;
  };
  auto openHowToPlay = [&window] {
    WhenShown<TfrmHow2Play>(&window, [](TfrmHow2Play* how) { how->Button1->click(); });
    window.Menu().HowToPlayer1->trigger();
  };
  openHowToPlay();
  EXPECT_EQ(shown(), (std::vector<std::string>{"Left Arrow", "Right Arrow", "Up Arrow",
                                               "Down Arrow", "Left Arrow", "Right Arrow",
                                               "Up Arrow", "Down Arrow", "A", "D", "W", "S"}));

  WhenShown<TfrmControls>(&window, [](TfrmControls* dialog) {
    dialog->OfferKey(Index(0, PlayerAction::Left), Qt::Key_J, 0);
    dialog->OfferKey(Index(1, PlayerAction::Drop), Qt::Key_Space, 0);
    dialog->btnOK->click();
  });
  window.Menu().Controls1->trigger();
  openHowToPlay();
  EXPECT_EQ(shown(), (std::vector<std::string>{"J", "Right Arrow", "Up Arrow", "Down Arrow",
                                               "J", "Right Arrow", "Up Arrow", "Down Arrow",
                                               "A", "D", "W", "Space"}));
}

TEST(HowToPlayTest, ALongKeyNameStaysInItsColumn) {
  App();
  QImage tile(8, 8, QImage::Format_RGB32);
  TfrmHow2Play how(tile, nullptr);
  KeyBindings keys = KeyBindings::Defaults();
  keys.At(0, PlayerAction::Left) = {Qt::Key_MediaTogglePlayPause, 0};
  keys.At(1, PlayerAction::Left) = {Qt::Key_MediaTogglePlayPause + 1, 0};
  how.ShowKeys(keys);
  for (const auto& key : how.keyCaptions) {
    SCOPED_TRACE(key.text->text().toStdString());
    EXPECT_LE(key.text->width(), key.room);
    EXPECT_LE(key.text->geometry().right(), how.width());
  }
}

TEST(HeldKeysTest, AKeyLetGoWhereTheWindowCannotHearItStopsRepeating) {
  App().setQuitOnLastWindowClosed(false);
  TempGameFolder folder;
  TfrmMain window;
  window.show();
  window.activateWindow();
  QApplication::setActiveWindow(&window);
  QCoreApplication::processEvents();
  const InputSource left{kKeyboard, static_cast<std::uint32_t>(Index(0, PlayerAction::Left))};
  const InputSource d{kKeyboard, static_cast<std::uint32_t>(Index(1, PlayerAction::Right))};

  // Let go while a menu is open: the release goes to the menu.
  QTest::keyPress(window.windowHandle(), Qt::Key_Left);
  QTest::keyPress(window.windowHandle(), Qt::Key_D);
  ASSERT_TRUE(window.Input().Repeater().Held(left));
  window.Menu().Options1->popup(window.mapToGlobal(QPoint(50, 50)));
  QCoreApplication::processEvents();
  QTest::keyRelease(window.Menu().Options1, Qt::Key_Left);
  EXPECT_FALSE(window.Input().Repeater().Held(left));
  EXPECT_TRUE(window.Input().Repeater().Held(d)) << "only the key let go";
  window.Menu().Options1->close();

  // A box takes the keyboard: what is held now gets no release here.
  WhenShown<TfrmControls>(&window, [&](TfrmControls* dialog) {
    EXPECT_FALSE(window.Input().Repeater().Held(d));
    dialog->btnCancel->click();
  });
  window.Menu().Controls1->trigger();
  EXPECT_FALSE(window.Input().Repeater().Held(d));
}

}  // namespace
}  // namespace glintrow
