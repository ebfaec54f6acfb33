/*
 * Builds a small fixed notice whose single button closes it as accepted; the dialog stores nothing
 * and hands back no more than that result.
 */
#include "app/frm_lose.h"

#include <QPushButton>

#include "app/controls.h"
#include "app/fonts.h"

namespace glintrow {

TfrmLose::TfrmLose(const QImage& tile, QWidget* parent)
    : BackdropDialog(parent, QStringLiteral("Game Over"), QSize(284, 164), &tile,
                     Placement::OnDesktop) {
  AddShadowCaption(this, QStringLiteral("Sorry. Game is over."), {40, 12},
                   PixelFont(kComicFont, 20), kRed);
  const QFont line = PixelFont(kComicFont, 16);
  AddShadowCaption(this, QStringLiteral("You may need little more practice"), {24, 52}, line,
                   kLime);
  AddShadowCaption(this, QStringLiteral("Press 'OK' to play again."), {56, 76}, line, kLime);

  btnOK = MakeDialogButton(this, QStringLiteral("&OK"), QRect(100, 116, 75, 25), kRed);
  // As the default button it also answers Enter, so the notice can be dismissed without the mouse.
  btnOK->setDefault(true);
  connect(btnOK, &QPushButton::clicked, this, [this] { accept(); });
}

}  // namespace glintrow
