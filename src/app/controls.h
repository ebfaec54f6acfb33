// Small controls the windows are built from: shadowed headings, bevelled panels,
// etched lines, plain labels, and the boxes that show the wells' composed images.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

namespace glintrow {

class ShmImages;
class ShmSurface;

inline const QColor kLime(0, 255, 0);
inline const QColor kRed(255, 0, 0);
inline const QColor kBlue(0, 0, 255);
inline const QColor kAqua(0, 255, 255);
inline const QColor kBtnFace(240, 240, 240);
inline const QColor kBtnShadow(160, 160, 160);
inline const QColor kBtnHighlight(255, 255, 255);

// A label that draws straight over whatever lies behind it.
QLabel* MakeLabel(QWidget* parent, const QString& text, const QFont& font, const QColor& color);

// A heading: a black copy 2 pixels right of and below the coloured copy, which lies
// on top. `at` is the coloured copy's top-left corner. Returns the coloured copy.
QLabel* AddShadowCaption(QWidget* parent, const QString& text, QPoint at, const QFont& font,
                         const QColor& color);

// Sets both copies of a shadowed caption (label over shadow) to `text`, cut to fit
// with a margin of 6 pixels each side, centred across `width` with its top at `top`;
// the shadow `shadowOffset` pixels right and down (more on a layout drawn larger).
void SetShadowCaption(QLabel* label, QLabel* shadow, const QString& text, int width, int top,
                      int shadowOffset = 2);

// A panel of one colour with a lowered bevel of the given width along its edges.
class BevelPanel : public QWidget {
 public:
  BevelPanel(QWidget* parent, const QRect& geometry, const QColor& fill, int bevel = 6);
  // The bevel drawn `scale` times as wide, for a layout drawn larger.
  void SetScale(double scale);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_;
  int designBevel_;
  int bevel_;
};

// An etched horizontal line: along the top edge of its box, or along the bottom.
class EtchedLine : public QWidget {
 public:
  enum class Edge { Top, Bottom };
  EtchedLine(QWidget* parent, const QRect& geometry, Edge edge);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Edge edge_;
};

// Shows an image composed elsewhere, at (0, 0), at its own device pixel ratio (one image
// pixel to one screen pixel). A paint the window system asks for
// first runs `recompose`, so it shows the current state; Present() repaints at once
// from the image as it stands. Rows below the image show the button face.
class ImageBox : public QWidget {
 public:
  ImageBox(QWidget* parent, const QRect& geometry, const QImage& image,
           std::function<void()> recompose = {});
  void Present();
  // Repaints with the next paint.
  void Refresh();

  // On an X server, shows the image through a window of its own from shared memory
  // whenever nothing lies over it: the box's siblings, and `AddCover`'s widgets.
  void UseSharedMemory(ShmImages& shm);
  void AddCover(QWidget* cover);
  // Before the image is drawn over: the server has read the last frame shown from it.
  void AwaitRead();
  // The image is shown from shared memory now.
  bool Shared() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Covered() const;
  void UpdateSurface();

  const QImage& image_;
  std::function<void()> recompose_;
  bool presenting_ = false;
  ShmSurface* surface_ = nullptr;
  std::vector<QPointer<QWidget>> covers_;
};

}  // namespace glintrow
