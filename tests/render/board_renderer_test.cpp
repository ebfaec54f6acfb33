#include "render/board_renderer.h"
#include "render/backdrop.h"

#include <gtest/gtest.h>

#include <functional>

#include <QGuiApplication>
#include <QPainter>
#include <memory>
#include <random>
#include <vector>

namespace glintrow {
namespace {

// A test gem: a solid square whose top-left 4 x 4 corner is masked out.
QImage TestGem(QRgb color) {
  QImage image(CellSize, CellSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(color);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) image.setPixel(x, y, 0);
  return image;
}

// Red stays at 200 while green rises and blue falls by 10 per index, so colour 2 is (200, 20,
// 235). The blue keeps gems apart from the coded slides, whose blue is 7.
QRgb GemColor(int color) { return qRgb(200, 10 * color, 255 - 10 * color); }

// Column x of the slide is coded in its colour, so a view pixel tells which column
// of the picture it came from.
QImage CodedSlide(int width) {
  // Red holds the column's low byte and green the high one: column 300 becomes red 44, green 1.
  // RGB32 stores these values exactly, and the well's own height avoids scaling, which would mix
  // neighbouring columns.
  QImage slide(width, WellHeight, QImage::Format_RGB32);
  for (int y = 0; y < WellHeight; ++y)
    for (int x = 0; x < width; ++x) slide.setPixel(x, y, qRgb(x % 256, x / 256, 7));
  return slide;
}

// Reverses CodedSlide: red 44 and green 1 give 44 + 256 = 300. Blue is ignored, so a black pixel
// also reads as column 0.
int SlideColumnAt(const QImage& image, int x, int y = 0) {
  const QRgb pixel = image.pixel(x, y);
  return qRed(pixel) + 256 * qGreen(pixel);
}

// Records the calls in order and copies no pixels. The log grows until a test clears it.
class Screen : public WellScreen {
 public:
  void PresentWell(int p) override { log.push_back("well" + std::to_string(p)); }
  void PresentNext(int p) override { log.push_back("next" + std::to_string(p)); }
  std::vector<std::string> log;
};

class BoardRendererTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QGuiApplication keeps a reference to argc and uses argv for as long as it lives, so both
    // must outlast this function. An application that already exists is reused, because Qt allows
    // one per process.
    static int argc = 1;
    static char name[] = "board_renderer_test";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) app_ = new QGuiApplication(argc, argv);
  }

  BoardRendererTest() {
    sprites_ = std::make_unique<Sprites>();
    // The list is emptied first so that index c holds the gem of GemColor(c).
    sprites_->ImageListBlocks.images.clear();
    for (int c = 0; c < ColorCount; ++c)
      sprites_->ImageListBlocks.images.push_back(TestGem(GemColor(c)));
    // Drips get the same pictures as blocks, so a pixel check works for both kinds but cannot tell
    // them apart.
    sprites_->ImageListDrip.images = sprites_->ImageListBlocks.images;
    renderer_ = std::make_unique<BoardRenderer>(*sprites_, state_);
    renderer_->SetScreen(&screen_);
    for (int p = 0; p < PlayerCount; ++p) {
      renderer_->CreateBuffers(p);
      renderer_->SetSlide(p, CodedSlide(576));
    }
  }

  // Sets the kind and colour and leaves the cell's other fields as they were. The picture changes
  // at the next RedrawWell.
  void Place(int p, int col, int row, int kind, int color) {
    state_.Board[p](col, row).Kind = static_cast<std::uint8_t>(kind);
    state_.Board[p](col, row).Color = color;
  }

  // The column counts cells but y counts pixels: Falling(2, 30, 3) has its left edge at x = 48 and
  // its top at y = 30. Frame keeps its default.
  static TFallingGem Falling(int col, int y, int color, bool landed = false) {
    TFallingGem gem;
    gem.Col = col;
    gem.Y = y;
    gem.Kind = gkBlock;
    gem.Color = color;
    gem.Landed = landed;
    return gem;
  }

  // Checks that the gem of this colour covers the 24 x 24 square at (x, y) of the
  // well, its masked corner showing the background.
  void ExpectGemAt(int p, int x, int y, int color) {
    // Call this after RedrawWell. Offset 4 is the first solid pixel on the diagonal and offset 23
    // the last, so a gem shifted by one pixel along it is noticed.
    const QImage& window = renderer_->Window(p);
    const QImage& view = renderer_->View(p);
    EXPECT_EQ(window.pixel(x, y), view.pixel(x, y)) << "masked corner at " << x << "," << y;
    EXPECT_EQ(window.pixel(x + 4, y + 4), GemColor(color)) << "gem at " << x << "," << y;
    EXPECT_EQ(window.pixel(x + 23, y + 23), GemColor(color)) << "gem at " << x << "," << y;
  }
  // Comparing with View, not with a fixed colour, makes the check work at whatever position the
  // background has scrolled to.
  void ExpectBackgroundAt(int p, int x, int y) {
    EXPECT_EQ(renderer_->Window(p).pixel(x, y), renderer_->View(p).pixel(x, y))
        << "at " << x << "," << y;
  }

  static QGuiApplication* app_;
  // The renderer reads this state at each redraw, so tests may change it after construction.
  // Declared ahead of renderer_, it is also destroyed after it.
  GameState state_;
  std::unique_ptr<Sprites> sprites_;
  std::unique_ptr<BoardRenderer> renderer_;
  Screen screen_;
};

