// The Start Game dialog: game mode, difficulty and start level before each game.
// Created once; its three choices are kept from one showing to the next.
#pragma once

#include <optional>

#include "app/dialog_base.h"
#include "engine/types.h"

class QComboBox;
class QPushButton;

namespace glintrow {

class TfrmStartGame : public BackdropDialog {
 public:
  // The dialog's backdrop is `tile`.
  TfrmStartGame(const QImage& tile, QWidget* parent);

  // The choices Start closed the dialog with; nothing while it is open or when it
  // was left without Start.
  const std::optional<TGameSetup>& Chosen() const { return chosen_; }

  QComboBox* cbGameMode;
  QComboBox* cbGameDiff;
  QComboBox* cbGameLevel;
  QPushButton* btnStart;
  QPushButton* btnCancel;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void btnStartClick();

  std::optional<TGameSetup> chosen_;
};

}  // namespace glintrow
