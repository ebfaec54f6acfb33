/*
 * Checks the sprite images a Sprites object holds against what the drawing functions produce now,
 * and checks its lookups for size, mask, colour and range. One Sprites object is built for the
 * whole suite, once a QGuiApplication exists, and is read through a const reference. Tests that
 * turn symbols on or off make an object of their own and compare it with that shared plain one.
 * Helpers flatten the sets into lists of pointers, and the sheet comparisons go index by index, so
 * the order in which a list is filled matters.
 */
#include "render/sprites.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/types.h"

namespace glintrow {
namespace {

class SpritesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!QGuiApplication::instance()) {
      // QGuiApplication keeps referring to argc and argv for as long as it lives, so they are
      // static like the application itself. The application goes at program exit, after
      // TearDownTestSuite has deleted the sprites.
      static int argc = 1;
      static char name[] = "sprites_test";
      static char* argv[] = {name, nullptr};
      static QGuiApplication app(argc, argv);
    }
    sprites_ = new Sprites();
  }
  static void TearDownTestSuite() {
    delete sprites_;
    sprites_ = nullptr;
  }
  static const Sprites& S() { return *sprites_; }
  static Sprites* sprites_;
};
Sprites* SpritesTest::sprites_ = nullptr;

// Pairs each set with a name for failure traces; the wheels become Wheel0, Wheel1 and so on, one
// for each colour. The pointers lead into s, which must outlive the result.
std::vector<std::pair<std::string, const SpriteSet*>> AllSets(const Sprites& s) {
  std::vector<std::pair<std::string, const SpriteSet*>> sets = {
      {"Blocks", &s.ImageListBlocks},     {"Diamond", &s.ImageListDiamond},
      {"Drip", &s.ImageListDrip},         {"IceVert", &s.ImageListIceVert},
      {"IceHorz", &s.ImageListIceHorz},   {"IceAll", &s.ImageListIceAll}};
  for (int c = 0; c < ColorCount; ++c) {
    sets.push_back({"Wheel" + std::to_string(c), &s.ImageListWheel[c]});
  }
  return sets;
}

TEST_F(SpritesTest, EverySetHasItsCountOfOneBitMaskedImages) {
  // Lists only the sets that do not hold four images. These two are indexed by colour, the others
  // by animation frame.
  const std::map<std::string, int> counts = {{"Blocks", 6}, {"Drip", 6}};
  for (const auto& [name, set] : AllSets(S())) {
    SCOPED_TRACE(name);
    const int expected = counts.contains(name) ? counts.at(name) : 4;
    ASSERT_EQ(static_cast<int>(set->images.size()), expected);
    for (const QImage& image : set->images) {
      EXPECT_EQ(image.size(), QSize(24, 24));
      EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
      int opaque = 0;
      for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
          const int a = qAlpha(image.pixel(x, y));
          // The mask has one bit: a pixel is fully clear or fully solid. ASSERT ends the test at
          // the first bad pixel, where EXPECT could report up to 576 for one image.
          ASSERT_TRUE(a == 0 || a == 255) << "alpha " << a << " at " << x << "," << y;
          opaque += a == 255;
        }
      }
      // Something is drawn, and it leaves the background showing somewhere.
      EXPECT_GT(opaque, 100);
      EXPECT_LT(opaque, 24 * 24);
    }
  }
}

// The sheet built into the program is what the sprite code draws now, in the same places.
TEST_F(SpritesTest, TheBuiltInSheetIsTheDrawnOne) {
  const std::vector<QImage> drawn = DrawSpriteSheet();
  ASSERT_EQ(static_cast<int>(drawn.size()), SpriteSheetCount);
  const Sprites& s = S();
  // The order has to be that of DrawSpriteSheet: blocks, drips, wheels by colour, then the diamond
  // and the ices. AllSets puts the diamond second, so its order would not fit here.
  std::vector<const QImage*> built;
  for (const QImage& image : s.ImageListBlocks.images) built.push_back(&image);
  for (const QImage& image : s.ImageListDrip.images) built.push_back(&image);
  for (const SpriteSet& wheel : s.ImageListWheel)
    for (const QImage& image : wheel.images) built.push_back(&image);
  for (const SpriteSet* set : {&s.ImageListDiamond, &s.ImageListIceVert, &s.ImageListIceHorz,
                               &s.ImageListIceAll})
    for (const QImage& image : set->images) built.push_back(&image);
  // The loop below indexes both lists with i, so unequal lengths must stop the test first.
  ASSERT_EQ(built.size(), drawn.size());
  for (std::size_t i = 0; i < drawn.size(); ++i) EXPECT_EQ(*built[i], drawn[i]) << "sprite " << i;
}

