/*
 * Checks the wording, look and position of the error box, and that failures at start-up and inside
 * a game end up in it. The box is modal and holds up the code that opens it, so the tests that
 * show one first arm a WhenModal callback, then cause the error; the callback notes what it needs
 * and clicks OK, which lets the test go on to its checks. Some tests call ShowErrorBox directly,
 * while others make the main window fail through a missing picture, an oversized settings file or
 * a host that throws.
 */
#include "app/error_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QMessageBox>
#include <QPushButton>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>

#include "app/host_layer.h"
#include "app/main_window.h"
#include "app/frm_start_game.h"
#include "store/inifile.h"
#include "support/app_support.h"
#include "support/game_folder.h"

namespace glintrow {
namespace {

using testing::App;
using testing::WhenModal;

// The last character is compared with '.' (46) by its code: '2' is 50 and '/' is 47, so both get a
// stop, while '!' (33), '(' (40) and '.' itself do not. An empty message has no last character and
// stays empty.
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
  // Stays false when no box came up, which tells that case from a box with empty fields.
  bool seen = false;
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttons = 0;
};

// Must be called before the box opens. The callback writes through the reference later, so seen
// has to outlive it.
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

// A file name is shown as it stands: markup in it was drawn as markup.
TEST(ErrorBoxTest, TheMessageIsPlainText) {
  App();
  QObject owner;
  bool plain = false;
  QString text;
  WhenModal(&owner, [&](QWidget* modal) {
    auto* box = dynamic_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    plain = box->textFormat() == Qt::PlainText;
    text = box->text();
    box->button(QMessageBox::Ok)->click();
  });
  ShowErrorBox(nullptr, "Cannot open file /tmp/<b>bold</b><font color=red>%2</font>.jpg");
  EXPECT_TRUE(plain);
  EXPECT_EQ(text, "Cannot open file /tmp/<b>bold</b><font color=red>%2</font>.jpg.");
}

// At start-up (a default picture missing) the box came up near the screen's corner,
// where the window was not yet shown.
TEST(ErrorBoxTest, AtStartUpTheBoxIsCentredOnTheScreen) {
  App();
  testing::TempGameFolder folder;
  // The window loads this picture while it is being constructed, so removing it forces an error
  // before there is a window to centre on.
  ASSERT_TRUE(QFile::remove(folder.Path() + QStringLiteral("/DEFAULT1.JPG")));
  QObject owner;
  QRect where;
  QString text;
  WhenModal(&owner, [&](QWidget* modal) {
    auto* box = dynamic_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    where = box->frameGeometry();
    text = box->text();
    box->button(QMessageBox::Ok)->click();
  });
  TfrmMain window;  // the box comes up while the window is made
  ASSERT_TRUE(text.startsWith(QStringLiteral("Cannot open file "))) << text.toStdString();
  const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
  // Horizontal and vertical offsets are added: 2 pixels across and 2 down still pass, 3 and 2 do
  // not.
  EXPECT_LE((where.center() - centre).manhattanLength(), 4)
      << where.center().x() << "," << where.center().y();

  // Once the window is shown, a box is centred on it.
  window.show();
  window.move(10, 20);
  WhenModal(&owner, [&](QWidget* modal) {
    where = modal->frameGeometry();
    dynamic_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
  });
  ShowErrorBox(&window, "Device not ready");
  EXPECT_LE((where.center() - window.frameGeometry().center()).manhattanLength(), 4)
      << where.center().x() << "," << where.center().y();
}

// A 50 MB SCORE.DAT was read and split dozens of times at start-up.
TEST(ErrorBoxTest, ASettingsFileTooLargeIsReportedOnceAtStartUpAndLeftAlone) {
  App();
  testing::TempGameFolder folder;
  // The semicolons alone reach IniMaxFileBytes, so the other lines push the file past it. Sound=0
  // differs from the default, so a checked Sound item shows that the file's value was not taken.
  const std::string text =
      "[Settings]\nSound=0\n" + std::string(IniMaxFileBytes, ';') + "\n";
  {
    // The inner block closes the stream, so the whole file is on disk before the window reads it.
    std::ofstream out(folder.Settings(), std::ios::binary);
    out << text;
  }
  QObject owner;
  QStringList shown;
  // Arms itself again after each box, so a second report would be counted and closed instead of
  // blocking the test. It is a std::function because the lambda has to call itself by name.
  std::function<void()> watch = [&] {
    WhenModal(&owner, [&](QWidget* modal) {
      if (auto* box = dynamic_cast<QMessageBox*>(modal)) {
        shown << box->text();
        box->button(QMessageBox::Ok)->click();
        watch();
      }
    });
  };
  watch();
  {
    // The window is destroyed before the checks, so the file comparison covers its teardown too.
    TfrmMain window;
    EXPECT_TRUE(window.Menu().Sound1->isChecked()) << "the defaults";
  }
  ASSERT_EQ(shown.size(), 1) << shown.join(QStringLiteral(" | ")).toStdString();
  EXPECT_TRUE(shown[0].contains(QStringLiteral("too large"))) << shown[0].toStdString();
  EXPECT_TRUE(shown[0].contains(QString::fromStdString(folder.Settings())));
  std::ifstream in(folder.Settings(), std::ios::binary);
  // Compared inside EXPECT_TRUE so that a mismatch does not print the huge text.
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == text) << "untouched";
}

// The window's level tune cannot be opened.
class BrokenTune : public HostLayer {
 public:
  void StartLevelTune(int) override { throw std::runtime_error("The device is busy"); }
};

TEST(ErrorBoxTest, AnErrorInsideAGameEndsTheCommandAndIsShown) {
  App().setQuitOnLastWindowClosed(false);
  // Declared before the window that gets its address, so it is destroyed after it.
  BrokenTune broken;
  TfrmMain window(&broken);
  window.show();
  SeenBox seen;
  // Two modal windows come in turn: this callback accepts the Start dialog, then arms the one for
  // the error box.
  WhenModal(&window, [&](QWidget* modal) {
    dynamic_cast<TfrmStartGame*>(modal)->btnStart->click();
    CloseBoxWhenOpen(&window, seen);
  });
  window.Menu().Start1->trigger();  // returns: the error ended the game loop
  ASSERT_TRUE(seen.seen);
  EXPECT_EQ(seen.text, "The device is busy.");
  // The program goes on: the window still takes commands.
  bool dialogAgain = false;
  WhenModal(&window, [&](QWidget* modal) {
    dialogAgain = true;
    dynamic_cast<TfrmStartGame*>(modal)->btnCancel->click();
  });
  window.Menu().Start1->trigger();
  EXPECT_TRUE(dialogAgain);
}

}  // namespace
}  // namespace glintrow
