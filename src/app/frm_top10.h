// The Top 10 dialog. It owns the table of the ten best single-player results, loads
// it once when it is made, and saves it after every new entry and every Clear.
#pragma once

#include <filesystem>
#include <string>

#include "app/dialog_base.h"
#include "store/score_table.h"

class QFont;
class QPainter;
class QString;
class QPushButton;

namespace glintrow {

// The font of the table's rows, and how wide a name may be drawn before it would run
// into the Level column.
QFont Top10RowFont();
inline constexpr int kTop10NameWidth = 96;
// Whether a name fits its column whole.
bool FitsTop10NameColumn(const QString& name);

class TfrmTop10 : public BackdropDialog {
 public:
  // Loads the table from `file` (SCORE.DAT; empty: nothing is saved); the backdrop is `tile`.
  TfrmTop10(std::filesystem::path file, const QImage& tile, QWidget* parent);

  const ScoreTable& Table() const { return table_; }
  // Inserts a result and saves the table; a failed save throws StoreError and the
  // new rows stay in memory.
  void AddScore(const std::string& name, int level, int score);

  // The ten rows, straight over whatever the painter's surface already shows.
  void DrawScores(QPainter& painter) const;

  QPushButton* btnOK;
  QPushButton* btnClear;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void FormCreate();
  void btnClearClick();

  std::filesystem::path file_;
  ScoreTable table_;
};

}  // namespace glintrow