TEST_F(SpritesTest, FramesAndColoursDiffer) {
  for (const auto& [name, set] : AllSets(S())) {
    SCOPED_TRACE(name);
    for (size_t i = 0; i < set->images.size(); ++i) {
      // Starting at i + 1 compares each pair once and no image with itself: four frames give 6
      // pairs, six colours give 15.
      for (size_t j = i + 1; j < set->images.size(); ++j) {
        EXPECT_NE(set->images[i], set->images[j]) << i << " and " << j;
      }
    }
  }
  // The loop above compares images within one set; this one compares the first frame of wheel 0
  // with that of each later wheel.
  for (int c = 1; c < ColorCount; ++c) {
    EXPECT_NE(S().ImageListWheel[0].images[0], S().ImageListWheel[c].images[0]);
  }
}

TEST_F(SpritesTest, ChooseFollowsKindColourAndFrame) {
  const Sprites& s = S();
  // Colours -1 and 6 have no entry in the coloured sets, yet these kinds must still return an
  // image. The comparisons are of addresses: Choose points into the set's own images.
  for (int color = -1; color <= 6; ++color) {
    for (int frame = 0; frame < 4; ++frame) {
      // A diamond and the ices look the same whatever their colour.
      EXPECT_EQ(s.Choose(gkDiamond, color, frame), &s.ImageListDiamond.images[frame]);
      EXPECT_EQ(s.Choose(gkIceVert, color, frame), &s.ImageListIceVert.images[frame]);
      EXPECT_EQ(s.Choose(gkIceHorz, color, frame), &s.ImageListIceHorz.images[frame]);
      EXPECT_EQ(s.Choose(gkIceAll, color, frame), &s.ImageListIceAll.images[frame]);
    }
  }
  for (int color = 0; color < ColorCount; ++color) {
    for (int frame = 0; frame < 4; ++frame) {
      // Plain gems and drips go by colour alone.
      EXPECT_EQ(s.Choose(gkBlock, color, frame), &s.ImageListBlocks.images[color]);
      EXPECT_EQ(s.Choose(gkDrip, color, frame), &s.ImageListDrip.images[color]);
      // A wheel uses both numbers: the colour picks the set and the frame picks the image in it.
      EXPECT_EQ(s.Choose(gkWheel, color, frame), &s.ImageListWheel[color].images[frame]);
    }
  }
  // Ties the named colour to its place in the table, which the loops above, using bare numbers, do
  // not: gcRed is index 1.
  EXPECT_EQ(s.Choose(gkWheel, gcRed, 2), &s.ImageListWheel[1].images[2]);
}

TEST_F(SpritesTest, NothingIsDrawnOutsideTheTable) {
  const Sprites& s = S();
  struct Case {
    int kind, color, frame;
  };
  // Covers kinds with no sprites, colours just outside 0 to 5 for the coloured kinds, and frames
  // below 0 or above 3 for the animated ones.
  const Case cases[] = {
      {gkEmpty, 0, 0},   {0, 3, 2},         {8, 0, 0},        {-1, 0, 0},      {255, 1, 1},
      {gkWheel, -1, 0},  {gkWheel, 6, 0},   {gkWheel, 0, 4},  {gkWheel, 0, -1}, {gkBlock, 6, 0},
      {gkBlock, -1, 0},  {gkDrip, 6, 0},    {gkDiamond, 0, 4}, {gkIceVert, 0, 4},
      {gkIceHorz, 0, -1}, {gkIceAll, 0, 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s.Choose(c.kind, c.color, c.frame), nullptr)
        << "kind " << c.kind << " colour " << c.color << " frame " << c.frame;
  }
}

TEST_F(SpritesTest, BackdropTileAndColourIcons) {
  const QImage& tile = S().BackdropTile();
  ASSERT_EQ(tile.size(), QSize(96, 96));
  // Decoded from the built-in JPEG: warm (red over blue) and textured, not a flat fill.
  std::set<QRgb> colours;
  for (int y = 0; y < 96; ++y) {
    for (int x = 0; x < 96; ++x) {
      const QRgb p = tile.pixel(x, y);
      EXPECT_GT(qRed(p), qBlue(p));
      // The set keeps each colour once, so a flat fill would leave a single entry out of 9216
      // pixels.
      colours.insert(p);
    }
  }
  EXPECT_GT(colours.size(), 100u);

  for (int c = 0; c < ColorCount; ++c) {
    SCOPED_TRACE(c);
    const QImage& icon = S().ColorIcon(c);
    ASSERT_EQ(icon.size(), QSize(24, 24));
    EXPECT_EQ(qAlpha(icon.pixel(12, 12)), 255);
    // The mask drops the alpha byte, so only the colour is tested: opaque black, 0xff000000,
    // becomes 0.
    EXPECT_EQ(icon.pixel(0, 0) & 0xffffff, 0u);  // black ground in the cut corner
    EXPECT_EQ(icon.pixel(12, 12), S().ImageListBlocks.images[c].pixel(12, 12));
  }
  // A colour outside the table throws here, whereas Choose answers with nullptr.
  EXPECT_THROW(S().ColorIcon(6), std::out_of_range);
}

