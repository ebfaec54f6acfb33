/*
 * Builds the Start Game dialog and, on Start, turns the positions of its three lists into the
 * mode, difficulty and level of the shared GameState. Leaving any other way does not touch that
 * state. Showing the dialog resets the tag but not the lists, so the tag has to be read after
 * closing and before the next showing.
 */
#include "app/startgame.h"

#include <QComboBox>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>

#include "app/controls.h"
#include "app/error_box.h"
#include "app/fonts.h"
#include "render/board_renderer.h"

namespace glintrow {
namespace {

QComboBox* MakeList(QWidget* parent, QPoint at, const QStringList& items) {
  auto* list = new QComboBox(parent);
  list->setEditable(false);
  list->setFont(PixelFont(kComicFont, 13, true));
  QPalette palette = list->palette();
  // Styles differ in which of these two roles they use for a list that cannot be edited, so both
  // are set.
  palette.setColor(QPalette::Text, Qt::black);
  palette.setColor(QPalette::ButtonText, Qt::black);
  list->setPalette(palette);
  list->addItems(items);
  // Makes each row 19 pixels high; the zero width asks for no room of its own.
  for (int i = 0; i < list->count(); ++i) list->setItemData(i, QSize(0, 19), Qt::SizeHintRole);
  list->setCurrentIndex(0);
  list->setFixedWidth(157);
  list->move(at);
  return list;
}

QPushButton* MakeButton(QWidget* parent, const QString& text, const QRect& geometry) {
  auto* button = new QPushButton(text, parent);
  button->setFont(PixelFont(kComicFont, 16));
  QPalette palette = button->palette();
  palette.setColor(QPalette::ButtonText, kRed);
  button->setPalette(palette);
  button->setGeometry(geometry);
  return button;
}

}  // namespace

// The state is held by reference and must outlive the dialog.
TfrmStartGame::TfrmStartGame(GameState& state, const QImage& tile, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      state_(state),
      tile_(tile) {
  setWindowTitle(QStringLiteral("Start Game"));
  setFont(PixelFont(kDialogFont, 11));
  setFixedSize(433, 194);

  const QFont heading = PixelFont(kComicFont, 20);
  AddShadowCaption(this, QStringLiteral("Choose game mode:"), {68, 16}, heading, kRed);
  AddShadowCaption(this, QStringLiteral("Choose game difficulty:"), {28, 56}, heading, kRed);
  AddShadowCaption(this, QStringLiteral("Choose game level:"), {76, 96}, heading, kRed);

  // The position is stored as GameMode unchanged, so the order of these items must match the mode
  // constants.
  cbGameMode =
      MakeList(this, {260, 20}, {QStringLiteral("Single Player"), QStringLiteral("Two Player")});
  cbGameDiff = MakeList(this, {260, 60},
                        {QStringLiteral("Easy"), QStringLiteral("Normal"), QStringLiteral("Hard")});
  QStringList levels;
  // Captions count from 1 but positions from 0, and the position is what gets stored.
  for (int level = 1; level <= 10; ++level) levels << QStringLiteral("Level %1").arg(level);
  cbGameLevel = MakeList(this, {260, 100}, levels);

  new EtchedLine(this, QRect(20, 132, 401, 10), EtchedLine::Edge::Bottom);

  btnStart = MakeButton(this, QStringLiteral("&Start"), QRect(128, 156, 75, 25));
  btnCancel = MakeButton(this, QStringLiteral("&Cancel"), QRect(244, 156, 75, 25));
  btnStart->setDefault(true);
  connect(btnStart, &QPushButton::clicked, this,
          [this] { RunGuarded(this, [this] { btnStartClick(); }); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

// Clears the mark left by an earlier Start, so a later Cancel is not taken for one. Focus returns
// to Start, so the kept choices can be accepted from the keyboard at once.
void TfrmStartGame::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  tag_ = 0;
  btnStart->setFocus(Qt::OtherFocusReason);
}

void TfrmStartGame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The size passed includes the window's frame, so it is at least as large as the area being
  // painted.
  TileBackdrop(painter, frameGeometry().size(), tile_);
}

// Two Player with Level 3 gives GameMode 1 and StartLevel 2; the difficulty goes through
// DifficultyForIndex instead of being stored as a position. State and tag are set before accept,
// because code reacting to the close may read them immediately.
void TfrmStartGame::btnStartClick() {
  state_.GameMode = cbGameMode->currentIndex();
  state_.Difficulty = DifficultyForIndex(cbGameDiff->currentIndex());
  state_.StartLevel = cbGameLevel->currentIndex();
  tag_ = 1;
  accept();
}

}  // namespace glintrow
