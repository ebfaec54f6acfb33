// The wells drawn larger: the sprites come from sheets drawn at their size (never pixels
// of the 24-pixel sheet made bigger), and the renderer's places, background and clear
// animation follow the cell size.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <memory>
#include <vector>

#include "render/board_renderer.h"
#include "render/sprite_art.h"
#include "render/sprites.h"

namespace glintrow {
namespace {

class ScaledRenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "scaled_render_test";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
  }

  // Every sprite at the sprites' current size, in sheet order.
  static std::vector<QImage> Sheet(const Sprites& sprites) {
    std::vector<QImage> sheet;
    for (int c = 0; c < ColorCount; ++c) sheet.push_back(*sprites.Choose(gkBlock, c, 0));
    for (int c = 0; c < ColorCount; ++c) sheet.push_back(*sprites.Choose(gkDrip, c, 0));
    for (int c = 0; c < ColorCount; ++c)
      for (int f = 0; f < AnimationFrames; ++f) sheet.push_back(*sprites.Choose(gkWheel, c, f));
    for (int kind : {gkDiamond, gkIceVert, gkIceHorz, gkIceAll})
      for (int f = 0; f < AnimationFrames; ++f) sheet.push_back(*sprites.Choose(kind, 0, f));
    return sheet;
  }

  static int Opaque(const QImage& sprite) {
    int opaque = 0;
    for (int y = 0; y < sprite.height(); ++y)
      for (int x = 0; x < sprite.width(); ++x) opaque += qAlpha(sprite.pixel(x, y)) == 255;
    return opaque;
  }

  Sprites sprites_;
};

// The 2x, 3x and 5x sheets built in are what the sprite code draws at that size, and they
// carry detail of their own: a 1x pixel blown up would make every n x n block one colour.
TEST_F(ScaledRenderTest, LargerSheetsAreDrawnAtTheirOwnPixels) {
  for (int scale : {2, 3, 5}) {
    SCOPED_TRACE(testing::Message() << scale << "x");
    const std::vector<QImage> drawn = DrawSpriteSheet(scale);
    sprites_.SetCellPixels(CellSize * scale);
    const std::vector<QImage> built = Sheet(sprites_);
    ASSERT_EQ(built.size(), drawn.size());
    for (std::size_t i = 0; i < built.size(); ++i) {
      ASSERT_EQ(built[i].size(), QSize(CellSize * scale, CellSize * scale)) << i;
      EXPECT_EQ(built[i], drawn[i]) << "sprite " << i;
      int mixedBlocks = 0;
      for (int by = 0; by < CellSize; ++by)
        for (int bx = 0; bx < CellSize; ++bx) {
          const QRgb first = built[i].pixel(bx * scale, by * scale);
          bool mixed = false;
          for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx)
              mixed |= built[i].pixel(bx * scale + dx, by * scale + dy) != first;
          mixedBlocks += mixed;
        }
      EXPECT_GT(mixedBlocks, CellSize * CellSize / 10) << "sprite " << i << " looks blown up";
    }
  }
}

// Sizes between the sheets are made from the nearest sheet at or above them: the same
// drawing, one-bit masked, covering as much of its cell as the 24-pixel sprite does.
TEST_F(ScaledRenderTest, OtherSizesAreReducedFromTheNextLargerSheet) {
  const std::vector<QImage> design = Sheet(sprites_);
  for (int size : {30, 36, 60, 100, 113, 130}) {
    SCOPED_TRACE(testing::Message() << size << " pixels");
    sprites_.SetCellPixels(size);
    EXPECT_EQ(sprites_.CellPixels(), size);
    EXPECT_EQ(sprites_.ColorIcon(0).size(), QSize(size, size));
    const std::vector<QImage> sheet = Sheet(sprites_);
    for (std::size_t i = 0; i < sheet.size(); ++i) {
      ASSERT_EQ(sheet[i].size(), QSize(size, size)) << i;
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          const int a = qAlpha(sheet[i].pixel(x, y));
          ASSERT_TRUE(a == 0 || a == 255) << "sprite " << i << " alpha " << a;
        }
      const double covered = static_cast<double>(Opaque(sheet[i])) / (size * size);
      const double designCovered = static_cast<double>(Opaque(design[i])) / (CellSize * CellSize);
      EXPECT_NEAR(covered, designCovered, 0.06) << "sprite " << i;
    }
  }
  sprites_.SetCellPixels(CellSize);
  EXPECT_EQ(Sheet(sprites_)[0], design[0]) << "back at 24 pixels the design sheet again";
}

