#include "app/wells_panel.h"

#include <QFontMetrics>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/controls.h"
#include "app/fonts.h"
#include "app/shm_images.h"
#include "render/backdrop.h"
#include "render/sprites.h"

namespace glintrow {

constexpr int kClientWidth = 608;
constexpr int kClientHeight = 454;

// Covers a well while the game is paused, so the pause shows and the pair that can
// still be moved stays hidden: the backdrop, dimmed, under a caption.
class PauseCover : public QWidget {
 public:
  PauseCover(QWidget* parent, const QRect& geometry, const QImage& tile, QWidget* client)
      : QWidget(parent), tile_(tile), client_(client) {
    setGeometry(geometry);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const QFont font = PixelFont(kComicFont, 24, true);
    const QString text = QStringLiteral("Paused");
    const QFontMetrics metrics(font);
    const QSize size(metrics.horizontalAdvance(text), metrics.height());
    const QPoint at((geometry.width() - size.width()) / 2, (geometry.height() - size.height()) / 2);
    // A heading as AddShadowCaption makes one, keeping both copies for SetCaption.
    shadow_ = MakeLabel(this, text, font, Qt::black);
    shadow_->adjustSize();
    shadow_->move(at + QPoint(2, 2));
    caption_ = MakeLabel(this, text, font, kRed);
    caption_->adjustSize();
    caption_->move(at);
    caption_->raise();
    hide();
  }

  QString Caption() const { return caption_->text(); }
  void SetCaption(const QString& text) {
    SetShadowCaption(caption_, shadow_, text, width(), caption_->y(), shadowOffset_);
  }
  void SetShadowOffset(int offset) { shadowOffset_ = offset; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The tiles line up with the window's own backdrop around the well.
    const QPoint offset = mapTo(client_, QPoint(0, 0));
    painter.translate(-offset);
    TileBackdrop(painter, client_->size() + QSize(offset.x(), offset.y()), tile_);
    painter.resetTransform();
    painter.fillRect(rect(), QColor(0, 0, 0, 110));
  }

 private:
  const QImage& tile_;
  QWidget* client_;
  QLabel* caption_ = nullptr;
  QLabel* shadow_ = nullptr;
  int shadowOffset_ = 2;
};

namespace {

// Each child's place and font size as the design has them, kept on the child the first
// time the panel is laid out at another scale.
constexpr char kDesignRect[] = "glintrowDesignRect";
// Where the last layout put the child: a child found elsewhere was moved by its owner since.
constexpr char kLaidRect[] = "glintrowLaidRect";
constexpr char kDesignFont[] = "glintrowDesignFont";

int ScaledBy(int designPixels, double scale) {
  return static_cast<int>(std::lround(designPixels * scale));
}

// Edges scaled on their own, so neighbours that meet in the design still meet.
QRect ScaledBy(const QRect& r, double scale) {
  const int left = ScaledBy(r.x(), scale);
  const int top = ScaledBy(r.y(), scale);
  return {left, top, ScaledBy(r.x() + r.width(), scale) - left,
          ScaledBy(r.y() + r.height(), scale) - top};
}

int Ceil(double v) { return static_cast<int>(std::ceil(v - 1e-9)); }

}  // namespace

WellsPanel::WellsPanel(QWidget* parent, Sprites& sprites, BoardRenderer& renderer)
    : QWidget(parent), sprites_(sprites), renderer_(renderer) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFixedSize(kClientWidth, kClientHeight);
  tile_ = sprites_.BackdropTile();

  topLine_ = new EtchedLine(this, QRect(0, 0, kClientWidth, 9), EtchedLine::Edge::Top);
  BuildSideColumn(0, 4, 20);
  BuildSideColumn(1, 514, 528);

