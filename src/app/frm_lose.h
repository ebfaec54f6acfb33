// The Game Over dialog, after a single-player game that did not reach the Top 10.
#pragma once

#include "app/dialog_base.h"

class QPushButton;

namespace glintrow {

class TfrmLose : public BackdropDialog {
 public:
  TfrmLose(const QImage& tile, QWidget* parent);

  QPushButton* btnOK;
};

}  // namespace glintrow
