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

 private:
  void BuildSideColumn(int p, int left, int headingLeft);

  Sprites& sprites_;
  BoardRenderer& renderer_;
  std::function<void()> afterFirstPaint_;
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
