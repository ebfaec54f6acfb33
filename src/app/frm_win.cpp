#include "app/frm_win.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QValidator>
#include <algorithm>

#include "app/controls.h"
#include "app/desktop.h"
#include "app/error_box.h"
#include "app/fonts.h"
#include "app/frm_top10.h"

namespace glintrow {

namespace {

bool IsBlank(QChar c) {
  return c.unicode() <= u' ' || c.isSpace() || c.category() == QChar::Other_Control ||
         c.category() == QChar::Other_Format;
}

// Refuses typing that would make the name too wide for the Top 10's name column.
class NameWidthValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    return FitsTop10NameColumn(input) ? Acceptable : Invalid;
  }
};

}  // namespace

bool IsValidPlayerName(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return !IsBlank(c); });
}

TfrmWin::TfrmWin(const QImage& tile, QWidget* parent)
    : BackdropDialog(parent, QStringLiteral("Congratulations!"), QSize(284, 185), &tile,
                     Placement::OnDesktop) {
  AddShadowCaption(this, QStringLiteral("Congratulations!"), {64, 12}, PixelFont(kComicFont, 20),
                   kRed);
  const QFont line = PixelFont(kComicFont, 16);
  AddShadowCaption(this, QStringLiteral("You've made it to the Top 10 list."), {24, 52}, line,
                   kLime);
  AddShadowCaption(this, QStringLiteral("Enter your name below ..."), {48, 76}, line, kLime);

  edName = new QLineEdit(this);
  edName->setFont(PixelFont(kComicFont, 13));
  QPalette palette = edName->palette();
  palette.setColor(QPalette::Text, kRed);
  edName->setPalette(palette);
  edName->setGeometry(76, 112, 121, 26);
  // Typed names stop where the Top 10 would have to cut them short; the length cap
  // also bounds characters that take no room.
  edName->setValidator(new NameWidthValidator(edName));
  edName->setMaxLength(kMaxTypedNameLength);

  btnOK = MakeDialogButton(this, QStringLiteral("&OK"), QRect(100, 148, 75, 25), kRed);
  // Enter in the edit confirms the name, as the OK button does.
  btnOK->setDefault(true);
  connect(btnOK, &QPushButton::clicked, this,
          [this] { RunGuarded(this, [this] { btnOKClick(); }); });
}

void TfrmWin::showEvent(QShowEvent* event) {
  BackdropDialog::showEvent(event);
  if (!event->spontaneous()) FormActivate();
}

void TfrmWin::keyPressEvent(QKeyEvent* event) {
  // Only OK (with its name check) or the close box end the dialog; Esc does nothing.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  BackdropDialog::keyPressEvent(event);
}

void TfrmWin::FormActivate() {
  edName->setFocus(Qt::OtherFocusReason);
  // The last name comes up selected: typing replaces it, OK keeps it.
  edName->selectAll();
}

void TfrmWin::btnOKClick() {
  if (!IsValidPlayerName(edName->text())) {
    QMessageBox box(QMessageBox::Warning, kAppTitle, kInvalidNameMessage, QMessageBox::Ok, this);
    box.exec();
    activateWindow();  // the keys come back here, not to wherever the box left them
    edName->setFocus(Qt::OtherFocusReason);
    return;
  }
  playerName_ = edName->text().toStdString();  // as typed, blanks and all
  accept();
}

}  // namespace glintrow