QGuiApplication* BoardRendererTest::app_ = nullptr;

TEST_F(BoardRendererTest, BuffersHaveTheWellAndPreviewSizes) {
  for (int p = 0; p < PlayerCount; ++p) {
    // 8 columns by 18 rows of 24-pixel cells give 192 x 432; the preview is two cells stacked.
    EXPECT_EQ(renderer_->Window(p).size(), QSize(192, 432));
    EXPECT_EQ(renderer_->View(p).size(), QSize(192, 432));
    EXPECT_EQ(renderer_->Next(p).size(), QSize(24, 48));
    EXPECT_EQ(renderer_->Slide(p).size(), QSize(576, 432));
  }
  renderer_->FreeBuffers();
  EXPECT_TRUE(renderer_->Window(0).isNull());
  renderer_->RedrawWell(0);  // nothing to draw into, nothing breaks
}

TEST_F(BoardRendererTest, RedrawPresentsTheWellThenThePreviewWhenItChanged) {
  renderer_->RedrawWell(1);
  EXPECT_EQ(screen_.log, (std::vector<std::string>{"well1", "next1"}));
  screen_.log.clear();
  // What was last shown is remembered per player: well 1 skips its preview here, while well 0,
  // drawn for the first time, still presents its own.
  renderer_->RedrawWell(1);  // the same pair: the preview's pixels are already shown
  renderer_->RedrawWell(0);
  EXPECT_EQ(screen_.log, (std::vector<std::string>{"well1", "well0", "next0"}));
  // Each of what the preview shows brings it back: a kind, a colour, a frame, either gem.
  const std::function<void(TFallingGem&)> changes[] = {
      [](TFallingGem& g) { g.Kind = g.Kind == gkBlock ? gkDrip : gkBlock; },
      [](TFallingGem& g) { g.Color = (g.Color + 1) % ColorCount; },
      [](TFallingGem& g) { g.Frame = (g.Frame + 1) % AnimationFrames; }};
  // Two gems times three changes make six rounds. The changes pile up in the state, so each redraw
  // differs from the one before in a single field.
  for (TFallingGem TPair::*gem : {&TPair::Partner, &TPair::Pivot}) {
    for (const auto& change : changes) {
      screen_.log.clear();
      change(state_.NextPair[1].*gem);
      renderer_->RedrawWell(1);
      EXPECT_EQ(screen_.log, (std::vector<std::string>{"well1", "next1"}));
    }
  }
  // New buffers start with nothing shown.
  renderer_->CreateBuffers(1);
  // The pair has not changed since the last redraw, so a second "next1" can only come from
  // CreateBuffers having forgotten what was shown.
  screen_.log.clear();
  renderer_->RedrawWell(1);
  EXPECT_EQ(screen_.log, (std::vector<std::string>{"well1", "next1"}));
}