  const QFont resultFont = PixelFont(kComicFont, 27, true);
  for (int p = 0; p < PlayerCount; ++p) {
    auto* frame = new BevelPanel(this, QRect(100 + 204 * p, 4, 204, 445), kBtnFace);
    pbWindow_[p] = new ImageBox(frame, QRect(6, 6, WellWidth, WellHeight + 1), renderer_.Window(p), [this, p] {
      // A paint the window system asked for shows the frame the game drew last: the
      // state may have moved on since without a redraw (the game that just ended no
      // longer draws the pair that did not fit), and drawing it afresh under a label or
      // a dialog that comes and goes would show two frames at once. Inside a redraw
      // the image is fresh already.
      if (redrawing_ || drawn_[p]) return;
      BeforeDrawing(p);
      renderer_.ComposeWell(p);
      renderer_.DrawNextPair(p);
      pbNext_[p]->Refresh();
    });
    lbPlayer_[p] =
        MakeLabel(frame, p == 0 ? QStringLiteral("You Win!") : QStringLiteral("You Lose!"),
                  resultFont, p == 0 ? kRed : kBlue);
    lbPlayer_[p]->setGeometry(48, 108, p == 0 ? 113 : 120, 38);
    lbPlayer_[p]->raise();
    pnPaused_[p] = new PauseCover(frame, pbWindow_[p]->geometry(), tile_, this);
  }
  // What others lay over the wells later is scaled with the rest as soon as it is made.
  for (int p = 0; p < PlayerCount; ++p) WellFrame(p)->installEventFilter(this);
  // Everything so far is placed as the design has it.
  for (QWidget* child : findChildren<QWidget*>()) {
    child->setProperty(kDesignRect, child->geometry());
    if (child->testAttribute(Qt::WA_SetFont) && child->font().pixelSize() > 0)
      child->setProperty(kDesignFont, child->font().pixelSize());
  }
}

void WellsPanel::BuildSideColumn(int p, int left, int headingLeft) {
  const QFont heading = PixelFont(kComicFont, 24, true);
  const QFont counter = PixelFont(kComicFont, 16);
  // "Score" sits 4 pixels left of the others; on the left column "Gems" does too.
  const int scoreLeft = headingLeft - 4;
  const int gemsLeft = p == 0 ? headingLeft - 4 : headingLeft;
  AddShadowCaption(this, QStringLiteral("Next"), {headingLeft, 0}, heading, kRed);
  AddShadowCaption(this, QStringLiteral("Level"), {headingLeft, 100}, heading, kRed);
  AddShadowCaption(this, QStringLiteral("Score"), {scoreLeft, 172}, heading, kRed);
  AddShadowCaption(this, QStringLiteral("Gems"), {gemsLeft, 244}, heading, kRed);

  auto* nextPanel = new BevelPanel(this, QRect(left, 36, 89, 65), Qt::black);
  pbNext_[p] = new ImageBox(nextPanel, QRect(32, 8, 24, 48), renderer_.Next(p));

  auto numberPanel = [&](int top) {
    auto* panel = new BevelPanel(this, QRect(left, top, 89, 37), Qt::black);
    QLabel* label = MakeLabel(panel, QStringLiteral("0"), counter, kLime);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(8, 8, 73, 23);
    return label;
  };
  lbLevel_[p] = numberPanel(136);
  lbScore_[p] = numberPanel(208);

  auto* quotaPanel = new BevelPanel(this, QRect(left, 280, 89, 169), Qt::black);
  const int rowColors[ColorCount] = {gcYellow, gcRed, gcPink, gcGreen, gcBrown, gcBlue};
  for (int row = 0; row < ColorCount; ++row) {
    const int color = rowColors[row];
    const int y = 12 + 24 * row;
    auto* icon = new QLabel(quotaPanel);
    icon->setPixmap(QPixmap::fromImage(sprites_.ColorIcon(color)));
    icon->setGeometry(12, y, 24, 24);
    quotaIcon_[p][color] = icon;
    QLabel* label = MakeLabel(quotaPanel, QStringLiteral("0"), counter, kLime);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(36, y, 41, 24);
    lbQuota_[p][color] = label;
  }
}

