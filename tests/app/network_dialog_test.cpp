// The Network Game command and its dialog: where the command sits, what the dialog
// hands over, and the typing it refuses.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

#include "app/main_window.h"
#include "app/frm_network_game.h"
#include "app/network_game.h"
#include "app/frm_win.h"
#include "support/app_support.h"
#include "support/game_folder.h"

namespace glintrow {
namespace {

using testing::App;
using testing::WhenShown;

// Drives the Network Game dialog and its field check without opening a connection. One table test
// calls the check directly; the other tests show a main window and work the dialog it owns,
// setting fields and clicking buttons as a player would. Because a modal dialog blocks its caller
// until it closes, each test that opens one registers a callback first, which fills in the dialog
// and closes it. The results are then read from the dialog's exit code, its stored choice or the
// window's state.
struct FieldsCase {
  bool host;
  const char* name;
  const char* address;
  const char* port;
  const QString* problem;  // nullptr: accepted
};

const QString* const kNone = nullptr;

TEST(NetworkFieldsTest, RefusesWhatCannotBePlayed) {
  // Each refused row breaks just one field, so the table fixes no order among the checks. Ports
  // are tried on both sides of the range: 1 and 65535 pass, 0 and 65536 do not. An empty address
  // is refused only when joining.
  const FieldsCase cases[] = {
      {true, "Alice", "", "24610", kNone},
      {true, "Alice", "", "1", kNone},
      {true, "Alice", "", "65535", kNone},
      {true, "Alice", "", " 24610 ", kNone},
      {false, "Bob", "127.0.0.1", "24610", kNone},
      {false, "Bob", "localhost", "24610", kNone},
      {true, "", "", "24610", &kInvalidNameMessage},
      {true, "   ", "", "24610", &kInvalidNameMessage},
      {false, "Bob", "", "24610", &kNoHostMessage},
      {false, "Bob", "  ", "24610", &kNoHostMessage},
      {true, "Alice", "", "", &kBadPortMessage},
      {true, "Alice", "", "0", &kBadPortMessage},
      {true, "Alice", "", "65536", &kBadPortMessage},
      {true, "Alice", "", "-5", &kBadPortMessage},
      {true, "Alice", "", "80x", &kBadPortMessage},
      {false, "Bob", "127.0.0.1", "99999", &kBadPortMessage},
  };
  for (const FieldsCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.address + " / " + c.port);
    const auto problem = CheckNetworkFields(c.host, c.name, c.address, c.port);
    // A missing problem is compared as an empty string, so it fails the check instead of reading
    // an empty optional. In the other branch the streamed text is evaluated only on failure, when
    // a problem is present.
    if (c.problem)
      EXPECT_EQ(problem.value_or(QString()), *c.problem);
    else
      EXPECT_FALSE(problem.has_value()) << problem->toStdString();
  }
}

class NetworkDialogTest : public ::testing::Test {
 protected:
  // Without the first call, closing the last window could ask the shared application to quit and
  // disturb later tests.
  NetworkDialogTest() {
    App().setQuitOnLastWindowClosed(false);
    window = std::make_unique<TfrmMain>();
    window->show();
    QCoreApplication::processEvents();
  }
  TfrmNetworkGame& Dialog() { return window->Network().Dialog(); }