TEST_F(BoardRendererTest, CellsAreDrawnAtTheirSquaresWithTheirMask) {
  Place(0, 3, 5, gkBlock, 2);
  Place(0, 0, 0, gkBlock, 4);
  Place(0, 7, 17, gkBlock, 1);
  Place(0, 4, 4, gkWheel, 9);  // a colour outside the table draws nothing
  renderer_->RedrawWell(0);
  ExpectGemAt(0, 72, 120, 2);
  ExpectGemAt(0, 0, 0, 4);
  ExpectGemAt(0, 168, 408, 1);
  // The middle of the cell is probed because a gem's masked corner would show background even if
  // the gem had been drawn. Below, x = 71 is the column just left of the gem that starts at 72.
  ExpectBackgroundAt(0, 96 + 12, 96 + 12);
  ExpectBackgroundAt(0, 71, 130);
  // The other well is untouched by this player's cells.
  renderer_->RedrawWell(1);
  ExpectBackgroundAt(1, 72 + 10, 120 + 10);
}

TEST_F(BoardRendererTest, FallingGemsAreDrawnAtTheirPixelHeightPartnerOnTop) {
  // The pivot covers rows 30 to 53 and the partner rows 10 to 33, so they share 30 to 33. Row 33
  // must show the partner and row 34 the pivot. The 10 added to x keeps clear of the masked
  // corner.
  state_.CurrentPair[0].Pivot = Falling(2, 30, 3);
  state_.CurrentPair[0].Partner = Falling(2, 10, 5);
  renderer_->RedrawWell(0);
  // The partner covers the pivot's upper rows where they overlap.
  EXPECT_EQ(renderer_->Window(0).pixel(48 + 10, 33), GemColor(5));
  EXPECT_EQ(renderer_->Window(0).pixel(48 + 10, 34), GemColor(3));
  EXPECT_EQ(renderer_->Window(0).pixel(48 + 10, 30 + 23), GemColor(3));
  ExpectBackgroundAt(0, 48 + 10, 30 + 24);
}

TEST_F(BoardRendererTest, AGemReachingAboveTheWellIsCutAtItsTopEdge) {
  state_.CurrentPair[0].Pivot = Falling(5, 14, 2);
  // Ten of the partner's 24 rows lie above the well, so rows 0 to 13 show the rest and the pivot
  // starts at row 14.
  state_.CurrentPair[0].Partner = Falling(5, -10, 4);
  renderer_->RedrawWell(0);
  EXPECT_EQ(renderer_->Window(0).pixel(120 + 10, 0), GemColor(4));
  EXPECT_EQ(renderer_->Window(0).pixel(120 + 10, 13), GemColor(4));
  EXPECT_EQ(renderer_->Window(0).pixel(120 + 10, 14), GemColor(2));
}

