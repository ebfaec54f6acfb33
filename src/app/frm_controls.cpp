/*
 * Edits a working copy of the key bindings through a grid of buttons. A click starts a capture on
 * one button, the next key press goes from that button to OfferKey, and the key is then taken,
 * traded or refused. At most one capture runs at a time, tracked both by capturing_ in the dialog
 * and by a flag in the button, so StartCapture and EndCapture must change the two together.
 * Accepted keys change the copy at once and Cancel does not undo them, so the bindings count only
 * when the dialog ends with OK.
 */
#include "app/frm_controls.h"

#include <QKeyEvent>
#include <QMessageBox>

#include "app/controls.h"
#include "app/desktop.h"
#include "app/error_box.h"
#include "app/fonts.h"

namespace glintrow {
namespace {

// The actions as the How To Play dialog writes them.
constexpr const char* kActionLines[kActionCount] = {"Move Left ..... ", "Move Right ...",
                                                    "Rotate ............", "Drop Down ...."};

// Players count from 0 in the code and from 1 on screen.
QString PlayerName(int player) { return QStringLiteral("Player %1").arg(player + 1); }

}  // namespace

// Keys are caught here, ahead of QPushButton's own handling, so that Tab and Space can be captured
// too instead of moving the focus or pressing the button.
bool KeyButton::event(QEvent* event) {
  if (capturing_) {
    switch (event->type()) {
      case QEvent::ShortcutOverride:
        // Every key comes here as a key press, mnemonics and Enter included.
        event->accept();
        return true;
      case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Repeats of a held key are swallowed. Returning true for every press also keeps Esc from
        // reaching the dialog, where it would close it.
        if (!key->isAutoRepeat() && onKey) onKey(key->key(), key->nativeScanCode());
        return true;
      }
      case QEvent::FocusOut:
        // Clicking elsewhere or switching windows ends the capture; the button still handles the
        // event itself afterwards.
        if (onCancel) onCancel();
        break;
      default:
        break;
    }
  }
  return QPushButton::event(event);
}

