#include "app/wells_stage.h"

#include <QEvent>
#include <QPainter>

#include "render/backdrop.h"

namespace glintrow {

WellsStage::WellsStage(QWidget* parent, QWidget& panel, const QImage& tile)
    : QWidget(parent), panel_(panel), tile_(tile) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  panel_.setParent(this);
  // The panel grows under the wells while a replay plays: the stage follows.
  panel_.installEventFilter(this);
  setMinimumSize(panel_.size());
  Place();
}

QSize WellsStage::sizeHint() const { return panel_.size(); }
QSize WellsStage::minimumSizeHint() const { return panel_.size(); }

QRect WellsStage::PanelPlace(QSize stage, QSize panel) {
  return {QPoint(std::max(0, (stage.width() - panel.width()) / 2),
                 std::max(0, (stage.height() - panel.height()) / 2)),
          panel};
}

void WellsStage::Place() { panel_.move(PanelPlace(size(), panel_.size()).topLeft()); }

void WellsStage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Place();
}

bool WellsStage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &panel_ && event->type() == QEvent::Resize) {
    setMinimumSize(panel_.size());
    updateGeometry();
    Place();
  }
  return QWidget::eventFilter(watched, event);
}

void WellsStage::paintEvent(QPaintEvent*) {
  if (panel_.pos() == QPoint(0, 0)) return;  // the panel covers the whole stage
  QPainter painter(this);
  // The tiles meet the panel's own, which start at its top-left corner.
  const int w = tile_.width() > 0 ? tile_.width() : 1;
  const int h = tile_.height() > 0 ? tile_.height() : 1;
  const QPoint shift(panel_.x() % w - w, panel_.y() % h - h);
  painter.translate(shift);
  TileBackdrop(painter, size() - QSize(shift.x(), shift.y()), tile_);
}

}  // namespace glintrow