TEST_F(BoardRendererTest, LandedAndGameOverRules) {
  struct Case {
    const char* name;
    bool pivotLanded, partnerLanded, gameOver;
    bool pivotShown, partnerShown;
  };
  const Case cases[] = {
      {"both falling", false, false, false, true, true},
      {"pivot landed", true, false, false, false, true},
      {"partner landed", false, true, false, true, false},
      {"game over", false, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The two gems stand far apart so that neither can cover the other's probe. Both flags and
    // GameOver are set anew in each round, so nothing carries over from the case before.
    state_.CurrentPair[1].Pivot = Falling(1, 48, 0, c.pivotLanded);
    state_.CurrentPair[1].Partner = Falling(6, 100, 1, c.partnerLanded);
    state_.GameOver[1] = c.gameOver;
    Place(1, 0, 10, gkBlock, 2);  // lying gems are drawn whatever the flags
    renderer_->RedrawWell(1);
    const QImage& window = renderer_->Window(1);
    EXPECT_EQ(window.pixel(24 + 10, 48 + 10) == GemColor(0), c.pivotShown);
    EXPECT_EQ(window.pixel(144 + 10, 100 + 10) == GemColor(1), c.partnerShown);
    ExpectGemAt(1, 0, 240, 2);
  }
}

TEST_F(BoardRendererTest, PreviewShowsPartnerAbovePivotButOnlyPlainOrDripPivots) {
  struct Case {
    int pivotKind;
    bool pivotShown;
  };
  const Case cases[] = {{gkBlock, true},    {gkDrip, true},    {gkWheel, false},
                        {gkDiamond, false}, {gkIceAll, false}, {gkEmpty, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pivotKind);
    // The preview ignores Col: the gems have column 4, yet they are found at x = 10 of a picture
    // 24 pixels wide.
    state_.NextPair[0].Partner = Falling(4, 0, 2);
    state_.NextPair[0].Partner.Kind = gkDrip;
    state_.NextPair[0].Pivot = Falling(4, 24, 4);
    state_.NextPair[0].Pivot.Kind = static_cast<std::uint8_t>(c.pivotKind);
    renderer_->RedrawWell(0);
    const QImage& next = renderer_->Next(0);
    EXPECT_EQ(next.pixel(0, 0), qRgb(0, 0, 0)) << "masked corner on black";
    EXPECT_EQ(next.pixel(10, 10), GemColor(2));
    // Row 34 is 10 rows into the lower cell. The wheel follows a drip that was shown, so black
    // here also proves that the earlier pivot was wiped.
    EXPECT_EQ(next.pixel(10, 34), c.pivotShown ? GemColor(4) : qRgb(0, 0, 0));
  }
}

TEST_F(BoardRendererTest, BackgroundScrollsWithTheTickCounterAndWrapsAtItsOwnWidth) {
  struct Case {
    int width, counter;
    std::vector<std::pair<int, int>> viewToSlide;  // view column -> slide column
  };
  // The slide column is (view column + counter) modulo the slide's width. With width 576 and
  // counter 500, view column 76 gives 576, which wraps to 0. A slide 100 wide repeats inside the
  // 192-pixel view.
  const Case cases[] = {
      {576, 0, {{0, 0}, {191, 191}}},
      {576, 10, {{0, 10}, {191, 201}}},
      {576, 384, {{0, 384}, {191, 575}}},
      {576, 500, {{0, 500}, {75, 575}, {76, 0}, {191, 115}}},  // straddles the edge
      {576, 576, {{0, 0}, {191, 191}}},                        // the width looks like 0
      {576, 577, {{0, 1}, {191, 192}}},                        // and goes on from there
      {576, 576 * 3 + 7, {{0, 7}}},
      {100, 30, {{0, 30}, {69, 99}, {70, 0}, {169, 99}, {170, 0}, {191, 21}}},
      {100, 101, {{0, 1}, {98, 99}, {99, 0}}},
      {576, -10, {{0, 566}, {9, 575}, {10, 0}}},  // never negative
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width << " counter " << c.counter);
    renderer_->SetSlide(0, CodedSlide(c.width));
    state_.TickCounter = c.counter;
    renderer_->RedrawWell(0);
    EXPECT_EQ(state_.TickCounter, c.counter) << "the renderer leaves the counter alone";
    for (auto [view, slide] : c.viewToSlide) {
      EXPECT_EQ(SlideColumnAt(renderer_->View(0), view, 0), slide) << "view column " << view;
      // Reading the bottom row of the finished well, after the top row of the view, shows that the
      // background fills the full height and reaches the window.
      EXPECT_EQ(SlideColumnAt(renderer_->Window(0), view, 431), slide) << "view column " << view;
    }
  }
}

TEST_F(BoardRendererTest, WellsOfDifferentWidthsScrollWithoutDisturbingEachOther) {
  // The default pictures: 576 and 768 wide. The wider one keeps scrolling smoothly
  // past the narrower one's width instead of jumping back.
  renderer_->SetSlide(1, CodedSlide(768));
  for (int counter : {575, 576, 577, 700}) {
    state_.TickCounter = counter;
    renderer_->RedrawWell(0);
    renderer_->RedrawWell(1);
    // The narrow well wraps, so counter 700 shows column 124, while the 768-wide one still shows
    // column 700.
    EXPECT_EQ(SlideColumnAt(renderer_->View(0), 0), counter % 576);
    EXPECT_EQ(SlideColumnAt(renderer_->View(1), 0), counter) << "counter " << counter;
  }
  // A well without a picture is black and takes no part.
  renderer_->SetSlide(0, QImage());
  state_.TickCounter = 650;
  renderer_->RedrawWell(0);
  EXPECT_EQ(renderer_->Window(0).pixel(100, 100), qRgb(0, 0, 0));
  renderer_->RedrawWell(1);
  EXPECT_EQ(state_.TickCounter, 650);
  EXPECT_EQ(SlideColumnAt(renderer_->View(1), 0), 650);
}

