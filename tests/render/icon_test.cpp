// The game's icon: any size a desktop asks for, the gems opaque, the corners see-through.
#include <QGuiApplication>
#include <gtest/gtest.h>

#include "render/sprites.h"

namespace glintrow {
namespace {

class IconTest : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() {
    if (!QGuiApplication::instance()) {
      static int argc = 1;
      static char name[] = "icon_test";
      static char* argv[] = {name, nullptr};
      static QGuiApplication app(argc, argv);
    }
  }
};

TEST_P(IconTest, TwoGemsOnAClearGround) {
  const int size = GetParam();
  const QImage icon = DrawGameIcon(size);
  ASSERT_EQ(icon.size(), QSize(size, size));
  ASSERT_TRUE(icon.hasAlphaChannel());
  auto alpha = [&icon](double x, double y) {
    return qAlpha(icon.pixel(static_cast<int>(x * (icon.width() - 1)),
                             static_cast<int>(y * (icon.height() - 1))));
  };
  // The corners off the diagonal are empty; the gems' middles are solid.
  EXPECT_EQ(alpha(1, 0), 0);
  EXPECT_EQ(alpha(0, 1), 0);
  EXPECT_EQ(alpha(0.3, 0.3), 255);
  EXPECT_EQ(alpha(0.7, 0.7), 255);
  // Blue up left, red down right.
  const QColor upper = icon.pixelColor(size * 3 / 10, size * 3 / 10);
  const QColor lower = icon.pixelColor(size * 7 / 10, size * 7 / 10);
  EXPECT_GT(upper.blue(), upper.red());
  EXPECT_GT(lower.red(), lower.blue());
}

INSTANTIATE_TEST_SUITE_P(Sizes, IconTest, ::testing::Values(16, 22, 32, 48, 64, 128, 256, 512));

}  // namespace
}  // namespace glintrow
