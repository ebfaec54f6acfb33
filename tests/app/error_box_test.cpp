#include "app/error_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <stdexcept>

#include "app/main_window.h"
#include "app/startgame.h"
#include "support/app_support.h"

namespace glintrow {
namespace {

using testing::App;
using testing::WhenModal;

TEST(ErrorBoxTextTest, AddsAFullStopOnlyAfterCharactersThatSortAfterIt) {
  const std::pair<std::string, std::string> cases[] = {
      {"Unable to write to /x/SCORE.DAT", "Unable to write to /x/SCORE.DAT."},
      {"Error 42", "Error 42."},
      {"Done.", "Done."},
      {"Stop!", "Stop!"},
      {"Is it (", "Is it ("},
      {"Path ends in /", "Path ends in /."},  // '/' comes after '.'
      {"Dash -", "Dash -"},                   // '-' comes before '.'
      {"", ""},
  };
  for (const auto& [message, shown] : cases)
    EXPECT_EQ(ErrorBoxText(message).toStdString(), shown) << "message: " << message;
}

// What the box looked like when it came up.
struct SeenBox {
  bool seen = false;
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttons = 0;
};

void CloseBoxWhenOpen(QObject* owner, SeenBox& seen) {
  WhenModal(owner, [&seen](QWidget* modal) {
    auto* box = dynamic_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    seen = {true, box->windowTitle(), box->text(), box->icon(),
            static_cast<int>(box->buttons().size())};
    box->button(QMessageBox::Ok)->click();
  });
}

TEST(ErrorBoxTest, ShowsTheTitleTheErrorIconAndOneOkButton) {
  App();
  QObject owner;
  SeenBox seen;
  CloseBoxWhenOpen(&owner, seen);
  ShowErrorBox(nullptr, "Device not ready");
  ASSERT_TRUE(seen.seen);
  EXPECT_EQ(seen.title, "Glintrow 2.0");
  EXPECT_EQ(seen.text, "Device not ready.");
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
  EXPECT_EQ(seen.buttons, 1);
}

// A window whose level tune cannot be opened.
class BrokenTuneWindow : public TfrmMain {
 public:
  void StartLevelTune(int) override { throw std::runtime_error("The device is busy"); }
};

TEST(ErrorBoxTest, AnErrorInsideAGameEndsTheCommandAndIsShown) {
  App().setQuitOnLastWindowClosed(false);
  BrokenTuneWindow window;
  window.show();
  SeenBox seen;
  WhenModal(&window, [&](QWidget* modal) {
    dynamic_cast<TfrmStartGame*>(modal)->btnStart->click();
    CloseBoxWhenOpen(&window, seen);
  });
  window.Start1->trigger();  // returns: the error ended the game loop
  ASSERT_TRUE(seen.seen);
  EXPECT_EQ(seen.text, "The device is busy.");
  // The program goes on: the window still takes commands.
  bool dialogAgain = false;
  WhenModal(&window, [&](QWidget* modal) {
    dialogAgain = true;
    dynamic_cast<TfrmStartGame*>(modal)->btnCancel->click();
  });
  window.Start1->trigger();
  EXPECT_TRUE(dialogAgain);
}

}  // namespace
}  // namespace glintrow
