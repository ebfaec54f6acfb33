// The monkey again, but the window is closed at a random moment: in a game, in
// a game started inside a game, during a clear animation, or with a box up.
// Each seed runs in a child process of its own, since a program's application
// quits only once; the child must end by itself, with exit code 0, within the
// time allowed.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/paths.h"
#include "store/score_table.h"
#include "support/abuse_script.h"
#include "support/app_support.h"

namespace glintrow {
namespace {

using testing::AbusedWindow;
using testing::App;
using testing::MakePictureFiles;
using testing::Monkey;

constexpr char kSeedVariable[] = "GLINTROW_ABUSE_CLOSE_SEED";
constexpr int kChildTimeLimitMs = 60000;

// The child's side: play, close at the seed's moment, and let the program end.
int RunChild(unsigned seed) {
  QApplication& app = App();
  app.setQuitOnLastWindowClosed(true);
  QTemporaryDir folder;
  std::mt19937 rng(seed);

  AbusedWindow abused;
  TfrmMain& window = abused.window;
  window.show();
  Monkey::Options options;
  options.seed = seed;
  options.scriptMs = kChildTimeLimitMs;  // the close comes long before
  options.watchdogMs = kChildTimeLimitMs;
  options.closeAtMs = std::uniform_int_distribution<int>(150, 4000)(rng);
  options.closeOnlyWithModal = seed % 2 == 0;
  if (seed % 3 == 0) {
    // In the middle of a clear animation; failing that, a while later.
    abused.closeInClear = true;
    options.closeAtMs += 8000;
  }
  options.pictures = MakePictureFiles(folder.path(), rng);
  bool monkeyDone = false;
  Monkey monkey(abused, options, [&] { monkeyDone = true; });
  monkey.Start();
  const int code = app.exec();

  int failures = 0;
  auto fail = [&](const std::string& what) {
    ++failures;
    std::printf("FAULT: %s\n", what.c_str());
  };
  if (code != 0) fail("the application's exit code is " + std::to_string(code));
  if (!abused.closed) fail("the program ended before the close");
  if (window.isVisible()) fail("the window is still shown");
  if (abused.startsRunning() != 0) fail("a Start command had not returned");
  if (abused.dialogsAfterClose != 0) fail("a game's dialog came up after the close");
  if (!abused.insanity().empty()) fail("insane state: " + abused.insanity());
  ScoreTable table;
  table.LoadScores(AppFile(QStringLiteral("SCORE.DAT")).toStdString());
  for (int row = 1; row < ScoreRows; ++row)
    if (table.Rows()[row - 1].Score < table.Rows()[row].Score) fail("Top 10 out of order");
  std::printf(
      "seed %u: closed %s at %d ms%s after %d keys, %d commands (%d "
      "Starts inside a game), "
      "%d cells shrunk\n",
      seed, abused.closedInClear ? "in a clear animation" : "on a step", int(abused.closedAtMs),
      monkey.closedWithModal ? " with a box up" : "", monkey.keys, monkey.commands,
      monkey.nestedStarts, abused.shrinks);
  for (const std::string& line : monkey.log) std::printf("  %s\n", line.c_str());
  std::fflush(stdout);
  return failures == 0 ? 0 : 3;
}

struct ChildResult {
  bool ended = false;
  int status = 0;
  std::string output;
};

ChildResult RunSeedInChild(unsigned seed) {
  char outputName[] = "/tmp/glintrow_abuse_close_XXXXXX";
  const int output = mkstemp(outputName);
  ChildResult result;
  if (output < 0) return result;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(output, STDOUT_FILENO);
    dup2(output, STDERR_FILENO);
    setenv(kSeedVariable, std::to_string(seed).c_str(), 1);
    execl("/proc/self/exe", "abuse_close_child", "--gtest_filter=AbuseCloseTest.*", nullptr);
    _exit(127);
  }
  close(output);
  if (pid < 0) return result;
  // Sleep until the child ends or its time is up.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  pollfd wait{pidfd, POLLIN, 0};
  result.ended = pidfd >= 0 && poll(&wait, 1, kChildTimeLimitMs + 20000) == 1;
  if (!result.ended) kill(pid, SIGKILL);
  waitpid(pid, &result.status, 0);
  if (pidfd >= 0) close(pidfd);
  std::ifstream in(outputName);
  std::ostringstream text;
  text << in.rdbuf();
  result.output = text.str();
  unlink(outputName);
  return result;
}

TEST(AbuseCloseTest, ClosingAtARandomMomentEndsTheProgram) {
  if (const char* seed = std::getenv(kSeedVariable)) {
    // Inside the child: its verdict is its exit code.
    std::exit(RunChild(static_cast<unsigned>(std::strtoul(seed, nullptr, 10))));
  }
  for (unsigned seed = 1; seed <= 8; ++seed) {
    const ChildResult child = RunSeedInChild(seed);
    ASSERT_TRUE(child.ended) << "seed " << seed << ": the program did not end\n" << child.output;
    EXPECT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0)
        << "seed " << seed << ": " << (WIFSIGNALED(child.status) ? "killed by signal " : "exit ")
        << (WIFSIGNALED(child.status) ? WTERMSIG(child.status) : WEXITSTATUS(child.status)) << "\n"
        << child.output;
    // The first line of the child's report, for the log.
    const std::size_t at = child.output.find("seed ");
    if (at != std::string::npos)
      std::printf("%s\n", child.output.substr(at, child.output.find('\n', at) - at).c_str());
  }
}

}  // namespace
}  // namespace glintrow