TEST_F(BoardRendererTest, AWellRedrawnTickAfterTickShowsWhatAFreshRedrawShows) {
  // Each redraw starts from what the last one left, so gems that moved, cleared or
  // shrank must leave no trace: every frame is compared with the same state drawn
  // by a renderer that never drew before.
  QImage shortSlide = CodedSlide(300).copy(0, 0, 300, 200);
  struct Case {
    const char* what;
    QImage slide;
    int firstTick, ticks, step;
  };
  const Case cases[] = {
      {"a wide picture past its own width", CodedSlide(576), 0, 700, 1},
      {"leaps to the well's width and past the strip's end", CodedSlide(576), 0, 120, 191},
      {"a picture narrower than the well", CodedSlide(100), 40, 250, 1},
      {"a picture lower than the well", shortSlide, 0, 250, 3},
      {"no picture", QImage(), 0, 60, 1},
      {"a counter that jumps back", CodedSlide(576), 1000, 30, 1},
  };
  // Drips with a hole: two runs in each of the hole's rows.
  for (QImage& drip : sprites_->ImageListDrip.images)
    for (int y = 8; y < 16; ++y)
      for (int x = 10; x < 14; ++x) drip.setPixel(x, y, 0);
  std::mt19937 rng(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    renderer_->SetSlide(0, c.slide);
    state_.TickCounter = c.firstTick;
    for (int tick = 0; tick < c.ticks; ++tick) {
      state_.TickCounter += tick == 0 ? 0 : c.step + (c.step > 1 ? tick % 3 : 0);
      if (c.firstTick == 1000 && tick == 15) state_.TickCounter = 3;  // and on from there
      // A few cells change each tick; a pair falls a pixel at a time.
      for (int n = 0; n < 4; ++n) {
        const int col = static_cast<int>(rng() % BoardCols), row = static_cast<int>(rng() % BoardRows);
        const int kinds[] = {gkEmpty, gkBlock, gkDrip};
        Place(0, col, row, kinds[rng() % 3], static_cast<int>(rng() % ColorCount));
      }
      state_.CurrentPair[0].Pivot = Falling(tick % BoardCols, tick % 400, 1);
      state_.CurrentPair[0].Partner = Falling(tick % BoardCols, tick % 400 - 24, 2);
      renderer_->RedrawWell(0);
      if (tick % 7 == 3) {
        renderer_->ShrinkCell(0, tick % BoardCols, tick % BoardRows, 2);
        continue;  // the shrunk cell is put back by the next redraw
      }

      BoardRenderer fresh(*sprites_, state_);
      fresh.CreateBuffers(0);
      fresh.SetSlide(0, c.slide);
      fresh.ComposeWell(0);
      ASSERT_TRUE(renderer_->Window(0) == fresh.Window(0)) << "tick " << state_.TickCounter;
    }
  }
}

TEST_F(BoardRendererTest, SlidesOfAnotherHeightAreScaledToTheWell) {
  // Half the well's height, so both sides double: 96 x 216 becomes 192 x 432.
  QImage small(96, 216, QImage::Format_RGB32);
  small.fill(qRgb(10, 20, 30));
  renderer_->SetSlide(0, small);
  EXPECT_EQ(renderer_->Slide(0).size(), QSize(192, 432));
}

