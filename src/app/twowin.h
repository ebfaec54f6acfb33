// A spare "Game Over" form with the Congratulations headings. It is made with the
// other dialogs but nothing shows it.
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
