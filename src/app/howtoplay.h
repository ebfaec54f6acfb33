// The How To Play dialog: the keys of both modes.
#pragma once

#include "app/dialog_base.h"

class QPushButton;

namespace glintrow {

class TfrmHow2Play : public BackdropDialog {
 public:
  TfrmHow2Play(const QImage& tile, QWidget* parent);

  QPushButton* Button1;  // "&OK"
};

}  // namespace glintrow
