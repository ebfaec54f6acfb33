// The How To Play dialog: the keys of both modes, as they are set now.
#pragma once

#include <QLabel>
#include <array>

#include "app/dialog_base.h"
#include "app/key_bindings.h"

class QPushButton;

namespace glintrow {

class TfrmHow2Play : public BackdropDialog {
 public:
  TfrmHow2Play(const QImage& tile, QWidget* parent);

  // The keys the dialog names: those in use (Options/Controls... changes them).
  void ShowKeys(const KeyBindings& bindings);

  QPushButton* Button1;  // "&OK"

  // A key's name, its black shadow and the width it may take before the dialog's edge
  // or the next column.
  struct KeyCaption {
    QLabel* text = nullptr;
    QLabel* shadow = nullptr;
    int room = 0;
  };
  // The single player's column, then player 1's and player 2's in "Two Player".
  std::array<KeyCaption, 3 * kActionCount> keyCaptions{};
};

}  // namespace glintrow
