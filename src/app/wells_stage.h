// The main window's client area around the wells' panel: however large the window is
// made (resized, maximised, full screen), the panel keeps its design size in the
// middle and the backdrop tile fills the rest, lined up with the panel's own tiles.
#pragma once

#include <QWidget>

namespace glintrow {

class WellsStage : public QWidget {
 public:
  WellsStage(QWidget* parent, QWidget& panel, const QImage& tile);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // The panel's place: centred, never off the top-left edge.
  static QRect PanelPlace(QSize stage, QSize panel);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Place();

  QWidget& panel_;
  const QImage& tile_;
};

}  // namespace glintrow
