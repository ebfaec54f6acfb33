// The wells' panel on the stage that fills the window: drawn as large as fits, centred,
// at whole device pixels a cell, and exactly the design at the design's size.
#include <gtest/gtest.h>

#include <QLabel>
#include <cmath>
#include <map>

#include "app/controls.h"
#include "app/fonts.h"
#include "app/wells_panel.h"
#include "app/wells_stage.h"
#include "render/sprites.h"
#include "support/app_support.h"

namespace glintrow {
namespace {

class WellsStageTest : public ::testing::Test {
 protected:
  struct AppFirst {
    AppFirst() { testing::App(); }
  } app_;
  GameState state;
  Sprites sprites;
  BoardRenderer renderer{sprites, state};
  WellsPanel* panel = new WellsPanel(nullptr, sprites, renderer);
  WellsStage stage{nullptr, *panel};

  WellsStageTest() {
    for (int p = 0; p < PlayerCount; ++p) renderer.CreateBuffers(p);
    stage.show();
  }

  // Every widget of the panel: its place in the panel and its font size.
  std::map<const QObject*, std::pair<QRect, int>> Layout() const {
    std::map<const QObject*, std::pair<QRect, int>> layout;
    for (const QWidget* w : panel->findChildren<const QWidget*>())
      layout[w] = {QRect(w->mapTo(panel, QPoint(0, 0)), w->size()), w->font().pixelSize()};
    return layout;
  }
};

TEST_F(WellsStageTest, TheLayoutScalesUniformlyAndSitsInTheMiddle) {
  struct Case {
    QSize stage;
    int cell;
    QPoint panelAt;
  };
  const Case cases[] = {
      {{608, 454}, 24, {0, 0}},         // the design
      {{1000, 454}, 24, {196, 0}},      // wider only: the design, centred
      {{1216, 908}, 48, {0, 0}},        // twice
      {{1824, 1362}, 72, {0, 0}},       // three times
      {{1300, 908}, 48, {42, 0}},       // twice, letterboxed at the sides
      {{912, 1000}, 36, {0, 159}},      // one and a half, letterboxed above and below
      {{700, 500}, 26, {20, 4}},        // 26 / 24: rounded down to whole pixels a cell
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.stage.width() << "x" << c.stage.height());
    stage.resize(c.stage);
    const double s = c.cell / 24.0;
    auto scaled = [s](int v) { return static_cast<int>(std::lround(v * s)); };
    EXPECT_EQ(panel->CellPixels(), c.cell);
    EXPECT_DOUBLE_EQ(panel->Scale(), s);
    EXPECT_EQ(panel->size(), QSize(scaled(608), scaled(454)));
    EXPECT_EQ(panel->pos(), c.panelAt);
    for (int p = 0; p < PlayerCount; ++p) {
      const QWidget& well = panel->WellBox(p);
      EXPECT_EQ(QRect(well.mapTo(panel, QPoint(0, 0)), well.size()),
                QRect(scaled(100 + 204 * p) + scaled(6), scaled(4) + scaled(6), 8 * c.cell,
                      18 * c.cell + std::max(1, scaled(1))));
      EXPECT_EQ(renderer.Window(p).size(), QSize(8 * c.cell, 18 * c.cell));
      EXPECT_EQ(panel->NextBox(p).size(), QSize(c.cell, 2 * c.cell));
      EXPECT_EQ(panel->PauseCoverOf(p).geometry(), well.geometry());
      EXPECT_EQ(panel->LevelLabel(p).font().pixelSize(), scaled(16));
      EXPECT_EQ(panel->ResultLabel(p).font().pixelSize(), scaled(27));
      EXPECT_EQ(panel->ResultLabel(p).pos(), QPoint(scaled(48), scaled(108)));
      EXPECT_EQ(panel->QuotaLabel(p, 0).font().pixelSize(), scaled(16));
    }
    EXPECT_EQ(sprites.ColorIcon(0).size(), QSize(c.cell, c.cell));
    EXPECT_EQ(panel->Tile().size(), QSize(96 * c.cell / 24, 96 * c.cell / 24));
  }
}

// Drawn larger and back, every place and font is the design's again, and so are the
// places that follow from text set while larger.
TEST_F(WellsStageTest, BackAtTheDesignSizeEverythingIsWhereItWas) {
  stage.resize(608, 454);
  panel->SetResult(0, QStringLiteral("You Win!"));
  panel->SetPauseCaption(QStringLiteral("Paused"));
  const auto design = Layout();
  stage.resize(1824, 1362);
  panel->SetResult(0, QStringLiteral("You Win!"));
  panel->SetPauseCaption(QStringLiteral("Paused"));
  panel->ShowReplayCaption(QStringLiteral("Replay 2x"));
  EXPECT_NE(Layout(), design);
  stage.resize(608, 454);
  panel->ShowReplayCaption({});
  auto back = Layout();
  // The replay caption came later; everything else is as before.
  std::erase_if(back, [&](const auto& entry) { return !design.count(entry.first); });
  EXPECT_EQ(back, design);
}

// What others lay over a well while the panel is larger (a network game's names and
// covers, placed by WellRect, their fonts at design sizes) follows the next change of size.
TEST_F(WellsStageTest, WhatIsLaidOverAWellLaterScalesWithIt) {
  stage.resize(1216, 908);
  auto* cover = new QWidget(panel->WellFrame(0));
  cover->setGeometry(panel->WellRect(0));
  QLabel* name = MakeLabel(cover, QStringLiteral("Ann"), PixelFont(kComicFont, 16, true), kAqua);
  name->setGeometry(10, 20, 30, 16);
  // Scaled as soon as the events are handled.
  QCoreApplication::processEvents();
  EXPECT_EQ(cover->geometry(), panel->WellRect(0));
  EXPECT_EQ(name->geometry(), QRect(10, 20, 30, 16));
  EXPECT_EQ(name->font().pixelSize(), 32);
  stage.resize(1824, 1362);
  EXPECT_EQ(cover->geometry(), panel->WellRect(0));
  EXPECT_EQ(name->geometry(), QRect(15, 30, 45, 24));
  EXPECT_EQ(name->font().pixelSize(), 48);
  // Moved by its owner (the names placed again as a game starts), it keeps that place.
  name->move(60, 30);
  stage.resize(1216, 908);
  EXPECT_EQ(name->geometry(), QRect(40, 20, 30, 16));
  stage.resize(608, 454);
  EXPECT_EQ(cover->geometry(), panel->WellRect(0));
  EXPECT_EQ(name->geometry(), QRect(20, 10, 15, 8));
  EXPECT_EQ(name->font().pixelSize(), 16);
}

// On a screen of finer pixels the logical layout is the design's while the wells are drawn
// at the screen's pixels, one image pixel to one screen pixel.
TEST_F(WellsStageTest, FinerScreensDrawTheWellsAtTheirPixels) {
  EXPECT_EQ(WellsPanel::CellPixelsFor({608, 454}, {608, 454}, 2.0), 48);
  EXPECT_EQ(WellsPanel::CellPixelsFor({608, 454}, {608, 454}, 1.5), 36);
  EXPECT_EQ(WellsPanel::CellPixelsFor({608, 454}, {608, 454}, 1.25), 30);
  EXPECT_EQ(WellsPanel::CellPixelsFor({3840, 2160}, {608, 454}, 1.0), 114);
  EXPECT_EQ(WellsPanel::CellPixelsFor({500, 300}, {608, 454}, 1.0), 24) << "never below the design";
  stage.resize(608, 454);
  const auto design = Layout();
  panel->SetCellPixels(48, 2.0);
  EXPECT_EQ(Layout(), design);
  EXPECT_EQ(renderer.Window(0).size(), QSize(384, 864));
  EXPECT_EQ(renderer.Window(0).devicePixelRatio(), 2.0);
  EXPECT_EQ(panel->Tile().deviceIndependentSize(), QSizeF(96, 96));
}

// The well on the screen is the renderer's image pixel for pixel: nothing scales it on
// the way.
TEST_F(WellsStageTest, TheWellReachesTheScreenUnscaled) {
  stage.resize(1216, 908);
  renderer.RedrawWell(0);
  QWidget& well = panel->WellBox(0);
  const QImage shown = well.grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shown.copy(0, 0, 384, 864), renderer.Window(0));
}

}  // namespace
}  // namespace glintrow