// The coloured sets: plain gems, drips and wheels, in sheet order.
std::vector<const QImage*> ColouredSprites(const Sprites& s) {
  // This is the order of the whole symbol sheet and of the start of the plain sheet, so one index
  // means the same sprite in all three lists. The pointers lead into s.
  std::vector<const QImage*> out;
  for (const QImage& image : s.ImageListBlocks.images) out.push_back(&image);
  for (const QImage& image : s.ImageListDrip.images) out.push_back(&image);
  for (const SpriteSet& wheel : s.ImageListWheel)
    for (const QImage& image : wheel.images) out.push_back(&image);
  return out;
}

// Where two images of one size differ.
std::vector<bool> Difference(const QImage& a, const QImage& b) {
  // Goes row by row, so pixel (x, y) is entry y * width + x: in a 24 by 24 image, (3, 2) is entry
  // 51. Image b must be at least as large as a.
  std::vector<bool> out;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) out.push_back(a.pixel(x, y) != b.pixel(x, y));
  return out;
}

TEST_F(SpritesTest, SymbolsMarkEveryColouredSpriteInsideItsOutline) {
  Sprites marked;
  // Symbols are set on a separate object because the shared one has to stay plain to be compared
  // with.
  marked.SetSymbols(true);
  ASSERT_TRUE(marked.Symbols());
  const std::vector<QImage> drawn = DrawSymbolSheet();
  const std::vector<const QImage*> plain = ColouredSprites(S());
  const std::vector<const QImage*> built = ColouredSprites(marked);
  ASSERT_EQ(built.size(), drawn.size());
  ASSERT_EQ(built.size(), plain.size());
  for (std::size_t i = 0; i < built.size(); ++i) {
    SCOPED_TRACE(i);
    // Built in as drawn now; the symbol changes the picture but not its mask.
    EXPECT_EQ(*built[i], drawn[i]);
    EXPECT_NE(*built[i], *plain[i]);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x)
        ASSERT_EQ(qAlpha(built[i]->pixel(x, y)), qAlpha(plain[i]->pixel(x, y))) << x << "," << y;
  }
  // The colourless gems carry no symbol.
  EXPECT_EQ(marked.ImageListDiamond.images, S().ImageListDiamond.images);
  EXPECT_EQ(marked.ImageListIceAll.images, S().ImageListIceAll.images);
  // The quota panels' gems follow.
  for (int c = 0; c < ColorCount; ++c) {
    EXPECT_NE(marked.ColorIcon(c), S().ColorIcon(c));
    EXPECT_EQ(marked.ColorIcon(c).pixel(12, 12), marked.ImageListBlocks.images[c].pixel(12, 12));
  }
}

TEST_F(SpritesTest, EachColourHasItsOwnSymbolShape) {
  Sprites marked;
  marked.SetSymbols(true);
  // Each shape marks the pixels where the symbol changed the plain gem. Comparing these marks
  // rather than the pictures leaves out the gems' own colours, which differ anyway.
  std::vector<std::vector<bool>> shapes;
  for (int c = 0; c < ColorCount; ++c)
    shapes.push_back(Difference(S().ImageListBlocks.images[c], marked.ImageListBlocks.images[c]));
  for (int a = 0; a < ColorCount; ++a) {
    for (int b = a + 1; b < ColorCount; ++b) {
      int differ = 0;
      // Counts the positions marked in one shape but not in the other; at least 20 of the 576 must
      // differ.
      for (std::size_t i = 0; i < shapes[a].size(); ++i) differ += shapes[a][i] != shapes[b][i];
      EXPECT_GE(differ, 20) << "the symbols of colours " << a << " and " << b << " look alike";
    }
  }
}

TEST_F(SpritesTest, SymbolsOffGiveBackThePlainArtworkExactly) {
  Sprites s;
  s.SetSymbols(true);
  // Switching on first makes this a test of restoring the artwork, not just of a new object's
  // starting state.
  s.SetSymbols(false);
  EXPECT_FALSE(s.Symbols());
  const std::vector<QImage> drawn = DrawSpriteSheet();
  const std::vector<const QImage*> coloured = ColouredSprites(s);
  // The plain sheet is longer than this list, as the colourless sprites follow the coloured ones,
  // so the loop ends with the shorter list.
  for (std::size_t i = 0; i < coloured.size(); ++i) EXPECT_EQ(*coloured[i], drawn[i]) << i;
  for (int c = 0; c < ColorCount; ++c) EXPECT_EQ(s.ColorIcon(c), S().ColorIcon(c));
}

}  // namespace
}  // namespace glintrow