// The symbols' sheet follows the size as the plain one does.
TEST_F(ScaledRenderTest, SymbolsShowAtEverySize) {
  for (int size : {48, 40}) {
    sprites_.SetCellPixels(size);
    sprites_.SetSymbols(false);
    const QImage plain = *sprites_.Choose(gkBlock, 2, 0);
    sprites_.SetSymbols(true);
    const QImage marked = *sprites_.Choose(gkBlock, 2, 0);
    EXPECT_EQ(marked.size(), QSize(size, size));
    EXPECT_NE(plain, marked) << size;
    EXPECT_EQ(*sprites_.Choose(gkDiamond, 0, 1), Sheet(sprites_)[SheetDiamond + 1]);
    sprites_.SetSymbols(false);
    EXPECT_EQ(*sprites_.Choose(gkBlock, 2, 0), plain) << size;
  }
}

class ScaledWellTest : public ScaledRenderTest {
 protected:
  ScaledWellTest() {
    renderer_ = std::make_unique<BoardRenderer>(sprites_, state_);
    for (int p = 0; p < PlayerCount; ++p) renderer_->CreateBuffers(p);
    QImage slide(300, WellHeight, QImage::Format_RGB32);
    for (int y = 0; y < slide.height(); ++y)
      for (int x = 0; x < slide.width(); ++x) slide.setPixel(x, y, qRgb(x % 256, y % 256, (x * 7 + y) % 256));
    renderer_->SetSlide(0, slide);
    Place(2, 17, gkBlock, 3);
    Place(5, 10, gkWheel, 1);
    state_.CurrentPair[0].Pivot = Falling(1, 30, 4);
    state_.CurrentPair[0].Partner = Falling(1, 6, 0);
    state_.NextPair[0].Partner.Kind = gkBlock;
    state_.NextPair[0].Partner.Color = 5;
    state_.NextPair[0].Pivot.Kind = gkDrip;
    state_.NextPair[0].Pivot.Color = 1;
  }

  void Place(int col, int row, int kind, int color) {
    state_.Board[0](col, row).Kind = static_cast<std::uint8_t>(kind);
    state_.Board[0](col, row).Color = color;
  }
  static TFallingGem Falling(int col, int y, int color) {
    TFallingGem gem;
    gem.Col = col;
    gem.Y = y;
    gem.Kind = gkBlock;
    gem.Color = color;
    return gem;
  }

  // The sprite lies at (x, y) of the image: its opaque pixels exactly, the rest the
  // clean background.
  void ExpectSprite(const QImage& image, const QImage& background, QPoint at, const QImage& sprite) {
    for (int y = 0; y < sprite.height(); ++y)
      for (int x = 0; x < sprite.width(); ++x) {
        const QRgb s = sprite.pixel(x, y);
        const QRgb want = qAlpha(s) == 255 ? s : background.pixel(at.x() + x, at.y() + y);
        ASSERT_EQ(image.pixel(at.x() + x, at.y() + y), want) << "at " << x << "," << y;
      }
  }

  void Draw(int cell, double ratio = 1.0) {
    sprites_.SetCellPixels(cell);
    renderer_->SetCellPixels(cell, ratio);
    renderer_->RedrawWell(0);
  }

  GameState state_;
  std::unique_ptr<BoardRenderer> renderer_;
};

