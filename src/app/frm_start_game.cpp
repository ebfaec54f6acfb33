/*
 * Offers three lists and hands the selections over as one TGameSetup. Each showing first drops the
 * previous result, Start fills it and accepts, and Cancel rejects without filling it, so the
 * caller can tell the outcomes apart by whether a value is present.
 */
#include "app/frm_start_game.h"

#include <QComboBox>
#include <QPushButton>
#include <QShowEvent>

#include "app/controls.h"
#include "app/error_box.h"
#include "app/fonts.h"

namespace glintrow {

TfrmStartGame::TfrmStartGame(const QImage& tile, QWidget* parent)
    : BackdropDialog(parent, QStringLiteral("Start Game"), QSize(433, 194), &tile,
                     Placement::OnOwner) {
  const QFont heading = PixelFont(kComicFont, 20);
  AddShadowCaption(this, QStringLiteral("Choose game mode:"), {68, 16}, heading, kRed);
  AddShadowCaption(this, QStringLiteral("Choose game difficulty:"), {28, 56}, heading, kRed);
  AddShadowCaption(this, QStringLiteral("Choose game level:"), {76, 96}, heading, kRed);

  // The order matters: btnStartClick stores the index itself as the mode, so Single Player is 0
  // and Two Player is 1.
  cbGameMode = MakeChoiceList(this, {260, 20},
                              {QStringLiteral("Single Player"), QStringLiteral("Two Player")});
  cbGameDiff = MakeChoiceList(this, {260, 60}, DifficultyChoices());
  cbGameLevel = MakeChoiceList(this, {260, 100}, LevelChoices());

  new EtchedLine(this, QRect(20, 132, 401, 10), EtchedLine::Edge::Bottom);

  btnStart = MakeDialogButton(this, QStringLiteral("&Start"), QRect(128, 156, 75, 25), kRed);
  btnCancel = MakeDialogButton(this, QStringLiteral("&Cancel"), QRect(244, 156, 75, 25), kRed);
  btnStart->setDefault(true);
  connect(btnStart, &QPushButton::clicked, this,
          [this] { RunGuarded(this, [this] { btnStartClick(); }); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TfrmStartGame::showEvent(QShowEvent* event) {
  BackdropDialog::showEvent(event);
  // Without this, a showing left by Cancel would still report the setup of an earlier Start.
  chosen_.reset();
  btnStart->setFocus(Qt::OtherFocusReason);
}

void TfrmStartGame::btnStartClick() {
  // Mode and level are the plain list indexes; only the difficulty goes through a lookup.
  chosen_ = TGameSetup{cbGameMode->currentIndex(), DifficultyForIndex(cbGameDiff->currentIndex()),
                       cbGameLevel->currentIndex()};
  accept();
}

}  // namespace glintrow
