// The wells' panel on its own, with no main window around it.
#include <gtest/gtest.h>

#include <QLabel>

#include "app/wells_panel.h"
#include "render/sprites.h"
#include "support/app_support.h"

namespace glintrow {
namespace {

// Members are built in the order declared and destroyed in reverse: the panel holds on to sprites
// and renderer, and the renderer to state, so the panel must stay last.
class WellsPanelTest : public ::testing::Test {
 protected:
  // The application comes before any widget.
  struct AppFirst {
    AppFirst() { testing::App(); }
  } app_;
  GameState state;
  Sprites sprites;
  BoardRenderer renderer{sprites, state};
  WellsPanel panel{nullptr, sprites, renderer};
};

TEST_F(WellsPanelTest, APauseCaptionIsCutToFitTheWellAndCentredOverIt) {
  struct Case {
    std::string caption;
    bool cut;
  };
  // Sixty of the widest letters cannot fit over a well; the two short captions must come back
  // unchanged.
  const Case cases[] = {{"Paused", false}, {"Paused by Ann", false}, {"Paused by " + std::string(60, 'W'), true}};
  for (const Case& c : cases) {
    panel.SetPauseCaption(QString::fromStdString(c.caption));
    const QString shown = panel.PauseCaption();
    EXPECT_EQ(shown != QString::fromStdString(c.caption), c.cut) << c.caption;
    const QWidget& cover = panel.PauseCoverOf(0);
    for (const QLabel* label : cover.findChildren<const QLabel*>()) {
      EXPECT_EQ(label->text(), shown);
      // The label has to keep 6 pixels from the cover's left edge and 4 from its right: on a cover
      // 100 wide it must lie between 6 and 96.
      EXPECT_GE(label->x(), 6) << c.caption;
      EXPECT_LE(label->x() + label->width(), cover.width() - 4) << c.caption;
    }
  }
}

TEST_F(WellsPanelTest, ResultsAndCoversShowAndHideTogether) {
  // isVisible() is true only when the parents are shown as well, so without this the checks for
  // visible labels and covers would fail.
  panel.show();
  panel.SetResult(1, QStringLiteral("Bob Wins!"));
  panel.ShowResults(true);
  EXPECT_TRUE(panel.ResultLabel(0).isVisible() && panel.ResultLabel(1).isVisible());
  EXPECT_EQ(panel.ResultLabel(1).text(), "Bob Wins!");
  panel.ShowResults(false);
  // The negated "or" fails if even one of the two stays up.
  EXPECT_FALSE(panel.ResultLabel(0).isVisible() || panel.ResultLabel(1).isVisible());
  panel.ShowPauseCovers(true);
  EXPECT_TRUE(panel.PauseCoverOf(0).isVisible() && panel.PauseCoverOf(1).isVisible());
  panel.ShowPauseCovers(false);
  EXPECT_FALSE(panel.PauseCoverOf(0).isVisible() || panel.PauseCoverOf(1).isVisible());
}

}  // namespace
}  // namespace glintrow
