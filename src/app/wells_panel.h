// The window's client area: the two wells with their pause covers and result labels,
// and the side columns (next pair, level, score, gem quotas), on the backdrop tile.
// It is the screen the renderer presents to and the presentation half of the Host.
#pragma once

#include <QWidget>
#include <array>
#include <functional>

#include "engine/types.h"
#include "render/board_renderer.h"

class QLabel;

namespace glintrow {

class ImageBox;
class PauseCover;
class Sprites;

class WellsPanel : public QWidget, public WellScreen {
 public:
  WellsPanel(QWidget* parent, Sprites& sprites, BoardRenderer& renderer);

  // ---- Drawn at any size ----
  // The size of a cell in device pixels for a stage of this size on a screen with
  // `ratio` device pixels to a logical one: the design scaled as large as fits, rounded
  // down to whole pixels a cell, so every sprite pixel lies on the screen's grid.
  static int CellPixelsFor(QSize stage, QSize design, double ratio);
  // Lays the whole panel out at cellPixels / (24 ratio) times its design size: every
  // place, font, bevel, the wells' and previews' images, the icons and the backdrop.
  // 24 at ratio 1 is the design itself.
  void SetCellPixels(int cellPixels, double ratio);
  int CellPixels() const { return cell_; }
  double Scale() const { return scale_; }  // logical pixels to a design pixel
  QSize DesignSize() const;
  // The backdrop tile at the panel's scale and the screen's pixels.
  const QImage& Tile() const { return tile_; }
  // The etched line along the top edge: the stage draws its own across the window.
  void ShowTopLine(bool show);

  // Runs `work` once, just after the panel's first paint has reached the screen.
  void AfterFirstPaint(std::function<void()> work);

  // ---- What the rules show ----
  // Composes well p and its preview and marks both for one repaint.
  void RedrawWell(int p);
  void ShrinkCell(int p, int col, int row, int step);
  void PresentWell(int p) override;
  void PresentNext(int p) override;
  void ShowLevel(int p, int shownLevel);
  void ShowScore(int p, int score);
  void ShowQuota(int p, int color, int quota);
  // The result over well p, and both results shown or hidden.
  void SetResult(int p, const QString& text);
  void ShowResults(bool show);

  // The quota panels' gems again, after the sprites changed (the gem symbols).
  void RefreshColorIcons();
  // The sprites changed: the wells and previews are drawn from the state again at once.
  void DrawAfresh();

  // ---- The pause ----
  void ShowPauseCovers(bool show);
  // What the covers say ("Paused", or who paused a network game).
  void SetPauseCaption(const QString& text);
  QString PauseCaption() const;

  // ---- Watching a replay ----
  // A small heading over the wells ("Replay 2x"); empty hides it.
  void ShowReplayCaption(const QString& text);
  QString ReplayCaption() const;
  // A bar under the wells (the replay's slider), the panel grown to hold it; nullptr
  // takes it away again.
  void SetReplayBar(QWidget* bar);

  // ---- For what lies over the wells (a network game's names and covers) ----
  // The frame well p sits in, and the well's place in it.
  QWidget* WellFrame(int p) const;
  QRect WellRect(int p) const;

  // ---- Read by tests and by the network game's result text ----
  const QLabel& LevelLabel(int p) const { return *lbLevel_[p]; }
  const QLabel& ScoreLabel(int p) const { return *lbScore_[p]; }
  const QLabel& QuotaLabel(int p, int color) const { return *lbQuota_[p][color]; }
  const QLabel& ResultLabel(int p) const { return *lbPlayer_[p]; }
  const QWidget& PauseCoverOf(int p) const;
  QWidget& WellBox(int p) const;
  QWidget& NextBox(int p) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildSideColumn(int p, int left, int headingLeft);
  // Every child placed and sized from its design at scale_, then the captions whose
  // places follow from their text.
  // `from` is the scale the panel was laid out at before.
  void Relayout(double from);
  void ScaleChildren(QWidget* parent, double from);
  int ScaledPixels(int designPixels) const;
  // Before player p's images are drawn over: the screen has read what it shows of them.
  void BeforeDrawing(int p);
  // On an X server the wells and previews reach the screen straight from shared memory.
  void ShowFromSharedMemory();

  Sprites& sprites_;
  BoardRenderer& renderer_;
  int cell_ = CellSize;
  double ratio_ = 1.0;
  double scale_ = 1.0;
  QImage tile_;  // the backdrop tile at scale_ and ratio_
  QWidget* topLine_ = nullptr;
  QWidget* replayBar_ = nullptr;
  bool relayoutQueued_ = false;
  std::array<bool, PlayerCount> resultSized_{};  // the label fitted to its text
  std::function<void()> afterFirstPaint_;
  bool sharedAsked_ = false;
  std::array<ImageBox*, PlayerCount> pbWindow_{};  // pbWindow, pbWindow2
  std::array<ImageBox*, PlayerCount> pbNext_{};    // pbNext, pbNext2
  std::array<QLabel*, PlayerCount> lbLevel_{};     // lbLevel, lbLevel2
  std::array<QLabel*, PlayerCount> lbScore_{};     // lbScore, lbScore2
  std::array<QLabel*, PlayerCount> lbPlayer_{};    // lbPlayer1, lbPlayer2
  std::array<PauseCover*, PlayerCount> pnPaused_{};
  // Remaining quota per player, indexed by gem colour (lbGreen, lbRed, ... lbBrown2).
  std::array<std::array<QLabel*, ColorCount>, PlayerCount> lbQuota_{};
  std::array<std::array<QLabel*, ColorCount>, PlayerCount> quotaIcon_{};
  QWidget* replayCaption_ = nullptr;  // made on first use, with its two labels
  QLabel* replayText_ = nullptr;
  QLabel* replayShadow_ = nullptr;
  bool redrawing_ = false;
  // Each well's image is drawn by the game's redraws from the first one on; a repaint
  // before that draws the state itself.
  std::array<bool, PlayerCount> drawn_{};
};

}  // namespace glintrow
