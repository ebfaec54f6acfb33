// Closing the main window while a game runs, in a program of its own: once the
// application quits, no event loop of the process runs again.
#include <gtest/gtest.h>

#include <QPushButton>
#include <chrono>

#include "app/host_layer.h"
#include "app/main_window.h"
#include "app/frm_start_game.h"
#include "support/app_support.h"

namespace glintrow {
namespace {

using testing::After;
using testing::App;
using testing::WhenModal;
using testing::WhenTrue;

// Counts the end-of-game dialogs, which closing must not bring up.
class DialogCount : public HostLayer {
 public:
  std::string ShowCongratulations() override {
    ++dialogs;
    return HostLayer::ShowCongratulations();
  }
  void ShowTop10() override { ++dialogs; }
  void ShowGameOverDialog() override { ++dialogs; }
  std::optional<TGameSetup> ShowStartDialog() override {
    if (closed) ++dialogs;
    return HostLayer::ShowStartDialog();
  }
  int dialogs = 0;
  bool closed = false;
};

TEST(CloseTest, ClosingDuringAGameEndsTheGameAndTheProgramWithoutADialog) {
  QApplication& app = App();
  app.setQuitOnLastWindowClosed(true);
  DialogCount count;
  TfrmMain window(&count);
  window.show();

  bool gameRan = false;
  bool startReturned = false;
  After(&window, 0, [&] {
    WhenModal(&window, [](QWidget* modal) {
      dynamic_cast<TfrmStartGame*>(modal)->btnStart->click();  // Single Player, Easy, Level 1
    });
    WhenTrue(
        &window,
        [&] { return !QApplication::activeModalWidget() && window.State().TickCounter > 2; },
        [&] {
          gameRan = !window.State().GameOver[0];
          count.closed = true;
          window.close();  // from inside the game's wait
        });
    window.Menu().Start1->trigger();
    startReturned = true;
  });
  After(&window, 20000, [&] {
    ADD_FAILURE() << "the program did not end";
    QCoreApplication::exit(1);
  });
  const int code = app.exec();

  EXPECT_EQ(code, 0);
  EXPECT_TRUE(gameRan);
  EXPECT_TRUE(startReturned) << "the game loop ended";
  EXPECT_EQ(count.dialogs, 0);
  EXPECT_TRUE(window.State().GameOver[0] && window.State().GameOver[1]);
  EXPECT_FALSE(window.isVisible());

  // From now on every wait returns at once instead of spinning in dead event loops.
  const auto start = std::chrono::steady_clock::now();
  window.GameHost().WaitMs(10000);
  window.GameHost().WaitForEvent();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace glintrow
