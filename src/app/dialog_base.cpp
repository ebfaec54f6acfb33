#include "app/dialog_base.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include "app/fonts.h"
#include "render/backdrop.h"

namespace glintrow {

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
  if (!screen) return;
  QRect frame = window->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window->move(frame.topLeft());
}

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