TfrmControls::TfrmControls(const QImage& tile, bool positions, QWidget* parent)
    : BackdropDialog(parent, QStringLiteral("Controls"), QSize(446, 322), &tile,
                     Placement::OnDesktop),
      bindings_(KeyBindings::Defaults()),
      positions_(positions) {
  const QFont section = PixelFont(kComicFont, 20);
  const QFont line = PixelFont(kComicFont, 16);

  AddShadowCaption(this, QStringLiteral("Click a key, then press the new key"), {64, 12}, section,
                   kRed);
  for (int player = 0; player < 2; ++player) {
    const int left = 16 + 216 * player;
    AddShadowCaption(this, PlayerName(player), {left + 56, 52}, line, kAqua);
    for (int a = 0; a < kActionCount; ++a) {
      const int y = 80 + 32 * a;
      AddShadowCaption(this, QString::fromLatin1(kActionLines[a]), {left, y}, line, kLime);
      // Player 1, action 2 gives binding 6 with four actions a player; its caption stands at x
      // 232, y 144.
      const int index = player * kActionCount + a;
      auto* button = new KeyButton(this);
      button->setFont(line);
      QPalette palette = button->palette();
      palette.setColor(QPalette::ButtonText, kBlue);
      button->setPalette(palette);
      button->setGeometry(left + 104, y - 2, 96, 25);
      // Otherwise a focused key button would become the dialog's default and Enter would press it
      // instead of OK.
      button->setAutoDefault(false);
      button->onKey = [this, index](int qtKey, std::uint32_t scanCode) {
        OfferKey(index, qtKey, scanCode);
      };
      button->onCancel = [this] { EndCapture(); };
      connect(button, &QPushButton::clicked, this, [this, index] { StartCapture(index); });
      btnKey[index] = button;
    }
  }
  AddShadowCaption(this, QStringLiteral("Esc pauses the game."), {16, 212}, line, kLime);
  AddShadowCaption(this, QStringLiteral("Gamepads: pad 1 plays the left well, pad 2 the right."),
                   {16, 236}, line, kLime);

  new EtchedLine(this, QRect(20, 256, 406, 10), EtchedLine::Edge::Bottom);
  btnDefaults = MakeDialogButton(this, QStringLiteral("&Defaults"), QRect(60, 284, 75, 25), kRed);
  btnOK = MakeDialogButton(this, QStringLiteral("&OK"), QRect(186, 284, 75, 25), kRed);
  btnCancel = MakeDialogButton(this, QStringLiteral("&Cancel"), QRect(312, 284, 75, 25), kRed);
  for (QPushButton* b : {btnDefaults, btnOK, btnCancel}) b->setAutoDefault(false);
  btnOK->setDefault(true);
  connect(btnDefaults, &QPushButton::clicked, this, [this] {
    // Ends the capture first, so that ShowKeys refreshes every button.
    EndCapture();
    bindings_ = KeyBindings::Defaults();
    ShowKeys();
  });
  connect(btnOK, &QPushButton::clicked, this, [this] { accept(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
  ShowKeys();
}

void TfrmControls::SetBindings(const KeyBindings& bindings) {
  EndCapture();
  bindings_ = bindings;
  ShowKeys();
}

void TfrmControls::StartCapture(int index) {
  // Gives a button still waiting for a key its old caption back before another starts.
  EndCapture();
  capturing_ = index;
  btnKey[index]->SetCapturing(true);
  btnKey[index]->setText(QStringLiteral("Press a key"));
  // The button needs the focus to receive the key, and losing it is what cancels the capture.
  btnKey[index]->setFocus(Qt::MouseFocusReason);
}

void TfrmControls::EndCapture() {
  // Makes the call harmless when nothing is being captured, as when the focus is lost after a key
  // was taken.
  if (capturing_ < 0) return;
  btnKey[capturing_]->SetCapturing(false);
  // Must come before ShowKeys, which skips the capturing button and would leave "Press a key" on
  // it.
  capturing_ = -1;
  ShowKeys();
}

void TfrmControls::ShowKeys() {
  for (int i = 0; i < kBindingCount; ++i)
    if (i != capturing_) btnKey[i]->setText(KeyName(bindings_.keys[i]));
}

void TfrmControls::OfferKey(int index, int qtKey, std::uint32_t scanCode) {
  // The capture is over before any check, so every way out leaves a key name on the button, and
  // the focus lost to a message box cancels nothing.
  EndCapture();
  if (qtKey == Qt::Key_Escape) return;  // Esc gives up on the change
  // A key Qt has no name for can still be bound by its scan code when positions are in use; with
  // neither value it is ignored without a message.
  if (qtKey == Qt::Key_unknown) qtKey = 0;
  KeyBinding offered{qtKey, positions_ ? scanCode : 0u};
  if (offered.key == 0 && offered.scanCode == 0) return;
  // The same rules as a binding read from SCORE.DAT, so a key taken here is there
  // again after a restart.
  if (IsMenuKey(qtKey)) {
    Refuse(QStringLiteral("%1 is one of the menu's keys.").arg(KeyName(offered)));
    return;
  }
  if (IsReservedKey(qtKey) || IsReservedPosition(offered.scanCode)) {
    Refuse(QStringLiteral("%1 is kept for the game's own commands.").arg(KeyName(offered)));
    return;
  }
  if (!UsableBinding(offered)) {
    Refuse(QStringLiteral("%1 cannot be a player's key.").arg(KeyName(offered)));
    return;
  }
  const int player = index / kActionCount;
  for (int i = 0; i < kBindingCount; ++i) {
    // The binding being changed is skipped, so offering its present key again is no conflict.
    if (i == index || !SameKey(bindings_.keys[i], offered)) continue;
    if (i / kActionCount != player) {
      Refuse(QStringLiteral("%1 is already %2's key for %3.")
                 .arg(KeyName(offered), PlayerName(i / kActionCount),
                      ActionName(static_cast<PlayerAction>(i % kActionCount))));
      return;
    }
    // If action 0 has A and action 2 has W, offering W for action 0 puts A in action 2 here and W
    // in action 0 after the loop.
    bindings_.keys[i] = bindings_.keys[index];  // the same player's: the two trade keys
  }
  bindings_.keys[index] = offered;
  ShowKeys();
}

// Waits until the message is closed, then makes the dialog the active window again.
void TfrmControls::Refuse(const QString& message) {
  QMessageBox box(QMessageBox::Warning, kAppTitle, message, QMessageBox::Ok, this);
  box.exec();
  activateWindow();
}

}  // namespace glintrow
