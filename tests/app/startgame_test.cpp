#include "app/startgame.h"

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
    App();
    tile = QImage(96, 96, QImage::Format_RGB32);
    tile.fill(Qt::darkYellow);
    dialog = std::make_unique<TfrmStartGame>(state, tile, nullptr);
  }

  // Shows the dialog modally and runs `inside` while it is open.
  int Show(std::function<void()> inside) {
    After(dialog.get(), 0, std::move(inside));
    dialog->exec();
    return dialog->Tag();
  }

  static QStringList Items(QComboBox* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
    return items;
  }

  GameState state;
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
  state.GameMode = gmSinglePlayer;
  const int tag = Show([this] {
    EXPECT_EQ(dialog->focusWidget(), dialog->btnStart) << "Start has the focus";
    EXPECT_EQ(dialog->Tag(), 0);
    dialog->cbGameMode->setCurrentIndex(1);
    dialog->cbGameDiff->setCurrentIndex(2);
    dialog->cbGameLevel->setCurrentIndex(4);
    dialog->btnStart->click();
  });
  EXPECT_EQ(tag, 1);
  EXPECT_EQ(state.GameMode, gmTwoPlayer);
  EXPECT_EQ(state.Difficulty, 50);
  EXPECT_EQ(state.StartLevel, 4);

  // The next showing offers the same choices and starts at tag 0.
  const int again = Show([this] {
    EXPECT_EQ(dialog->Tag(), 0);
    EXPECT_EQ(dialog->cbGameDiff->currentText(), "Hard");
    EXPECT_EQ(dialog->cbGameLevel->currentText(), "Level 5");
    dialog->cbGameDiff->setCurrentIndex(1);
    dialog->btnStart->click();
  });
  EXPECT_EQ(again, 1);
  EXPECT_EQ(state.Difficulty, 30);
}

TEST_F(StartGameTest, CancelAndTheCloseBoxLeaveTheTagAtZeroAndTheGameAlone) {
  state.Difficulty = 50;
  state.StartLevel = 7;
  for (bool closeBox : {false, true}) {
    const int tag = Show([this, closeBox] {
      dialog->cbGameDiff->setCurrentIndex(0);
      dialog->cbGameLevel->setCurrentIndex(0);
      if (closeBox)
        dialog->close();
      else
        dialog->btnCancel->click();
    });
    EXPECT_EQ(tag, 0) << (closeBox ? "close box" : "Cancel");
    EXPECT_EQ(state.Difficulty, 50);
    EXPECT_EQ(state.StartLevel, 7);
  }
}

}  // namespace
}  // namespace glintrow
