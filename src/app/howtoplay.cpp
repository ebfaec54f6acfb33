/*
 * Builds the How To Play dialog from fixed captions at pixel positions, with an OK button that
 * accepts it. The key names are constants and not read from the player's bindings; they match
 * KeyBindings::Defaults and have to change along with it.
 */
#include "app/howtoplay.h"

#include <QPushButton>

#include "app/controls.h"
#include "app/fonts.h"

namespace glintrow {
namespace {

// The four actions in the order the key map lists them.
constexpr const char* kActions[4] = {"Move Left ..... ", "Move Right ...", "Rotate ............",
                                     "Drop Down ...."};
// Read by the same index as kActions, so both key tables must keep the order left, right, rotate,
// drop.
constexpr const char* kArrowKeys[4] = {"Left Arrow", "Right Arrow", "Up Arrow", "Down Arrow"};
constexpr const char* kLetterKeys[4] = {"A", "D", "W", "S"};

}  // namespace

TfrmHow2Play::TfrmHow2Play(const QImage& tile, QWidget* parent)
    : BackdropDialog(parent, QStringLiteral("How To Play"), QSize(446, 390), &tile,
                     Placement::OnDesktop) {
  const QFont section = PixelFont(kComicFont, 20);
  const QFont line = PixelFont(kComicFont, 16);

  // One column of actions and their keys; the key sits 104 pixels right of its action.
  auto keyColumn = [&](int left, int top, const char* const(&keys)[4]) {
    // Rows are 24 pixels apart: a column starting at 52 has its captions at 52, 76, 100 and 124.
    for (int i = 0; i < 4; ++i) {
      const int y = top + 24 * i;
      AddShadowCaption(this, QString::fromLatin1(kActions[i]), {left, y}, line, kLime);
      AddShadowCaption(this, QString::fromLatin1(keys[i]), {left + 104, y}, line, kBlue);
    }
  };

  AddShadowCaption(this, QStringLiteral("Single Player Mode :"), {112, 12}, section, kRed);
  keyColumn(120, 52, kArrowKeys);

  AddShadowCaption(this, QStringLiteral("Two Players Mode :"), {112, 172}, section, kRed);
  AddShadowCaption(this, QStringLiteral("Player 1"), {104, 204}, line, kAqua);
  AddShadowCaption(this, QStringLiteral("Player 2"), {312, 204}, line, kAqua);
  // The two columns start at 48 and 288, which puts their keys at 152 and 392.
  keyColumn(48, 228, kArrowKeys);
  keyColumn(288, 228, kLetterKeys);

  Button1 = MakeDialogButton(this, QStringLiteral("&OK"), QRect(192, 344, 75, 25), Qt::black);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, [this] { accept(); });
}

}  // namespace glintrow
