#include "app/frm_top10.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>

#include "app/controls.h"
#include "app/error_box.h"
#include "app/fonts.h"
#include "app/paths.h"

namespace glintrow {
namespace {

// Where the rows go: the top of row i's text, and the columns' edges.
constexpr int kFirstRowTop = 40;
constexpr int kRowPitch = 20;
constexpr int kRankRight = 50;
constexpr int kNameLeft = 70;
constexpr int kLevelRight = 200;
constexpr int kScoreRight = 270;
const QColor kGreen(0, 128, 0);

}  // namespace

QFont Top10RowFont() {
  // The canvas's own font size, 8 points; only the name, style and colour are set.
  QFont font(kComicFont);
  font.setPointSize(8);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

bool FitsTop10NameColumn(const QString& name) {
  return QFontMetrics(Top10RowFont()).horizontalAdvance(name) <= kTop10NameWidth;
}

TfrmTop10::TfrmTop10(std::filesystem::path file, const QImage& tile, QWidget* parent)
    : BackdropDialog(parent, QStringLiteral("Top 10"), QSize(307, 289), &tile, Placement::OnOwner),
      file_(std::move(file)) {
  AddShadowCaption(this, QStringLiteral("Top 10 Players"), {76, 0}, PixelFont(kComicFont, 24, true),
                   kRed);
  new EtchedLine(this, QRect(28, 24, 253, 14), EtchedLine::Edge::Bottom);
  new EtchedLine(this, QRect(28, 232, 253, 14), EtchedLine::Edge::Bottom);

  btnOK = MakeDialogButton(this, QStringLiteral("&OK"), QRect(72, 256, 75, 25), Qt::black);
  btnClear = MakeDialogButton(this, QStringLiteral("&Clear"), QRect(160, 256, 75, 25), Qt::black);
  btnOK->setDefault(true);
  connect(btnOK, &QPushButton::clicked, this, [this] { accept(); });
  connect(btnClear, &QPushButton::clicked, this,
          [this] { RunGuarded(this, [this] { btnClearClick(); }); });

  FormCreate();
}

void TfrmTop10::FormCreate() { table_.LoadScores(file_); }

void TfrmTop10::AddScore(const std::string& name, int level, int score) {
  // A game that saves nothing (no folder for SCORE.DAT) still shows the entry.
  if (ReadyToSave(file_)) {
    table_.AddScore(file_, name, level, score);
  } else {
    table_.InsertScore(name, level, score);
  }
  update();
}

void TfrmTop10::btnClearClick() {
  // No confirmation is asked.
  table_.ClearScores();
  repaint();  // DrawScores
  if (ReadyToSave(file_)) table_.SaveScores(file_);
}

void TfrmTop10::paintEvent(QPaintEvent* event) {
  BackdropDialog::paintEvent(event);  // the backdrop
  QPainter painter(this);
  DrawScores(painter);
}

void TfrmTop10::DrawScores(QPainter& painter) const {
  const QFont font = Top10RowFont();
  QFont bold = font;
  bold.setBold(true);
  painter.setBackgroundMode(Qt::TransparentMode);

  // text's top edge at `top`; its left edge at `left`, or its right edge at `right`.
  auto draw = [&painter](const QFont& f, const QColor& color, const QString& text, int top,
                         int left, int right) {
    painter.setFont(f);
    painter.setPen(color);
    const QFontMetrics metrics(f, painter.device());
    const int x = right >= 0 ? right - metrics.horizontalAdvance(text) : left;
    painter.drawText(x, top + metrics.ascent(), text);
  };

  const auto& rows = table_.Rows();
  for (int i = 0; i < ScoreRows; ++i) {
    const TScore& row = rows[static_cast<std::size_t>(i)];
    const int top = kFirstRowTop + kRowPitch * i;
    draw(bold, Qt::black, QString::number(i + 1) + u'.', top, -1, kRankRight);
    // A longer name (the file can be edited by hand) ends in "..." before the Level
    // column.
    const QString name = QFontMetrics(font, painter.device())
                             .elidedText(QString::fromStdString(row.Name), Qt::ElideRight,
                                         kTop10NameWidth);
    draw(font, kBlue, name, top, kNameLeft, -1);
    draw(font, kGreen, QString::number(row.Level), top, -1, kLevelRight);
    draw(font, kRed, QString::number(row.Score), top, -1, kScoreRight);
  }
}

}  // namespace glintrow