void WellsPanel::RefreshColorIcons() {
  for (int p = 0; p < PlayerCount; ++p)
    for (int c = 0; c < ColorCount; ++c)
      quotaIcon_[p][c]->setPixmap(QPixmap::fromImage(sprites_.ColorIcon(c)));
  if (ratio_ != 1.0)
    for (auto& icons : quotaIcon_)
      for (QLabel* icon : icons) {
        QPixmap pixmap = icon->pixmap();
        pixmap.setDevicePixelRatio(ratio_);
        icon->setPixmap(pixmap);
      }
}

int WellsPanel::CellPixelsFor(QSize stage, QSize design, double ratio) {
  const double fit = std::min(static_cast<double>(stage.width()) / design.width(),
                              static_cast<double>(stage.height()) / design.height());
  // Never smaller than the design: the window's least size is the design's.
  const double scale = std::max(1.0, fit);
  return std::max(1, static_cast<int>(std::floor(CellSize * scale * ratio + 1e-9)));
}

QSize WellsPanel::DesignSize() const {
  return {kClientWidth, kClientHeight + (replayBar_ ? 26 : 0)};
}

int WellsPanel::ScaledPixels(int designPixels) const { return ScaledBy(designPixels, scale_); }

void WellsPanel::ShowTopLine(bool show) { topLine_->setVisible(show); }

void WellsPanel::SetCellPixels(int cellPixels, double ratio) {
  cellPixels = std::max(1, cellPixels);
  if (cellPixels == cell_ && ratio == ratio_) return;
  cell_ = cellPixels;
  ratio_ = ratio;
  const double from = scale_;
  scale_ = static_cast<double>(cell_) / (CellSize * ratio_);
  // The pictures are made once for the size, from their sources: the sprites from the
  // sheet drawn nearest that size, the tile and the wells' pictures smoothly.
  sprites_.SetCellPixels(cell_);
  renderer_.SetCellPixels(cell_, ratio_);
  const QImage& source = sprites_.BackdropTile();
  if (cell_ == CellSize && ratio_ == 1.0) {
    tile_ = source;
  } else {
    const int w = std::max(1, source.width() * cell_ / CellSize);
    const int h = std::max(1, source.height() * cell_ / CellSize);
    tile_ = source.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    tile_.setDevicePixelRatio(ratio_);
  }
  RefreshColorIcons();
  Relayout(from);
  DrawAfresh();
  update();
}

bool WellsPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ChildAdded && scale_ != 1.0 && !relayoutQueued_) {
    // Once the new child is placed (for the scale now) and its font set.
    relayoutQueued_ = true;
    QTimer::singleShot(0, this, [this] {
      relayoutQueued_ = false;
      Relayout(scale_);
    });
  }
  return QWidget::eventFilter(watched, event);
}

void WellsPanel::ScaleChildren(QWidget* parent, double from) {
  for (QObject* object : parent->children()) {
    auto* child = qobject_cast<QWidget*>(object);
    if (!child || child->isWindow()) continue;
    QVariant design = child->property(kDesignRect);
    if (!design.isValid() || child->geometry() != child->property(kLaidRect).toRect()) {
      // Made or moved since the last layout, placed for the scale then (a network
      // game's names over a well, say): its design place is that one unscaled. Fonts
      // are always made at design sizes.
      design = ScaledBy(child->geometry(), 1.0 / from);
      child->setProperty(kDesignRect, design);
    }
    child->setGeometry(ScaledBy(design.toRect(), scale_));
    child->setProperty(kLaidRect, child->geometry());
    if (child->testAttribute(Qt::WA_SetFont)) {
      QVariant font = child->property(kDesignFont);
      if (!font.isValid() && child->font().pixelSize() > 0) {
        font = child->font().pixelSize();
        child->setProperty(kDesignFont, font);
      }
      if (font.isValid()) {
        QFont scaled = child->font();
        scaled.setPixelSize(std::max(1, ScaledPixels(font.toInt())));
        child->setFont(scaled);
      }
    }
    if (auto* bevel = dynamic_cast<BevelPanel*>(child)) bevel->SetScale(scale_);
    // The replay bar lays out its own controls, an image box its window.
    if (child != replayBar_ && !dynamic_cast<ImageBox*>(child)) ScaleChildren(child, from);
  }
}

