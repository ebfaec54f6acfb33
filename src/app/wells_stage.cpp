#include "app/wells_stage.h"

#include <QEvent>
#include <QPainter>
#include <cmath>

#include "app/controls.h"
#include "app/wells_panel.h"
#include "render/backdrop.h"

namespace glintrow {

WellsStage::WellsStage(QWidget* parent, WellsPanel& panel) : QWidget(parent), panel_(panel) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  panel_.setParent(this);
  line_ = new EtchedLine(this, QRect(0, 0, width(), 9), EtchedLine::Edge::Top);
  // The panel grows under the wells while a replay plays: the stage follows.
  panel_.installEventFilter(this);
  setMinimumSize(panel_.DesignSize());
  Place();
}

QSize WellsStage::sizeHint() const { return panel_.size(); }
QSize WellsStage::minimumSizeHint() const { return panel_.DesignSize(); }

QRect WellsStage::PanelPlace(QSize stage, QSize panel) {
  return {QPoint(std::max(0, (stage.width() - panel.width()) / 2),
                 std::max(0, (stage.height() - panel.height()) / 2)),
          panel};
}

void WellsStage::Fit() {
  const double ratio = devicePixelRatioF();
  panel_.SetCellPixels(WellsPanel::CellPixelsFor(size(), panel_.DesignSize(), ratio), ratio);
  Place();
}

void WellsStage::Place() {
  panel_.move(PanelPlace(size(), panel_.size()).topLeft());
  // The line lies under the panel, whose own line (under its headings) carries it on
  // where the panel meets the top.
  line_->setGeometry(0, 0, width(), 9);
  line_->lower();
  panel_.ShowTopLine(panel_.y() == 0);
}

void WellsStage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Fit();
}

bool WellsStage::event(QEvent* event) {
  // Moved to a screen of other pixels: the sprites and pictures are made for it anew.
  if (event->type() == QEvent::ScreenChangeInternal || event->type() == QEvent::Show) Fit();
  return QWidget::event(event);
}

bool WellsStage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &panel_ && event->type() == QEvent::Resize) {
    setMinimumSize(panel_.DesignSize());
    updateGeometry();
    Place();
  }
  return QWidget::eventFilter(watched, event);
}

void WellsStage::paintEvent(QPaintEvent*) {
  if (panel_.pos() == QPoint(0, 0) && panel_.size() == size()) return;  // all panel
  QPainter painter(this);
  // The tiles meet the panel's own, which start at its top-left corner.
  const QImage& tile = panel_.Tile();
  const QSizeF t = tile.deviceIndependentSize();
  const double w = t.width() > 0 ? t.width() : 1;
  const double h = t.height() > 0 ? t.height() : 1;
  const QPointF shift(std::fmod(panel_.x(), w) - w, std::fmod(panel_.y(), h) - h);
  painter.translate(shift);
  TileBackdrop(painter, size() - QSize(static_cast<int>(shift.x()), static_cast<int>(shift.y())), tile);
}

}  // namespace glintrow
