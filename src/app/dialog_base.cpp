/*
 * Holds the common behaviour of the dialogs and the helpers that fill them with styled controls.
 * The base class fixes size, title and font at construction, picks the position on each show, and
 * paints the backdrop. The helpers return widgets owned by the given parent, leaving the caller to
 * connect signals and read choices.
 */
#include "app/dialog_base.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include "app/fonts.h"
#include "render/backdrop.h"

namespace glintrow {

// Only the pointer to the tile is kept, so the image must outlive the dialog. Child widgets
// without a font of their own take the one set here.
BackdropDialog::BackdropDialog(QWidget* parent, const QString& caption, QSize client,
                               const QImage* tile, Placement placement)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      tile_(tile),
      placement_(placement) {
  setWindowTitle(caption);
  setFont(PixelFont(kDialogFont, 11));
  setFixedSize(client);
}

void CentreOnScreen(QWidget* window, QScreen* screen) {
  if (!screen) screen = QGuiApplication::primaryScreen();
  // With no screen at all the window stays where it is.
  if (!screen) return;
  // Centres the outer frame, title bar included, because move() places a top-level window by its
  // frame's corner.
  QRect frame = window->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window->move(frame.topLeft());
}

// Spontaneous show events come from the window system, for instance when a minimised window is
// restored; they do not recentre, so a dialog the user has moved stays put.
void BackdropDialog::showEvent(QShowEvent* event) {
  // Qt places a dialog over its owner by itself; the others go to the middle of
  // the screen, every time they are shown.
  if (placement_ == Placement::OnDesktop && !event->spontaneous())
    CentreOnScreen(this, parentWidget() ? parentWidget()->screen() : nullptr);
  QDialog::showEvent(event);
}

void BackdropDialog::paintEvent(QPaintEvent* event) {
  if (!tile_) {
    QDialog::paintEvent(event);
    return;
  }
  QPainter painter(this);
  TileBackdrop(painter, frameGeometry().size(), *tile_);
}

QComboBox* MakeChoiceList(QWidget* parent, QPoint at, const QStringList& items) {
  auto* list = new QComboBox(parent);
  list->setEditable(false);
  list->setFont(PixelFont(kComicFont, 13, true));
  QPalette palette = list->palette();
  // Black while it can be used; the disabled colours grey it out.
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Text, Qt::black);
    palette.setColor(group, QPalette::ButtonText, Qt::black);
  }
  list->setPalette(palette);
  list->addItems(items);
  // The height hint of 19 pixels belongs to each item, so it can only be set once the items are
  // added; items added later would not have it.
  for (int i = 0; i < list->count(); ++i) list->setItemData(i, QSize(0, 19), Qt::SizeHintRole);
  list->setCurrentIndex(0);
  list->setFixedWidth(157);
  list->move(at);
  return list;
}

QStringList DifficultyChoices() {
  return {QStringLiteral("Easy"), QStringLiteral("Normal"), QStringLiteral("Hard")};
}

QStringList LevelChoices() {
  QStringList levels;
  // Entry 0 is level 1, so a list index is one less than its level.
  for (int level = 1; level <= 10; ++level) levels << QStringLiteral("Level %1").arg(level);
  return levels;
}

QPushButton* MakeDialogButton(QWidget* parent, const QString& text, const QRect& geometry,
                              const QColor& color, int pixelHeight) {
  auto* button = new QPushButton(text, parent);
  button->setFont(PixelFont(kComicFont, pixelHeight));
  QPalette palette = button->palette();
  palette.setColor(QPalette::ButtonText, color);
  button->setPalette(palette);
  button->setGeometry(geometry);
  return button;
}

}  // namespace glintrow
