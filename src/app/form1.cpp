/*
 * Lays out a fixed form over the backdrop tile: three shadowed headings and one button, all owned
 * by the form.
 */
#include "app/form1.h"

#include <QPushButton>

#include "app/controls.h"
#include "app/fonts.h"

namespace glintrow {

TForm1::TForm1(const QImage& tile, QWidget* parent)
    : BackdropDialog(parent, QStringLiteral("Game Over"), QSize(284, 185), &tile,
                     Placement::OnDesktop) {
  // Makes a black label at {66, 14} and a red one at {64, 12}; the returned pointer can be dropped
  // because the form deletes its children.
  AddShadowCaption(this, QStringLiteral("Congratulations!"), {64, 12}, PixelFont(kComicFont, 20),
                   kRed);
  const QFont line = PixelFont(kComicFont, 16);
  AddShadowCaption(this, QStringLiteral("You've made it to the Top 10 list."), {24, 52}, line,
                   kLime);
  AddShadowCaption(this, QStringLiteral("Enter your name below ..."), {48, 76}, line, kLime);
  btnOK = MakeDialogButton(this, QStringLiteral("OK"), QRect(100, 148, 75, 25), kRed);
}

}  // namespace glintrow