void WellsPanel::Relayout(double from) {
  const QSize design = DesignSize();
  setFixedSize(ScaledPixels(design.width()), ScaledPixels(design.height()));
  ScaleChildren(this, from);
  // The images are whole device pixels: the boxes fit them exactly, the well with the
  // row of button face under it.
  for (int p = 0; p < PlayerCount; ++p) {
    const QSizeF well = QSizeF(WellWidth, WellHeight) * (cell_ / (CellSize * ratio_));
    pbWindow_[p]->resize(Ceil(well.width()), Ceil(well.height()) + std::max(1, ScaledPixels(1)));
    pbNext_[p]->resize(Ceil(cell_ / ratio_), Ceil(2 * cell_ / ratio_));
    pnPaused_[p]->setGeometry(pbWindow_[p]->geometry());
    pnPaused_[p]->SetShadowOffset(ScaledPixels(2));
    pnPaused_[p]->SetCaption(pnPaused_[p]->Caption());
    if (resultSized_[p]) lbPlayer_[p]->adjustSize();
  }
  if (replayCaption_) {
    SetShadowCaption(replayText_, replayShadow_, replayText_->text(), replayCaption_->width(), 0,
                     ScaledPixels(2));
  }
}

void WellsPanel::AfterFirstPaint(std::function<void()> work) { afterFirstPaint_ = std::move(work); }

void WellsPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  TileBackdrop(painter, size(), tile_);
  // The window's pixels are flushed once this paint returns; the work runs after that.
  if (afterFirstPaint_) QTimer::singleShot(0, this, std::exchange(afterFirstPaint_, {}));
  if (!sharedAsked_) {
    sharedAsked_ = true;
    QTimer::singleShot(0, this, [this] { ShowFromSharedMemory(); });
  }
}

void WellsPanel::ShowFromSharedMemory() {
  // Once the first sight is on the screen: the segments and windows it takes cost
  // a few round trips to the server.
  ShmImages* shm = ShmImages::Get();
  if (!shm) return;
  renderer_.SetShownBuffers([shm](int width, int height) { return shm->Make(width, height); });
  // A server on another machine takes no segment of ours: Qt's way it is.
  if (!ShmImages::Get()) return;
  for (int p = 0; p < PlayerCount; ++p) {
    pbWindow_[p]->UseSharedMemory(*shm);
    pbNext_[p]->UseSharedMemory(*shm);
  }
}

void WellsPanel::RedrawWell(int p) {
  // The well is marked for repainting and reaches the screen together with its
  // preview, in one repaint.
  redrawing_ = true;
  drawn_[p] = true;
  BeforeDrawing(p);
  renderer_.RedrawWell(p);
  redrawing_ = false;
  // The pass's puts from shared memory go to the server together (nothing if none).
  if (ShmImages* shm = sharedAsked_ ? ShmImages::Get() : nullptr) shm->Flush();
}

void WellsPanel::DrawAfresh() {
  // Drawn by the next paint, which composes the state as it stands.
  drawn_ = {};
  for (int p = 0; p < PlayerCount; ++p) {
    pbWindow_[p]->Refresh();
    pbNext_[p]->Refresh();
  }
}

void WellsPanel::ShrinkCell(int p, int col, int row, int step) {
  pbWindow_[p]->AwaitRead();
  renderer_.ShrinkCell(p, col, row, step);
}

void WellsPanel::BeforeDrawing(int p) {
  pbWindow_[p]->AwaitRead();
  pbNext_[p]->AwaitRead();
}

