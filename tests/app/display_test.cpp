// How the window shows the game: the gem symbols and the window's size, each kept in our
// own section of SCORE.DAT.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QTest>
#include <QWindow>
#include <fstream>
#include <sstream>
#include <memory>

#include "app/main_window.h"
#include "engine/text.h"
#include "store/inifile.h"
#include "support/app_support.h"
#include "support/game_folder.h"

namespace glintrow {
namespace {

using testing::App;
using testing::TempGameFolder;

class DisplayTest : public ::testing::Test {
 protected:
  DisplayTest() {
    App().setQuitOnLastWindowClosed(false);
    folder_ = std::make_unique<TempGameFolder>();
  }
  ~DisplayTest() override {
    window.reset();
    folder_.reset();
  }

  void Open() {
    window = std::make_unique<TfrmMain>();
    window->show();
    QCoreApplication::processEvents();
  }

  // A plain gem of every colour in the left well, a drip and a wheel; the rest empty.
  void FillWell() {
    GameState& s = window->State();
    s.Board[0] = ParseWell({
        "b0 b1 b2 b3 b4 b5 p2 w3",
    });
    window->RedrawWell(0);
    QCoreApplication::processEvents();
  }

  QImage Client() { return window->Wells().grab().toImage(); }
  std::string Stored(const char* key) {
    return IniFile(folder_->Settings()).ReadString("Display", key, "(missing)");
  }

  std::string SettingsText() {
    std::ifstream in(folder_->Settings());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void Press(Qt::Key key) {
    QTest::keyClick(window->windowHandle(), key);
    QCoreApplication::processEvents();
  }
  void Close() {
    window->close();
    QCoreApplication::processEvents();
    window.reset();
  }

  std::unique_ptr<TempGameFolder> folder_;
  std::unique_ptr<TfrmMain> window;
};

TEST_F(DisplayTest, AWindowLeftAtItsOwnSizeWritesNoDisplaySection) {
  Open();
  Close();
  EXPECT_EQ(SettingsText().find("[Display]"), std::string::npos) << SettingsText();
}

TEST_F(DisplayTest, F11AndTheCommandSwitchFullScreenAndEscStillOnlyPauses) {
  Open();
  window->activateWindow();
  QApplication::setActiveWindow(window.get());
  QCoreApplication::processEvents();
  Press(Qt::Key_F11);
  EXPECT_TRUE(window->isFullScreen());
  EXPECT_TRUE(window->Menu().FullScreen1->isChecked());
  // The layout grows to the screen, whole, in the middle of its width.
  const QWidget& client = window->Wells();
  EXPECT_GT(client.width(), 608);
  EXPECT_NEAR(static_cast<double>(client.width()) / client.height(), 608.0 / 454, 0.01);
  const QPoint at = client.mapTo(window.get(), QPoint(0, 0));
  EXPECT_LE(std::abs(at.x() * 2 + client.width() - window->width()), 1);
  // Esc is the pause key, also in full screen: it flips the check mark, as ever.
  Press(Qt::Key_Escape);
  EXPECT_TRUE(window->isFullScreen());
  EXPECT_TRUE(window->Menu().Pause1->isChecked());
  Press(Qt::Key_Escape);
  EXPECT_FALSE(window->Menu().Pause1->isChecked());
  window->Menu().FullScreen1->trigger();
  EXPECT_FALSE(window->isFullScreen());
  EXPECT_FALSE(window->Menu().FullScreen1->isChecked());
  // The check mark follows the window however it changes.
  window->showFullScreen();
  QCoreApplication::processEvents();
  EXPECT_TRUE(window->Menu().FullScreen1->isChecked());
}

TEST_F(DisplayTest, SizeAndFullScreenAreRememberedInOurOwnSection) {
  Open();
  const QSize design = window->size();
  window->resize(design + QSize(200, 150));
  QCoreApplication::processEvents();
  Close();
  EXPECT_EQ(Stored("Width"), std::to_string(design.width() + 200));
  EXPECT_EQ(Stored("Height"), std::to_string(design.height() + 150));
  EXPECT_EQ(Stored("FullScreen"), "0");
  EXPECT_EQ(IniFile(folder_->Settings()).ReadString("Settings", "Sound", "(missing)"), "1")
      << "the game's own keys are written as ever";

  Open();
  EXPECT_EQ(window->size(), design + QSize(200, 150));
  window->Menu().FullScreen1->trigger();
  Close();
  EXPECT_EQ(Stored("FullScreen"), "1");
  EXPECT_EQ(Stored("Width"), std::to_string(design.width() + 200)) << "the size to go back to";

  Open();
  EXPECT_TRUE(window->isFullScreen());
  EXPECT_TRUE(window->Menu().FullScreen1->isChecked());
  window->Menu().FullScreen1->trigger();
  EXPECT_EQ(window->size(), design + QSize(200, 150));
}

TEST_F(DisplayTest, GemSymbolsMarkTheWellsAndQuotasAndAreRemembered) {
  Open();
  ASSERT_FALSE(window->Menu().GemSymbols1->isChecked()) << "off by default";
  FillWell();
  const QImage plainWell = window->Renderer().Window(0).copy();
  const QImage plain = Client();

  // The wells show them at once, with no redraw from a game.
  window->Menu().GemSymbols1->trigger();
  EXPECT_TRUE(window->Menu().GemSymbols1->isChecked());
  QCoreApplication::processEvents();
  const QImage marked = Client();
  EXPECT_NE(marked, plain);
  // Every coloured gem in the bottom row changed; the empty cells above did not.
  const QImage& well = window->Renderer().Window(0);
  for (int col = 0; col < BoardCols; ++col) {
    const QRect cell = CellRect(col, BoardRows - 1);
    EXPECT_NE(well.copy(cell), plainWell.copy(cell)) << "column " << col;
    EXPECT_EQ(well.copy(CellRect(col, 0)), plainWell.copy(CellRect(col, 0)));
  }
  // The quota panel's gems too: the client area differs outside the wells.
  const QRect quotas(4, 280, 89, 169);
  EXPECT_NE(marked.copy(quotas), plain.copy(quotas));
  EXPECT_EQ(Stored("GemSymbols"), "1");

  // A new window starts with them on.
  window.reset();
  Open();
  EXPECT_TRUE(window->Menu().GemSymbols1->isChecked());
  FillWell();
  EXPECT_EQ(Client(), marked);

  // Off again: exactly the plain pictures.
  window->Menu().GemSymbols1->trigger();
  QCoreApplication::processEvents();
  EXPECT_EQ(Client(), plain);
  EXPECT_EQ(Stored("GemSymbols"), "0");
}

}  // namespace
}  // namespace glintrow
