/*
 * Runs the two dialogs that lead into a network game. The first takes typed fields, and its Start
 * handler passes them through CheckNetworkFields before storing anything, so a refused field
 * leaves the dialog open and the stored choice as it was. The second blocks in Wait, where a timer
 * calls the caller's poll function from the dialog's own event loop until it answers true or the
 * player cancels.
 */
#include "app/frm_network_game.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

#include "app/controls.h"
#include "app/desktop.h"
#include "app/error_box.h"
#include "app/fonts.h"
#include "app/frm_win.h"
#include "engine/types.h"

namespace glintrow {
namespace {

// What the other side is shown of a name; longer names are cut there anyway.
constexpr int kMaxNetworkNameLength = 20;
constexpr std::uint16_t kDefaultPort = 24610;

// The length limit is set after the text, and QLineEdit then cuts a starting text that is too
// long.
QLineEdit* MakeEdit(QWidget* parent, const QRect& geometry, const QString& text, int maxLength) {
  auto* edit = new QLineEdit(text, parent);
  edit->setFont(PixelFont(kComicFont, 13));
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Text, kRed);
  edit->setPalette(palette);
  edit->setGeometry(geometry);
  edit->setMaxLength(maxLength);
  return edit;
}

QRadioButton* MakeChoice(QWidget* parent, const QString& text, QPoint at) {
  auto* button = new QRadioButton(text, parent);
  button->setFont(PixelFont(kComicFont, 20));
  QPalette palette = button->palette();
  palette.setColor(QPalette::WindowText, kRed);
  button->setPalette(palette);
  // Has to follow setFont: the size is taken from the text in its final font, and the caller gives
  // only a position.
  button->adjustSize();
  button->move(at);
  return button;
}

// Trims before cutting, so leading blanks don't use up the 20 characters. An unset or blank USER
// fails the name check and gives "Player".
QString DefaultName() {
  const QString user = qEnvironmentVariable("USER").trimmed().left(kMaxNetworkNameLength);
  return IsValidPlayerName(user) ? user : QStringLiteral("Player");
}

// Blocks until the box is closed, then makes the dialog the active window again, so the field
// btnStartClick focuses next gets the keys.
void Warn(QWidget* parent, const QString& message) {
  QMessageBox box(QMessageBox::Warning, kAppTitle, message, QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  box.exec();
  parent->activateWindow();
}

}  // namespace

// Checks name, address and port in that order and stops at the first problem. The address counts
// only when joining. The returned text also serves as a code: btnStartClick compares it with the
// message constants to find the field.
std::optional<QString> CheckNetworkFields(bool host, const QString& name, const QString& address,
                                          const QString& port) {
  if (!IsValidPlayerName(name)) return kInvalidNameMessage;
  if (!host && address.trimmed().isEmpty()) return kNoHostMessage;
  bool number = false;
  // toInt clears the flag for empty, non-numeric or overflowing text. "70000" parses but fails the
  // range test, and so does "0".
  const int value = port.trimmed().toInt(&number);
  if (!number || value < 1 || value > 65535) return kBadPortMessage;
  return std::nullopt;
}

TfrmNetworkGame::TfrmNetworkGame(const QImage& tile, QWidget* parent)
    : BackdropDialog(parent, QStringLiteral("Network Game"), QSize(433, 306), &tile,
                     Placement::OnOwner) {
  const QFont heading = PixelFont(kComicFont, 20);
  const QFont line = PixelFont(kComicFont, 16);
  AddShadowCaption(this, QStringLiteral("Your name:"), {28, 16}, heading, kRed);
  edName = MakeEdit(this, QRect(220, 18, 185, 26), DefaultName(), kMaxNetworkNameLength);

  rbHost = MakeChoice(this, QStringLiteral("Host a game"), {24, 54});
  AddShadowCaption(this, QStringLiteral("Difficulty:"), {56, 86}, line, kLime);
  cbGameDiff = MakeChoiceList(this, {220, 84}, DifficultyChoices());
  AddShadowCaption(this, QStringLiteral("Level:"), {56, 114}, line, kLime);
  cbGameLevel = MakeChoiceList(this, {220, 112}, LevelChoices());

  rbJoin = MakeChoice(this, QStringLiteral("Join a game"), {24, 144});
  AddShadowCaption(this, QStringLiteral("Host name or address:"), {56, 178}, line, kLime);
  edAddress = MakeEdit(this, QRect(220, 176, 185, 26), QString(), 253);

  AddShadowCaption(this, QStringLiteral("Port:"), {28, 212}, heading, kRed);
  // Five characters are enough for 65535 but also let 99999 through, so the range is left to
  // CheckNetworkFields.
  edPort = MakeEdit(this, QRect(220, 214, 80, 26), QString::number(kDefaultPort), 5);

  // The group keeps the two buttons exclusive, so rbHost alone tells the mode and its toggled
  // signal covers a click on either one.
  auto* group = new QButtonGroup(this);
  group->addButton(rbHost);
  group->addButton(rbJoin);
  rbHost->setChecked(true);
  connect(rbHost, &QRadioButton::toggled, this, [this] { FollowMode(); });
  // rbHost was checked before the signal was connected, so the first state has to be applied by
  // hand.
  FollowMode();

  new EtchedLine(this, QRect(20, 248, 401, 10), EtchedLine::Edge::Bottom);
  btnStart = MakeDialogButton(this, QStringLiteral("&Start"), QRect(128, 270, 75, 25), kRed);
  btnCancel = MakeDialogButton(this, QStringLiteral("&Cancel"), QRect(244, 270, 75, 25), kRed);
  btnStart->setDefault(true);
  connect(btnStart, &QPushButton::clicked, this,
          [this] { RunGuarded(this, [this] { btnStartClick(); }); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TfrmNetworkGame::showEvent(QShowEvent* event) {
  BackdropDialog::showEvent(event);
  btnStart->setFocus(Qt::OtherFocusReason);
}

// Disabled fields keep their contents, so switching modes back and forth loses nothing.
void TfrmNetworkGame::FollowMode() {
  // The host sets the game; the joiner says where to find it.
  const bool host = rbHost->isChecked();
  cbGameDiff->setEnabled(host);
  cbGameLevel->setEnabled(host);
  edAddress->setEnabled(!host);
}

void TfrmNetworkGame::btnStartClick() {
  const bool host = rbHost->isChecked();
  if (auto problem = CheckNetworkFields(host, edName->text(), edAddress->text(), edPort->text())) {
    Warn(this, *problem);
    // Any message other than the first two leads to the port field, so a new check in
    // CheckNetworkFields needs its own case here.
    QLineEdit* field = *problem == kInvalidNameMessage ? edName
                       : *problem == kNoHostMessage    ? edAddress
                                                       : edPort;
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
    return;
  }
  // Starting from a fresh value puts the members this dialog doesn't ask for, such as seed and
  // quietLimitMs, back to their defaults.
  choice_ = NetworkChoice{};
  choice_.host = host;
  choice_.name = edName->text().trimmed().toStdString();
  choice_.address = edAddress->text().trimmed().toStdString();
  // The cast can't lose digits: the same text has just passed the check for 1 to 65535.
  choice_.port = static_cast<std::uint16_t>(edPort->text().trimmed().toInt());
  choice_.difficulty = DifficultyForIndex(cbGameDiff->currentIndex());
  // The list index is itself the level, so the entries must stay in order from 0; the difficulty
  // is translated from its index instead.
  choice_.startLevel = cbGameLevel->currentIndex();
  accept();
}

TfrmNetworkWait::TfrmNetworkWait(const QImage& tile, QWidget* parent)
    : BackdropDialog(parent, QStringLiteral("Network Game"), QSize(360, 196), &tile,
                     Placement::OnOwner) {
  AddShadowCaption(this, QStringLiteral("Waiting for the other player..."), {24, 14},
                   PixelFont(kComicFont, 20), kRed);
  // The host's addresses can take more than one line.
  lbDetail = MakeLabel(this, QString(), PixelFont(kComicFont, 13, true), kLime);
  lbDetail->setGeometry(24, 50, 312, 58);
  lbDetail->setWordWrap(true);
  lbNotice = MakeLabel(this, QString(), PixelFont(kComicFont, 13, true), kAqua);
  lbNotice->setGeometry(24, 110, 312, 40);
  lbNotice->setWordWrap(true);
  btnCancel = MakeDialogButton(this, QStringLiteral("&Cancel"), QRect(142, 158, 75, 25), kRed);
  connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
  // Often enough to notice the other player at once, rarely enough to cost nothing.
  poller_.setInterval(20);
  connect(&poller_, &QTimer::timeout, this, [this] {
    // accept() ends the exec() in Wait, which then stops the timer.
    if (poll_ && poll_()) accept();
  });
}

bool TfrmNetworkWait::Wait(const QString& detail, std::function<bool()> poll,
                           std::function<void()> cancel) {
  lbDetail->setText(detail);
  // Cleared before the first poll, so a notice from an earlier wait goes but one set during this
  // wait stays.
  lbNotice->clear();
  poll_ = std::move(poll);
  cancel_ = std::move(cancel);
  // Polls once up front: if the wait is already over, the dialog isn't shown and the timer isn't
  // started.
  if (poll_()) return true;
  poller_.start();
  const int result = exec();
  // Needed for the accepted case; after a cancel, reject() has already stopped the timer.
  poller_.stop();
  poll_ = nullptr;
  cancel_ = nullptr;
  return result == QDialog::Accepted;
}

// The timer stops first, so no tick can poll while cancel_ runs. cancel_ is called before the
// dialog closes, and so before Wait returns false.
void TfrmNetworkWait::reject() {
  poller_.stop();
  if (cancel_) cancel_();
  BackdropDialog::reject();
}

}  // namespace glintrow
