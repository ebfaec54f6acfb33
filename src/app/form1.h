// A spare "Game Over" form with the Congratulations headings, as the game's design has
// it. Nothing in the game shows it; only its test makes it.
#pragma once

#include "app/dialog_base.h"

class QPushButton;

namespace glintrow {

class TForm1 : public BackdropDialog {
 public:
  TForm1(const QImage& tile, QWidget* parent);

  QPushButton* btnOK;  // does nothing
};

}  // namespace glintrow
