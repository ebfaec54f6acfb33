// The game started where no display can be opened.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "support/app_support.h"

namespace glintrow {
namespace {

// Qt used to abort (status 134) with advice to reinstall the program.
TEST(NoDisplay, SaysSoPlainlyAndEndsWithStatusOne) {
  testing::App();
  struct Case {
    const char* what;
    const char* display;  // nullptr: not set
  };
  for (const Case& c : {Case{"a display that does not exist", ":54321"},
                        Case{"a malformed display", "no display here"},
                        Case{"no display at all", nullptr}}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // All three variables go first: a platform or Wayland display inherited from the test run
    // could let the game open its window, and it would then not fail as each case needs.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("DISPLAY"));
    // With nullptr DISPLAY stays absent from the child's environment, which is not the same as an
    // empty value.
    if (c.display) env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(c.display));
    QProcess game;
    game.setProcessEnvironment(env);
    game.start(QStringLiteral(GLINTROW_EXE), {});
    // False on a failed start as well as after 60 seconds; the exit status below means something
    // only once the process has ended.
    ASSERT_TRUE(game.waitForFinished(60000)) << c.what;
    const QString err = QString::fromLocal8Bit(game.readAllStandardError());
    // An abort ends as CrashExit, and the exit code is meaningful only after NormalExit, so both
    // are checked.
    EXPECT_EQ(game.exitStatus(), QProcess::NormalExit) << c.what << ": " << err.toStdString();
    EXPECT_EQ(game.exitCode(), 1) << c.what;
    EXPECT_TRUE(err.contains(QStringLiteral("no display could be opened"))) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("Reinstalling"))) << err.toStdString();
  }
}

}  // namespace
}  // namespace glintrow