TEST_F(BoardRendererTest, ShrinkStepsCompoundOverTheCleanBackground) {
  // A plain background: the shrunk ring of background then matches it pixel for pixel.
  QImage plain(192, 432, QImage::Format_RGB32);
  plain.fill(qRgb(20, 30, 40));
  renderer_->SetSlide(0, plain);
  Place(0, 2, 3, gkBlock, 1);
  renderer_->RedrawWell(0);
  // A separate copy is needed because window, below, refers to the live buffer and follows every
  // ShrinkCell call.
  const QImage before = renderer_->Window(0).copy();
  const QRect cell = CellRect(2, 3);
  const QImage& window = renderer_->Window(0);

  renderer_->ShrinkCell(0, 2, 3, 0);
  EXPECT_EQ(window, before) << "step 0 puts the picture back unchanged";

  // The 24-pixel cell shrinks to 18, leaving (24 - 18) / 2 = 3 pixels on each side. The gem takes
  // offsets 3 to 20, so 2 and 21 must be background.
  renderer_->ShrinkCell(0, 2, 3, 1);
  // 18 x 18 inside a 3-pixel ring of background.
  ExpectBackgroundAt(0, cell.x() + 2, cell.y() + 12);
  ExpectBackgroundAt(0, cell.x() + 21, cell.y() + 12);
  EXPECT_EQ(window.pixel(cell.x() + 3 + 17, cell.y() + 3 + 17), GemColor(1));
  EXPECT_EQ(window.pixel(cell.x() + 12, cell.y() + 3), GemColor(1));
  // The masked corner, 4 source pixels, scales to 3 target pixels.
  ExpectBackgroundAt(0, cell.x() + 3 + 2, cell.y() + 3 + 2);
  EXPECT_EQ(window.pixel(cell.x() + 3 + 3, cell.y() + 3 + 3), GemColor(1));

  renderer_->ShrinkCell(0, 2, 3, 2);
  // 12 x 12: the whole 24 x 24 picture of step 1 (ring included) shrunk again, so
  // its outer pixels are background and the gem sits inside them.
  ExpectBackgroundAt(0, cell.x() + 5, cell.y() + 12);
  // Offset 6 is the first column of the 12-pixel picture, where the earlier 3-pixel ring has
  // halved to 1.5. Shrinking the original gem straight to 12 would put gem colour here, so this
  // probe proves that the steps compound.
  ExpectBackgroundAt(0, cell.x() + 6, cell.y() + 12);
  EXPECT_EQ(window.pixel(cell.x() + 12, cell.y() + 12), GemColor(1));
  ExpectBackgroundAt(0, cell.x() + 17, cell.y() + 12);
  ExpectBackgroundAt(0, cell.x() + 18, cell.y() + 12);
  // Nothing outside the cell changed.
  EXPECT_EQ(window.copy(0, 0, 192, cell.y()), before.copy(0, 0, 192, cell.y()));
  // QRect::bottom() is the last row inside the rectangle, hence the + 1 to start below the cell.
  EXPECT_EQ(window.copy(0, cell.bottom() + 1, 192, 432 - cell.bottom() - 1),
            before.copy(0, cell.bottom() + 1, 192, 432 - cell.bottom() - 1));
}

TEST_F(BoardRendererTest, DrawMaskedClipsAtTheEdges) {
  QImage target(30, 30, QImage::Format_RGB32);
  target.fill(qRgb(1, 2, 3));
  // The gem spans x from -10 to 13 and y from 20 to 43, so 14 columns and 10 rows remain inside
  // the target.
  DrawMasked(target, QPoint(-10, 20), TestGem(GemColor(0)));
  EXPECT_EQ(target.pixel(0, 29), GemColor(0));
  EXPECT_EQ(target.pixel(13, 29), GemColor(0));
  EXPECT_EQ(target.pixel(14, 29), qRgb(1, 2, 3));
  EXPECT_EQ(target.pixel(0, 19), qRgb(1, 2, 3));
}

TEST_F(BoardRendererTest, BackdropTilesFromTheCornerPastTheWindowSize) {
  QImage tile(96, 96, QImage::Format_RGB32);
  tile.fill(qRgb(0, 0, 0));
  // One white pixel marks each tile's origin. In 250 x 100 the origins fall at x = 0, 96, 192 and
  // y = 0, 96, the last column and row of tiles being cut off.
  tile.setPixel(0, 0, qRgb(255, 255, 255));
  QImage window(250, 100, QImage::Format_RGB32);
  window.fill(qRgb(9, 9, 9));
  QPainter painter(&window);
  TileBackdrop(painter, QSize(250, 100), tile);
  // Painting must be finished before the image is read.
  painter.end();
  for (int x : {0, 96, 192})
    for (int y : {0, 96}) EXPECT_EQ(window.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
  // The far corner must be tile black; the (9, 9, 9) fill would mean a gap.
  EXPECT_EQ(window.pixel(249, 99), qRgb(0, 0, 0));
}

}  // namespace
}  // namespace glintrow
