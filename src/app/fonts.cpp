#include "app/fonts.h"

namespace glintrow {

void InstallFontSubstitutions() {
  QFont::insertSubstitution(kComicFont, QStringLiteral("Comic Neue"));
  QFont::insertSubstitution(kSerifFont, QStringLiteral("Liberation Serif"));
  QFont::insertSubstitution(kDialogFont, QStringLiteral("Liberation Sans"));
}

QFont PixelFont(const QString& family, int pixelHeight, bool bold) {
  QFont font(family);
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  // Small captions over a busy backdrop read best with crisp edges; full hinting
  // snaps the glyphs to the pixel grid and keeps the sizes exact.
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

}  // namespace glintrow
