// The wells on a real X server (a virtual one of the test's own): what the screen
// shows is the composed image pixel for pixel, whether it comes from shared memory
// or through Qt's backing store, and whatever lies over a well shows over it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/controls.h"
#include "app/main_window.h"
#include "app/shm_images.h"
#include "app/wells_panel.h"
#include "engine/text.h"
#include "support/app_support.h"
#include "support/game_folder.h"

namespace glintrow {
namespace {

// Xvfb on a display it picks itself. It ends when its last client, this test
// program, goes: killing it under a live connection would end the program.
class VirtualScreen {
 public:
  // `shm`: with the shared-memory extension, as every local server has it.
  explicit VirtualScreen(bool shm) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(pipeFds[0]);
      const std::string fd = std::to_string(pipeFds[1]);
      std::vector<const char*> args = {"Xvfb", "-displayfd", fd.c_str(), "-terminate", "-nolisten", "tcp",
                                       "-screen",  "0",          "1024x768x24"};
      if (!shm) args.insert(args.end(), {"-extension", "MIT-SHM"});
      args.push_back(nullptr);
      execvp("Xvfb", const_cast<char* const*>(args.data()));
      _exit(127);
    }
    close(pipeFds[1]);
    // The number comes once the server takes clients: up to 20 s on a loaded machine.
    std::string number;
    pollfd fd{pipeFds[0], POLLIN, 0};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
      if (poll(&fd, 1, 100) <= 0) continue;
      char buffer[16];
      const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      number.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    if (pid_ > 0 && number.find('\n') != std::string::npos) display_ = ":" + number.substr(0, number.find('\n'));
  }
  ~VirtualScreen() {
    // Never reached by a client: it would wait for one for ever.
    if (pid_ > 0 && !used_) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& Display() const { return display_; }
  void Used() { used_ = true; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  bool used_ = false;
};

class X11WellsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One server for the program: its first suite's (ctest runs each test alone).
    if (screen_) return;
    screen_ = new VirtualScreen(!withoutExtension_);
    if (screen_->Display().empty()) return;
    setenv("DISPLAY", screen_->Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (!shared_) setenv("GLINTROW_SHM", "0", 1);
    testing::App();
    screen_->Used();
  }

  void SetUp() override {
    if (screen_->Display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // The program's first suite chose the way for all (ctest runs each test alone).
    if ((ShmImages::Get() != nullptr) != shared_) GTEST_SKIP() << "run alone";
    testing::App().setQuitOnLastWindowClosed(false);
    folder_ = std::make_unique<testing::TempGameFolder>();
    window_ = std::make_unique<TfrmMain>();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    // A plain gem of every colour, a drip and a wheel, over the left well's picture.
    window_->State().Board[0] = ParseWell({"b0 b1 b2 b3 b4 b5 p2 w3"});
    Redraw();
  }
  void TearDown() override {
    window_.reset();
    folder_.reset();
  }

  void Redraw() {
    window_->RedrawWell(0);
    Settle();
  }
  static void Settle() {
    for (int i = 0; i < 20; ++i) {
      QCoreApplication::processEvents();
      QTest::qWait(5);
    }
  }
  ImageBox& Box() { return dynamic_cast<ImageBox&>(window_->Wells().WellBox(0)); }

  // What the X server shows of the box, read back through the window's own
  // connection, so after everything it was sent.
  QImage OnScreen() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    const QWidget& box = Box();
    const qreal ratio = box.devicePixelRatioF();
    const QPoint at = box.mapTo(window_.get(), QPoint()) * ratio;
    const QSize size = window_->Renderer().Window(0).size();
    auto* reply = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_window_t>(window_->winId()),
                      static_cast<std::int16_t>(at.x()), static_cast<std::int16_t>(at.y()),
                      static_cast<std::uint16_t>(size.width()), static_cast<std::uint16_t>(size.height()), ~0u),
        nullptr);
    if (!reply) return {};
    QImage image(size, QImage::Format_RGB32);
    const uint8_t* data = xcb_get_image_data(reply);
    for (int y = 0; y < size.height(); ++y)
      std::memcpy(image.scanLine(y), data + y * size.width() * 4, static_cast<std::size_t>(size.width()) * 4);
    std::free(reply);
    return image;
  }
  static int Differing(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) n += (a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff);
    return n;
  }
  QImage Composed() { return window_->Renderer().Window(0).convertToFormat(QImage::Format_RGB32); }

  // Frame after frame: the picture scrolls on (a leap takes it to the last columns
  // the well's image can show from without being drawn afresh, and past them) and
  // the gems change.
  void ExpectEveryFrameShownAsComposed() {
    EXPECT_EQ(Box().Shared(), shared_);
    EXPECT_EQ(Differing(OnScreen(), Composed()), 0);
    for (int tick = 0; tick < 5; ++tick) {
      window_->State().TickCounter += tick == 1 ? 190 : 1;
      window_->State().Board[0] = ParseWell({tick % 2 ? "b3 b1 .. .. .. .. .. .." : "b5 b0 p2 .. .. .. b4 .."});
      Redraw();
      EXPECT_EQ(Differing(OnScreen(), Composed()), 0) << "tick " << tick;
    }
  }

  static VirtualScreen* screen_;
  static bool shared_;
  static bool withoutExtension_;
  std::unique_ptr<testing::TempGameFolder> folder_;
  std::unique_ptr<TfrmMain> window_;
};

