// The Congratulations dialog: asks the name for a new Top 10 entry. The name it
// hands out is the last one confirmed with OK; the edit keeps its text between
// showings.
#pragma once

#include <string>

#include "app/dialog_base.h"

class QLineEdit;
class QPushButton;

namespace glintrow {

// Whether a typed name holds anything once blanks and control characters are
// stripped from both ends.
bool IsValidPlayerName(const QString& text);

// Beyond the width of the Top 10's name column, which is checked first.
inline constexpr int kMaxTypedNameLength = 40;

inline const QString kInvalidNameMessage = QStringLiteral("Please enter a valid name.");

class TfrmWin : public BackdropDialog {
 public:
  TfrmWin(const QImage& tile, QWidget* parent);

  // The text of the edit as typed when OK last closed the dialog; empty before that.
  const std::string& PlayerName() const { return playerName_; }

  QLineEdit* edName;
  QPushButton* btnOK;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FormActivate();
  void btnOKClick();

  std::string playerName_;
};

}  // namespace glintrow
