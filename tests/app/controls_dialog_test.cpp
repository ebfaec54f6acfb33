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

#include "app/controls_dialog.h"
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

TEST(StoredBindingsTest, BrokenOrMissingBindingsGiveTheDefaults) {
  App();
  TempGameFolder folder;
  const std::string file = folder.Settings();
  EXPECT_EQ(ReadBindings(file), KeyBindings::Defaults()) << "no file";

  KeyBindings custom = KeyBindings::Defaults();
  custom.At(0, PlayerAction::Left) = {Qt::Key_J, 44};
  WriteBindings(file, custom);
  EXPECT_EQ(ReadBindings(file), custom);
  const std::string good = ReadFile(file);

  const std::pair<const char*, const char*> broken[] = {
      {"Player1Left", "nonsense"},
      {"Player2Drop", ""},
      {"Player1Right", "65,38"},        // player 2's A, twice
      {"Player2Rotate", "16777216,9"},  // Esc
      {"Player1Drop", "0,0"},           // no key at all
      {"Player2Left", "-5,38"},
  };
  for (const auto& [key, value] : broken) {
    SCOPED_TRACE(std::string(key) + "=" + value);
    WriteFile(file, good);
    IniFile(file).WriteString("Controls", key, value);
    EXPECT_EQ(ReadBindings(file), KeyBindings::Defaults());
  }
  WriteFile(file, "[Controls]\nPlayer1Left=74,44\n");
  EXPECT_EQ(ReadBindings(file), KeyBindings::Defaults()) << "half a set";
  WriteFile(file, "[Settings]\nSound=0\n");
  EXPECT_EQ(ReadBindings(file), KeyBindings::Defaults()) << "no section";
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
    window.Controls1->trigger();
    EXPECT_EQ(window.Input().Bindings(), KeyBindings::Defaults());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder.Settings())));

    WhenShown<TfrmControls>(&window, [](TfrmControls* dialog) {
      EXPECT_EQ(dialog->Bindings(), KeyBindings::Defaults()) << "the cancelled change is gone";
      dialog->OfferKey(Index(1, PlayerAction::Left), Qt::Key_Q, 0);
      dialog->btnOK->click();
    });
    window.Controls1->trigger();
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
  again.Controls1->trigger();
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
  window.Options1->popup(window.mapToGlobal(QPoint(50, 50)));
  QCoreApplication::processEvents();
  QTest::keyRelease(window.Options1, Qt::Key_Left);
  EXPECT_FALSE(window.Input().Repeater().Held(left));
  EXPECT_TRUE(window.Input().Repeater().Held(d)) << "only the key let go";
  window.Options1->close();

  // A box takes the keyboard: what is held now gets no release here.
  WhenShown<TfrmControls>(&window, [&](TfrmControls* dialog) {
    EXPECT_FALSE(window.Input().Repeater().Held(d));
    dialog->btnCancel->click();
  });
  window.Controls1->trigger();
  EXPECT_FALSE(window.Input().Repeater().Held(d));
}

}  // namespace
}  // namespace glintrow
