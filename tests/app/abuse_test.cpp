// A seeded monkey plays the real window for a few seconds per seed: thousands
// of keys, every menu command, paints during clear animations, games started
// inside games, every box answered at a random moment. Nothing may crash or
// hang, the rules' state stays sane, every game ends, and the saved table stays
// whole.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QRegularExpression>
#include <QTemporaryDir>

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

// Every message box the player can bring up with these commands and files.
bool ExpectedBoxText(const std::string& text) {
  static const QRegularExpression kTexts[] = {
      QRegularExpression(QStringLiteral("^Please enter a valid name\\.?$")),
      QRegularExpression(QStringLiteral("^Unknown picture file extension \\(\\.[^)]*\\)$")),
      QRegularExpression(QStringLiteral("^Cannot open file .+$")),
      QRegularExpression(QStringLiteral("^JPEG error #\\d+ in .+: [a-z][^.]*$")),
      QRegularExpression(QStringLiteral("^(Bitmap|PNG|GIF) image is not valid: .+$")),
      QRegularExpression(QStringLiteral("^Cannot open (/|mailto:|https:).+$")),
  };
  const QString t = QString::fromStdString(text);
  // The error box ends a message with a full stop.
  const QString message = t.endsWith(QLatin1Char('.')) ? t.chopped(1) : t;
  for (const QRegularExpression& re : kTexts)
    if (re.match(message).hasMatch()) return true;
  return false;
}

std::string Tail(const std::vector<std::string>& log) {
  std::string out;
  for (const std::string& line : log) out += "  " + line + "\n";
  return out;
}

class AbuseTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(AbuseTest, TheWindowSurvivesAPlayerWhoMashesEverything) {
  App().setQuitOnLastWindowClosed(false);  // the next seed gets a window of its own
  const unsigned seed = GetParam();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  std::mt19937 rng(seed);

  AbusedWindow abused;
  TfrmMain& window = abused.window;
  window.show();
  Monkey::Options options;
  options.seed = seed;
  options.scriptMs = 7000;
  options.untilClear = true;
  options.minKeys = 1001;
  options.pictures = MakePictureFiles(folder.path(), rng);

  QEventLoop loop;
  Monkey monkey(abused, options, [&] { loop.quit(); });
  monkey.Start();
  loop.exec();

  const std::string trail = "seed " + std::to_string(seed) + ", last steps:\n" + Tail(monkey.log);
  EXPECT_FALSE(monkey.watchdogFired) << trail;
  EXPECT_EQ(abused.insanity(), "") << trail;
  EXPECT_EQ(abused.startsRunning(), 0) << "a game did not end\n" << trail;
  EXPECT_TRUE(window.State().GameOver[0] && window.State().GameOver[1]) << trail;
  for (const std::string& kind : monkey.unknownBoxes) ADD_FAILURE() << "unexpected box " << kind;
  for (const std::string& text : monkey.boxTexts)
    EXPECT_TRUE(ExpectedBoxText(text)) << "unexpected message \"" << text << "\"\n" << trail;

  // The monkey really played: many keys, games started and some of them nested.
  EXPECT_GT(monkey.keys, 1000);
  EXPECT_GT(abused.startDialogs, 0);
  EXPECT_GT(abused.shrinks, 0) << "no clear animation ran";

  // The Top 10 table on disk is whole: ten rows, best first.
  ScoreTable table;
  table.LoadScores(AppFile(QStringLiteral("SCORE.DAT")).toStdString());
  for (int row = 1; row < ScoreRows; ++row)
    EXPECT_GE(table.Rows()[row - 1].Score, table.Rows()[row].Score) << "row " << row + 1;

  // And the window still works: a paint, then it closes without a box.
  window.repaint();
  EXPECT_TRUE(window.close());

  std::printf(
      "seed %u: %d keys, %d commands (%d Starts inside a game), %d "
      "paints, %d boxes "
      "answered, %d cells shrunk\n",
      seed, monkey.keys, monkey.commands, monkey.nestedStarts, monkey.paints, monkey.answered,
      abused.shrinks);
}

INSTANTIATE_TEST_SUITE_P(Seeds, AbuseTest, ::testing::Values(1u, 2u, 3u, 4u));

}  // namespace
}  // namespace glintrow
