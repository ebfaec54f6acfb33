// The Start Game dialog: game mode, difficulty and start level before each game.
// Created once; its three choices are kept from one showing to the next.
#pragma once

#include "app/dialog_base.h"
#include "engine/types.h"

class QComboBox;
class QPushButton;

namespace glintrow {

class TfrmStartGame : public BackdropDialog {
 public:
  // Start writes the choices into `state`; the dialog's backdrop is `tile`.
  TfrmStartGame(GameState& state, const QImage& tile, QWidget* parent);

  // 0 while open or when left without Start; 1 when Start closed it.
  int Tag() const { return tag_; }

  QComboBox* cbGameMode;
  QComboBox* cbGameDiff;
  QComboBox* cbGameLevel;
  QPushButton* btnStart;
  QPushButton* btnCancel;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void btnStartClick();

  GameState& state_;
  int tag_ = 0;
};

}  // namespace glintrow
