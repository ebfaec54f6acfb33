// The fonts the windows are drawn with. The names are the ones the layout is
// written in; each maps to a free font of the same kind that Debian ships.
#pragma once

#include <QFont>
#include <QString>

namespace glintrow {

inline const QString kComicFont = QStringLiteral("Comic Sans MS");
inline const QString kSerifFont = QStringLiteral("Times New Roman");
inline const QString kDialogFont = QStringLiteral("MS Sans Serif");

// "Comic Sans MS" -> "Comic Neue", "Times New Roman" -> "Liberation Serif",
// "MS Sans Serif" -> "Liberation Sans". Call once, after the application object exists.
void InstallFontSubstitutions();

// A font of the given family whose characters are pixelHeight pixels high.
QFont PixelFont(const QString& family, int pixelHeight, bool bold = false);

}  // namespace glintrow
