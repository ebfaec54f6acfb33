/*
 * Builds captions, bevels and etched lines from plain Qt widgets, and shows composed images by one
 * of two routes. An ImageBox either paints its image itself or leaves that to a ShmSurface, and
 * UpdateSurface picks the route again whenever a watched widget is shown, hidden, moved or
 * resized. Present shows the image as it stands, while a paint that comes from elsewhere runs the
 * recompose callback first. UseSharedMemory has to come before AddCover, which does nothing until
 * there is a surface.
 */
#include "app/controls.h"

#include <QChildEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>

#include "app/shm_surface.h"

namespace glintrow {

QLabel* MakeLabel(QWidget* parent, const QString& text, const QFont& font, const QColor& color) {
  auto* label = new QLabel(text, parent);
  // Labels show names typed by players here and elsewhere, and text from files:
  // never read as markup (which could also load pictures from the disk).
  label->setTextFormat(Qt::PlainText);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

QLabel* AddShadowCaption(QWidget* parent, const QString& text, QPoint at, const QFont& font,
                         const QColor& color) {
  QLabel* shadow = MakeLabel(parent, text, font, Qt::black);
  shadow->adjustSize();
  shadow->move(at + QPoint(2, 2));
  QLabel* label = MakeLabel(parent, text, font, color);
  label->adjustSize();
  label->move(at);
  label->raise();
  return label;
}

// Room kept clear of a caption's text at each side (a well's inner margin).
constexpr int kCaptionMargin = 6;

void SetShadowCaption(QLabel* label, QLabel* shadow, const QString& text, int width, int top,
                      int shadowOffset) {
  const QFontMetrics metrics(label->font());
  const QString shown = metrics.elidedText(text, Qt::ElideRight, width - 2 * kCaptionMargin);
  for (QLabel* copy : {label, shadow}) {
    copy->setText(shown);
    copy->adjustSize();
  }
  // Both copies were resized to the shortened text, so one left edge serves both: a label 100 wide
  // in a width of 200 goes to 50, its shadow to 52 at the default offset.
  const int left = (width - label->width()) / 2;
  label->move(left, top);
  shadow->move(left + shadowOffset, top + shadowOffset);
}

BevelPanel::BevelPanel(QWidget* parent, const QRect& geometry, const QColor& fill, int bevel)
    : QWidget(parent), fill_(fill), designBevel_(bevel), bevel_(bevel) {
  setGeometry(geometry);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void BevelPanel::SetScale(double scale) {
  // Scales from the design width, not the current one, so repeated calls don't compound. A bevel
  // of 6 at 1.5 becomes 9; one that would round to 0 stays at 1.
  const int bevel = std::max(1, static_cast<int>(std::lround(designBevel_ * scale)));
  if (bevel == bevel_) return;
  bevel_ = bevel;
  update();
}

void BevelPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int w = width();
  const int h = height();
  painter.fillRect(rect(), fill_);
  // Lowered: the shadow along the top and left, the light along the bottom and right.
  for (int i = 0; i < bevel_; ++i) {
    painter.setPen(kBtnShadow);
    painter.drawLine(i, i, w - 1 - i, i);
    painter.drawLine(i, i, i, h - 1 - i);
    painter.setPen(kBtnHighlight);
    // The light lines start one pixel in, leaving the bottom-left and top-right corner pixels of
    // each ring to the shadow.
    painter.drawLine(i + 1, h - 1 - i, w - 1 - i, h - 1 - i);
    painter.drawLine(w - 1 - i, i + 1, w - 1 - i, h - 1 - i);
  }
}

EtchedLine::EtchedLine(QWidget* parent, const QRect& geometry, Edge edge)
    : QWidget(parent), edge_(edge) {
  setGeometry(geometry);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void EtchedLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The line is two rows high: in a box 20 high, Bottom uses rows 18 and 19.
  const int y = edge_ == Edge::Top ? 0 : height() - 2;
  painter.setPen(kBtnShadow);
  painter.drawLine(0, y, width() - 1, y);
  painter.setPen(kBtnHighlight);
  painter.drawLine(0, y + 1, width() - 1, y + 1);
}

// The image is held by reference, so it must outlive the box, and changes made to it show at the
// next paint.
ImageBox::ImageBox(QWidget* parent, const QRect& geometry, const QImage& image,
                   std::function<void()> recompose)
    : QWidget(parent), image_(image), recompose_(std::move(recompose)) {
  setGeometry(geometry);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageBox::UseSharedMemory(ShmImages& shm) {
  if (surface_) return;
  surface_ = new ShmSurface(this, image_, shm, recompose_);
  // What lies over the image: any sibling (all are laid over it), made now or later.
  parentWidget()->installEventFilter(this);
  for (QObject* sibling : parentWidget()->children())
    if (sibling != this && sibling->isWidgetType()) sibling->installEventFilter(this);
  UpdateSurface();
}

void ImageBox::AddCover(QWidget* cover) {
  if (!surface_ || !cover) return;
  // Held as a QPointer, which turns null when the cover is destroyed; Covered then skips it.
  covers_.emplace_back(cover);
  cover->installEventFilter(this);
  UpdateSurface();
}

bool ImageBox::Shared() const { return surface_ && surface_->isVisibleTo(this); }

void ImageBox::AwaitRead() {
  if (surface_) surface_->AwaitRead();
}

// Compares rectangles in window coordinates, so a cover may sit elsewhere in the widget tree but
// must belong to the same window. Touching edges don't count: a box over columns 0 to 99 is not
// covered by a widget starting at 100.
bool ImageBox::Covered() const {
  const QWidget* top = window();
  const QRect mine(mapTo(top, QPoint()), size());
  auto over = [&](const QWidget* w) {
    return w && w != this && !w->isWindow() && w->isVisibleTo(top) &&
           QRect(w->mapTo(top, QPoint()), w->size()).intersects(mine);
  };
  for (const QObject* sibling : parentWidget()->children())
    if (sibling->isWidgetType() && over(static_cast<const QWidget*>(sibling))) return true;
  for (const QPointer<QWidget>& cover : covers_)
    if (over(cover.data())) return true;
  return false;
}

void ImageBox::UpdateSurface() {
  if (!surface_) return;
  const bool show = !surface_->Failed() && !Covered();
  if (show == surface_->isVisibleTo(this)) return;
  surface_->setVisible(show);
  // Hidden, the box paints the image itself, under whatever now lies over it.
  if (!show) update();
}

bool ImageBox::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ChildAdded:
      if (watched == parentWidget()) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        // The child may still be under construction, so it is treated only as a QObject here; its
        // own later events lead to the cover check.
        if (child != this && child->isWidgetType()) child->installEventFilter(this);
      }
      break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
      if (watched != parentWidget()) UpdateSurface();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void ImageBox::showEvent(QShowEvent*) {
  // What was hidden before the window first showed sent no word of it.
  UpdateSurface();
}

void ImageBox::resizeEvent(QResizeEvent*) {
  if (surface_) surface_->setGeometry(rect());
}

void ImageBox::Present() {
  if (Shared()) {
    surface_->Present();
    return;
  }
  // repaint() runs paintEvent before it returns, so the flag holds for exactly that paint. With
  // update() the paint would come after the flag was cleared, and would recompose.
  presenting_ = true;
  repaint();
  presenting_ = false;
}

void ImageBox::Refresh() {
  if (Shared())
    surface_->update();
  else
    update();
}

void ImageBox::paintEvent(QPaintEvent*) {
  if (!presenting_ && recompose_) recompose_();
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  if (!image_.isNull()) painter.drawImage(0, 0, image_);
  const QSizeF shown = image_.isNull() ? QSizeF() : image_.deviceIndependentSize();
  // Rounded up so that the fill never cuts into a partly used last row or column: 301 pixels at a
  // ratio of 1.5 take 200.67 units, and the fill starts at 201. A null image gives a size of -1 by
  // -1, so the first fill covers the whole box.
  const int below = static_cast<int>(std::ceil(shown.height()));
  const int right = static_cast<int>(std::ceil(shown.width()));
  if (below < height()) painter.fillRect(0, below, width(), height() - below, kBtnFace);
  if (right < width()) painter.fillRect(right, 0, width() - right, below, kBtnFace);
}

}  // namespace glintrow