TEST_F(ScaledWellTest, GemsLieOnTheirCellsAtEveryCellSize) {
  for (int cell : {48, 36, 72, 24}) {
    SCOPED_TRACE(testing::Message() << cell << " pixels a cell");
    Draw(cell);
    const QImage& well = renderer_->Window(0);
    const QImage& view = renderer_->View(0);
    ASSERT_EQ(well.size(), QSize(BoardCols * cell, BoardRows * cell));
    ASSERT_EQ(renderer_->Next(0).size(), QSize(cell, 2 * cell));
    ExpectSprite(well, view, {2 * cell, 17 * cell}, *sprites_.Choose(gkBlock, 3, 0));
    ExpectSprite(well, view, {5 * cell, 10 * cell}, *sprites_.Choose(gkWheel, 1, 0));
    // A falling gem's pixel height is a design pixel height.
    ExpectSprite(well, view, {cell, 30 * cell / CellSize}, *sprites_.Choose(gkBlock, 4, 0));
    QImage black(cell, 2 * cell, QImage::Format_RGB32);
    black.fill(Qt::black);
    renderer_->DrawNextPair(0);
    ExpectSprite(renderer_->Next(0), black, {0, 0}, *sprites_.Choose(gkBlock, 5, 0));
    ExpectSprite(renderer_->Next(0), black, {0, cell}, *sprites_.Choose(gkDrip, 1, 0));
  }
}

// One design pixel of the picture a tick at any size, from a picture scaled from its
// source to the well's height.
TEST_F(ScaledWellTest, TheBackgroundMovesOneDesignPixelATick) {
  for (int cell : {24, 48, 72}) {
    SCOPED_TRACE(testing::Message() << cell << " pixels a cell");
    Draw(cell);
    const int k = cell / CellSize;
    EXPECT_EQ(renderer_->Slide(0).size(), QSize(300 * k, WellHeight * k));
    state_.TickCounter = 0;
    renderer_->RedrawWell(0);
    const QImage before = renderer_->View(0).copy();
    state_.TickCounter = 5;
    renderer_->RedrawWell(0);
    const QImage& after = renderer_->View(0);
    for (int y : {0, 100 * k, WellHeight * k - 1})
      for (int x = 0; x + 5 * k < after.width(); x += 7)
        ASSERT_EQ(after.pixel(x, y), before.pixel(x + 5 * k, y)) << x << "," << y;
  }
}

TEST_F(ScaledWellTest, BuffersCarryTheScreensPixelRatio) {
  Draw(36, 1.5);
  EXPECT_EQ(renderer_->Window(0).devicePixelRatio(), 1.5);
  EXPECT_EQ(renderer_->Window(0).deviceIndependentSize(), QSizeF(WellWidth, WellHeight));
  EXPECT_EQ(renderer_->Next(0).devicePixelRatio(), 1.5);
}

// The clear animation shrinks the cell 3 design pixels a side each step.
TEST_F(ScaledWellTest, TheClearAnimationShrinksByDesignPixels) {
  const int cell = 48;
  Draw(cell);
  const QImage& view = renderer_->View(0);
  for (int step = 1; step < ShrinkSteps; ++step) {
    renderer_->ShrinkCell(0, 2, 17, step);
    const QImage& well = renderer_->Window(0);
    const int inset = 6 * step;
    const QPoint corner(2 * cell, 17 * cell);
    for (int i = 0; i < cell; ++i) {
      // The ring outside the shrunk picture is the clean background again.
      for (const QPoint at : {QPoint(i, inset - 1), QPoint(inset - 1, i), QPoint(i, cell - inset),
                              QPoint(cell - inset, i)})
        ASSERT_EQ(well.pixel(corner + at), view.pixel(corner + at)) << step << " " << at.x() << "," << at.y();
    }
    // The middle still shows the gem's picture.
    EXPECT_NE(well.pixel(corner + QPoint(cell / 2, cell / 2)), view.pixel(corner + QPoint(cell / 2, cell / 2)));
  }
}

}  // namespace
}  // namespace glintrow
