// The main window's client area around the wells' panel: however large the window is
// made (resized, maximised, full screen), the panel is drawn as large as fits, in the
// middle, and the backdrop tile fills the rest, lined up with the panel's own tiles.
// An etched line runs under the menu bar across the whole width.
#pragma once

#include <QWidget>

namespace glintrow {

class EtchedLine;
class WellsPanel;

class WellsStage : public QWidget {
 public:
  WellsStage(QWidget* parent, WellsPanel& panel);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // The panel's place: centred, never off the top-left edge.
  static QRect PanelPlace(QSize stage, QSize panel);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // Scales the panel to the stage and the screen, then places it.
  void Fit();
  void Place();

  WellsPanel& panel_;
  EtchedLine* line_ = nullptr;
};

}  // namespace glintrow