void WellsPanel::PresentWell(int p) {
  // Qt's way, the well's paint waits for the preview's, to reach the screen in one; a
  // put from shared memory goes out with the preview's at the end of the pass anyway.
  if (redrawing_ && !pbWindow_[p]->Shared())
    pbWindow_[p]->Refresh();
  else
    pbWindow_[p]->Present();
}

void WellsPanel::PresentNext(int p) { pbNext_[p]->Present(); }

void WellsPanel::ShowLevel(int p, int shownLevel) { lbLevel_[p]->setText(QString::number(shownLevel)); }

void WellsPanel::ShowScore(int p, int score) { lbScore_[p]->setText(QString::number(score)); }

void WellsPanel::ShowQuota(int p, int color, int quota) {
  if (color >= 0 && color < ColorCount) lbQuota_[p][color]->setText(QString::number(quota));
}

void WellsPanel::SetResult(int p, const QString& text) {
  lbPlayer_[p]->setText(text);
  lbPlayer_[p]->adjustSize();  // the label grows with its text
  resultSized_[p] = true;
}

void WellsPanel::ShowResults(bool show) {
  for (QLabel* label : lbPlayer_) label->setVisible(show);
}

void WellsPanel::ShowPauseCovers(bool show) {
  for (PauseCover* cover : pnPaused_) {
    if (cover->isVisible() == show) continue;
    cover->setVisible(show);
    if (show) cover->raise();
  }
}

void WellsPanel::SetPauseCaption(const QString& text) {
  for (PauseCover* cover : pnPaused_) cover->SetCaption(text);
}

QString WellsPanel::PauseCaption() const { return pnPaused_[0]->Caption(); }

void WellsPanel::ShowReplayCaption(const QString& text) {
  if (!replayCaption_) {
    // Across both wells, just under their top edge, over whatever they show.
    replayCaption_ = new QWidget(this);
    const QRect design(100, 10, 2 * 204, 30);
    replayCaption_->setProperty(kDesignRect, design);
    replayCaption_->setGeometry(ScaledBy(design, scale_));
    replayCaption_->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QFont font = PixelFont(kComicFont, 18, true);
    replayShadow_ = MakeLabel(replayCaption_, {}, font, Qt::black);
    replayText_ = MakeLabel(replayCaption_, {}, font, kRed);
    replayText_->raise();
    for (ImageBox* well : pbWindow_) well->AddCover(replayCaption_);
    if (scale_ != 1.0) Relayout(scale_);
  }
  SetShadowCaption(replayText_, replayShadow_, text, replayCaption_->width(), 0, ScaledPixels(2));
  replayCaption_->setVisible(!text.isEmpty());
  if (!text.isEmpty()) replayCaption_->raise();
}

QString WellsPanel::ReplayCaption() const {
  return replayCaption_ && replayCaption_->isVisible() ? replayText_->text() : QString();
}

void WellsPanel::SetReplayBar(QWidget* bar) {
  constexpr int kBarHeight = 26;
  replayBar_ = bar;
  if (bar) {
    if (bar->parentWidget() != this) bar->setParent(this);
    const QRect design(100, kClientHeight, 2 * 204, kBarHeight - 4);
    bar->setProperty(kDesignRect, design);
    bar->setGeometry(ScaledBy(design, scale_));
  }
  const QSize size = DesignSize();
  setFixedSize(ScaledPixels(size.width()), ScaledPixels(size.height()));
}

QWidget* WellsPanel::WellFrame(int p) const { return pbWindow_[p]->parentWidget(); }
QRect WellsPanel::WellRect(int p) const { return pbWindow_[p]->geometry(); }
const QWidget& WellsPanel::PauseCoverOf(int p) const { return *pnPaused_[p]; }
QWidget& WellsPanel::WellBox(int p) const { return *pbWindow_[p]; }
QWidget& WellsPanel::NextBox(int p) const { return *pbNext_[p]; }

}  // namespace glintrow