  std::unique_ptr<TfrmMain> window;
};

TEST_F(NetworkDialogTest, HostAndJoinEachOfferTheirOwnFields) {
  TfrmNetworkGame& d = Dialog();
  EXPECT_TRUE(d.rbHost->isChecked());
  EXPECT_EQ(d.edPort->text(), "24610");
  EXPECT_FALSE(d.edName->text().trimmed().isEmpty());
  EXPECT_EQ(d.cbGameDiff->currentText(), "Easy");
  EXPECT_EQ(d.cbGameLevel->count(), 10);
  // Item positions count from zero, so the tenth item is at 9.
  EXPECT_EQ(d.cbGameLevel->itemText(9), "Level 10");
  EXPECT_TRUE(d.cbGameDiff->isEnabled());
  EXPECT_FALSE(d.edAddress->isEnabled());
  // No events are processed before the next checks, so the fields must switch within this call.
  d.rbJoin->setChecked(true);
  EXPECT_FALSE(d.cbGameDiff->isEnabled());
  EXPECT_FALSE(d.cbGameLevel->isEnabled());
  EXPECT_TRUE(d.edAddress->isEnabled());
}

TEST_F(NetworkDialogTest, StartHandsOverTheChoiceAndTheDialogKeepsIt) {
  struct Case {
    bool host;
    int diff, level;
    const char* address;
    const char* port;
    int difficulty;
  };
  // Both passes use the same dialog, so the second must overwrite everything the first left.
  // Difficulty is expected as a value, not a list position: position 2 gives 50 and position 0
  // gives 10.
  for (const Case c : {Case{true, 2, 4, "", "3000", 50}, Case{false, 0, 0, "  example.test ", "24611", 10}}) {
    QObject scope;
    WhenShown<TfrmNetworkGame>(&scope, [&](TfrmNetworkGame* d) {
      (c.host ? d->rbHost : d->rbJoin)->setChecked(true);
      d->edName->setText(" Carol ");
      // When joining, this box and the level box are disabled, but code can still set them, and
      // the choice is expected to carry their values.
      d->cbGameDiff->setCurrentIndex(c.diff);
      d->cbGameLevel->setCurrentIndex(c.level);
      d->edAddress->setText(c.address);
      d->edPort->setText(c.port);
      d->btnStart->click();
    });
    // An assertion, since the choice means nothing for this pass unless the dialog was accepted.
    ASSERT_EQ(Dialog().exec(), QDialog::Accepted);
    const NetworkChoice& choice = Dialog().Choice();
    EXPECT_EQ(choice.host, c.host);
    EXPECT_EQ(choice.name, "Carol");
    EXPECT_EQ(choice.port, QString(c.port).toInt());
    EXPECT_EQ(choice.address, QString(c.address).trimmed().toStdString());
    EXPECT_EQ(choice.difficulty, c.difficulty);
    EXPECT_EQ(choice.startLevel, c.level);
    // Shown again, it offers the same.
    EXPECT_EQ(Dialog().edPort->text(), c.port);
    EXPECT_EQ(Dialog().rbHost->isChecked(), c.host);
  }
}

TEST_F(NetworkDialogTest, ABadFieldIsExplainedAndTheDialogStaysOpen) {
  struct Case {
    bool host;
    const char* name;
    const char* address;
    const char* port;
    const QString* message;
  };
  const Case cases[] = {
      {true, "Alice", "", "70000", &kBadPortMessage},
      {false, "Bob", "", "24610", &kNoHostMessage},
      {true, " ", "", "24610", &kInvalidNameMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message->toStdString());
    QObject scope;
    QString warned;
    bool stillOpen = false;
    WhenShown<TfrmNetworkGame>(&scope, [&](TfrmNetworkGame* d) {
      (c.host ? d->rbHost : d->rbJoin)->setChecked(true);
      d->edName->setText(c.name);
      d->edAddress->setText(c.address);
      d->edPort->setText(c.port);
      // Registered before Start is clicked, because the click may not return until the box has
      // been closed.
      WhenShown<QMessageBox>(&scope, [&, d](QMessageBox* box) {
        warned = box->text();
        box->accept();
        // Back in the dialog once the box is gone; then leave it.
        WhenShown<TfrmNetworkGame>(&scope, [&](TfrmNetworkGame* again) {
          stillOpen = true;
          again->btnCancel->click();
        });
      });
      d->btnStart->click();
    });
    // Had Start accepted the bad field, this would be Accepted; Rejected comes from the Cancel
    // click made after the box.
    EXPECT_EQ(Dialog().exec(), QDialog::Rejected);
    EXPECT_EQ(warned, *c.message);
    EXPECT_TRUE(stillOpen);
  }
}

TEST_F(NetworkDialogTest, TheCommandFollowsTheGameMenuAfterASeparatorAndCancelStartsNothing) {
  const QList<QAction*> items = window->Menu().Game1->actions();
  const qsizetype exit = items.indexOf(window->Menu().Exit1);
  // Exit, a separator and two commands end the menu, so the positions up to three past Exit read
  // below are in range.
  ASSERT_GE(exit, 0);
  // Replays... comes after it, in the same group.
  ASSERT_EQ(items.size(), exit + 4);
  EXPECT_TRUE(items[exit + 1]->isSeparator());
  EXPECT_EQ(items[exit + 2], window->Menu().NetworkGame1);
  EXPECT_EQ(items[exit + 3], window->Menu().Replays1);
  EXPECT_EQ(window->Menu().NetworkGame1->text(), "Network Game...");
  EXPECT_TRUE(window->Menu().NetworkGame1->shortcut().isEmpty());

  QObject scope;
  bool shown = false;
  WhenShown<TfrmNetworkGame>(&scope, [&](TfrmNetworkGame* d) {
    shown = true;
    d->btnCancel->click();
  });
  window->Menu().NetworkGame1->trigger();
  EXPECT_TRUE(shown);
  EXPECT_FALSE(window->CurrentGame().Running());
  EXPECT_FALSE(window->Network().Active());
  EXPECT_EQ(window->Network().ListeningPort(), 0);
}

}  // namespace
}  // namespace glintrow
