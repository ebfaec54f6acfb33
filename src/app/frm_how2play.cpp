#include "app/frm_how2play.h"

#include <QFontMetrics>
#include <QPushButton>

#include "app/controls.h"
#include "app/fonts.h"

namespace glintrow {
namespace {

// The four actions in the order the key map lists them.
constexpr const char* kActions[4] = {"Move Left ..... ", "Move Right ...", "Rotate ............",
                                     "Drop Down ...."};

constexpr int kClientWidth = 446;

}  // namespace

TfrmHow2Play::TfrmHow2Play(const QImage& tile, QWidget* parent)
    : BackdropDialog(parent, QStringLiteral("How To Play"), QSize(kClientWidth, 390), &tile,
                     Placement::OnDesktop) {
  const QFont section = PixelFont(kComicFont, 20);
  const QFont line = PixelFont(kComicFont, 16);

  // One column of actions and their keys; the key sits 104 pixels right of its action
  // and may reach `right`.
  auto keyColumn = [&](int column, int left, int top, int right) {
    for (int i = 0; i < 4; ++i) {
      const int y = top + 24 * i;
      AddShadowCaption(this, QString::fromLatin1(kActions[i]), {left, y}, line, kLime);
      KeyCaption& key = keyCaptions[column * kActionCount + i];
      // Key names are shown as they are, never as markup.
      key.shadow = MakeLabel(this, {}, line, Qt::black);
      key.shadow->setTextFormat(Qt::PlainText);
      key.shadow->move(left + 104 + 2, y + 2);
      key.text = MakeLabel(this, {}, line, kBlue);
      key.text->setTextFormat(Qt::PlainText);
      key.text->move(left + 104, y);
      key.text->raise();
      key.room = right - (left + 104);
    }
  };

  AddShadowCaption(this, QStringLiteral("Single Player Mode :"), {112, 12}, section, kRed);
  keyColumn(0, 120, 52, kClientWidth - 4);

  AddShadowCaption(this, QStringLiteral("Two Players Mode :"), {112, 172}, section, kRed);
  AddShadowCaption(this, QStringLiteral("Player 1"), {104, 204}, line, kAqua);
  AddShadowCaption(this, QStringLiteral("Player 2"), {312, 204}, line, kAqua);
  keyColumn(1, 48, 228, 288 - 8);
  keyColumn(2, 288, 228, kClientWidth - 4);

  Button1 = MakeDialogButton(this, QStringLiteral("&OK"), QRect(192, 344, 75, 25), Qt::black);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, [this] { accept(); });

  ShowKeys(KeyBindings::Defaults());
}

void TfrmHow2Play::ShowKeys(const KeyBindings& bindings) {
  // The single player plays the left well with player 1's keys.
  constexpr int kPlayerOfColumn[3] = {0, 0, 1};
  for (int column = 0; column < 3; ++column) {
    for (int a = 0; a < kActionCount; ++a) {
      KeyCaption& key = keyCaptions[column * kActionCount + a];
      const QString name =
          KeyName(bindings.At(kPlayerOfColumn[column], static_cast<PlayerAction>(a)));
      // A long name ends in "..." before the next column or the dialog's edge.
      const QString shown =
          QFontMetrics(key.text->font()).elidedText(name, Qt::ElideRight, key.room);
      for (QLabel* label : {key.text, key.shadow}) {
        label->setText(shown);
        label->adjustSize();
      }
    }
  }
}

}  // namespace glintrow
