/*
 * Drives the start dialog through its own lists and buttons and checks both what it offers and
 * what it reports afterwards. Each test gets a new dialog on a plain tile. Show() queues a step,
 * runs the dialog modally so that the step acts on it while open, and then reads Chosen(), which
 * is empty unless Start was clicked. Showing one dialog twice tests what it keeps between games.
 */
#include "app/frm_start_game.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "render/sprites.h"
#include "support/app_support.h"

namespace glintrow {
namespace {

using testing::After;
using testing::App;

class StartGameTest : public ::testing::Test {
 protected:
  StartGameTest() {
    // The application object must exist before any widget is built.
    App();
    tile = QImage(96, 96, QImage::Format_RGB32);
    tile.fill(Qt::darkYellow);
    dialog = std::make_unique<TfrmStartGame>(tile, nullptr);
  }

  // Shows the dialog modally and runs `inside` while it is open; the choices it
  // was closed with.
  std::optional<TGameSetup> Show(std::function<void()> inside) {
    // The step is queued before exec(), which blocks, and runs once its event loop turns. The step
    // must close the dialog, or exec() does not return.
    After(dialog.get(), 0, std::move(inside));
    dialog->exec();
    return dialog->Chosen();
  }

  static QStringList Items(QComboBox* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
    return items;
  }

  QImage tile;
  std::unique_ptr<TfrmStartGame> dialog;
};

TEST_F(StartGameTest, OffersItsChoicesWithTheFirstOfEachSelected) {
  EXPECT_EQ(dialog->windowTitle(), "Start Game");
  EXPECT_EQ(dialog->size(), QSize(433, 194));
  EXPECT_EQ(Items(dialog->cbGameMode), QStringList({"Single Player", "Two Player"}));
  EXPECT_EQ(Items(dialog->cbGameDiff), QStringList({"Easy", "Normal", "Hard"}));
  ASSERT_EQ(dialog->cbGameLevel->count(), 10);
  EXPECT_EQ(dialog->cbGameLevel->itemText(0), "Level 1");
  EXPECT_EQ(dialog->cbGameLevel->itemText(9), "Level 10");
  for (QComboBox* list : {dialog->cbGameMode, dialog->cbGameDiff, dialog->cbGameLevel}) {
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_FALSE(list->isEditable());
  }
  EXPECT_EQ(dialog->btnStart->text(), "&Start");
  EXPECT_EQ(dialog->btnCancel->text(), "&Cancel");
  EXPECT_EQ(dialog->btnStart->geometry(), QRect(128, 156, 75, 25));
  EXPECT_EQ(dialog->btnCancel->geometry(), QRect(244, 156, 75, 25));
  QStringList headings;
  for (QLabel* label : dialog->findChildren<QLabel*>()) headings << label->text();
  for (const char* heading : {"Choose game mode:", "Choose game difficulty:", "Choose game level:"})
    EXPECT_EQ(headings.count(heading), 2) << heading << ": a coloured copy and its shadow";
}

TEST_F(StartGameTest, StartHandsTheChoicesToTheGameAndKeepsThem) {
  const std::optional<TGameSetup> chosen = Show([this] {
    EXPECT_EQ(dialog->focusWidget(), dialog->btnStart) << "Start has the focus";
    EXPECT_FALSE(dialog->Chosen());
    dialog->cbGameMode->setCurrentIndex(1);
    dialog->cbGameDiff->setCurrentIndex(2);
    dialog->cbGameLevel->setCurrentIndex(4);
    dialog->btnStart->click();
  });
  // The setup holds values, not list positions: "Hard", at index 2, becomes 50, while the level
  // stays zero-based, so "Level 5" is 4.
  EXPECT_EQ(chosen, (TGameSetup{gmTwoPlayer, 50, 4}));

  // The next showing offers the same choices and starts with none chosen.
  const std::optional<TGameSetup> again = Show([this] {
    // The previous result is cleared on each showing although the lists keep their selections.
    EXPECT_FALSE(dialog->Chosen());
    EXPECT_EQ(dialog->cbGameDiff->currentText(), "Hard");
    EXPECT_EQ(dialog->cbGameLevel->currentText(), "Level 5");
    dialog->cbGameDiff->setCurrentIndex(1);
    dialog->btnStart->click();
  });
  // Only the difficulty was changed, to "Normal", which gives 30; mode and level carry over from
  // the first showing.
  EXPECT_EQ(again, (TGameSetup{gmTwoPlayer, 30, 4}));
}

TEST_F(StartGameTest, CancelAndTheCloseBoxChooseNothing) {
  // Both ways out run on the same dialog, so the second also shows that a cancelled showing leaves
  // nothing behind.
  for (bool closeBox : {false, true}) {
    const std::optional<TGameSetup> chosen = Show([this, closeBox] {
      dialog->cbGameDiff->setCurrentIndex(0);
      dialog->cbGameLevel->setCurrentIndex(0);
      if (closeBox)
        dialog->close();
      else
        dialog->btnCancel->click();
    });
    EXPECT_FALSE(chosen) << (closeBox ? "close box" : "Cancel");
  }
}

}  // namespace
}  // namespace glintrow
