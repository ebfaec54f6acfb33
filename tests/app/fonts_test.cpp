/*
 * Asks for each layout family in bold at three pixel sizes and checks QFontInfo, which reports the
 * font that was really matched and not the one requested, so the free fonts must be installed
 * here.
 */
#include "app/fonts.h"

#include <gtest/gtest.h>

#include <QFontInfo>

#include "support/app_support.h"

namespace glintrow {
namespace {

TEST(FontsTest, TheLayoutsFontsMapToDebiansFreeFontsAtPixelSizes) {
  testing::App();
  const std::pair<QString, QString> families[] = {
      {kComicFont, "Comic Neue"},
      {kSerifFont, "Liberation Serif"},
      {kDialogFont, "Liberation Sans"},
  };
  for (const auto& [asked, got] : families) {
    for (int pixels : {11, 16, 24}) {
      const QFontInfo info(PixelFont(asked, pixels, true));
      EXPECT_EQ(info.family(), got) << asked.toStdString();
      EXPECT_EQ(info.pixelSize(), pixels) << asked.toStdString();
      EXPECT_TRUE(info.bold());
    }
  }
}

}  // namespace
}  // namespace glintrow