VirtualScreen* X11WellsTest::screen_ = nullptr;
bool X11WellsTest::shared_ = true;
bool X11WellsTest::withoutExtension_ = false;

// The same with shared memory turned off: Qt's backing store all the way.
class X11WellsThroughQtTest : public X11WellsTest {
 protected:
  static void SetUpTestSuite() {
    shared_ = false;
    X11WellsTest::SetUpTestSuite();
  }
};

// A server without the shared-memory extension (some remote or VNC servers).
class X11WellsWithoutShmTest : public X11WellsTest {
 protected:
  static void SetUpTestSuite() {
    shared_ = false;
    withoutExtension_ = true;
    X11WellsTest::SetUpTestSuite();
  }
};

TEST_F(X11WellsTest, TheScreenShowsTheComposedWellPixelForPixel) { ExpectEveryFrameShownAsComposed(); }
TEST_F(X11WellsWithoutShmTest, TheScreenShowsTheComposedWellPixelForPixel) { ExpectEveryFrameShownAsComposed(); }
TEST_F(X11WellsThroughQtTest, TheScreenShowsTheComposedWellPixelForPixel) { ExpectEveryFrameShownAsComposed(); }

TEST_F(X11WellsTest, WhatLiesOverAWellShowsOverIt) {
  const QImage well = OnScreen();
  window_->Wells().ShowPauseCovers(true);
  Settle();
  EXPECT_FALSE(Box().Shared());
  // The cover's tile, not the well, and the well's image unchanged under it.
  EXPECT_GT(Differing(OnScreen(), well), well.width() * well.height() / 2);
  window_->Wells().ShowPauseCovers(false);
  Settle();
  EXPECT_TRUE(Box().Shared());
  EXPECT_EQ(Differing(OnScreen(), well), 0);
  // A result label over the well: the well shows through around its letters.
  window_->Wells().SetResult(0, QStringLiteral("You Win!"));
  window_->Wells().ShowResults(true);
  Settle();
  EXPECT_FALSE(Box().Shared());
  const int changed = Differing(OnScreen(), well);
  EXPECT_GT(changed, 0);
  EXPECT_LT(changed, well.width() * well.height() / 10);
  window_->Wells().ShowResults(false);
  Settle();
  EXPECT_EQ(Differing(OnScreen(), well), 0);
}

}  // namespace
}  // namespace glintrow
