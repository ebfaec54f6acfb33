// The Controls dialog: each player's four keys, changed by a click on a key and a
// press of the new one. A key the other player uses is refused; one the same
// player uses elsewhere trades places with the old key.
#pragma once

#include <QPushButton>
#include <array>
#include <functional>

#include "app/dialog_base.h"
#include "app/key_bindings.h"

namespace glintrow {

// A button that, once clicked, takes the next key pressed on it.
class KeyButton : public QPushButton {
 public:
  explicit KeyButton(QWidget* parent) : QPushButton(parent) {}

  void SetCapturing(bool on) { capturing_ = on; }
  std::function<void(int qtKey, std::uint32_t scanCode)> onKey;
  std::function<void()> onCancel;

 protected:
  bool event(QEvent* event) override;

 private:
  bool capturing_ = false;
};

class TfrmControls : public BackdropDialog {
 public:
  // `positions`: keys are taken by their place on the keyboard as well.
  TfrmControls(const QImage& tile, bool positions, QWidget* parent);

  // The bindings the dialog starts from; after OK, the ones chosen.
  void SetBindings(const KeyBindings& bindings);
  const KeyBindings& Bindings() const { return bindings_; }

  // A key offered for binding `index` (player * kActionCount + action): taken,
  // traded with the same player's other action, or refused with a message.
  void OfferKey(int index, int qtKey, std::uint32_t scanCode);

  std::array<KeyButton*, kBindingCount> btnKey{};
  QPushButton* btnDefaults;  // "&Defaults"
  QPushButton* btnOK;        // "&OK"
  QPushButton* btnCancel;    // "&Cancel"

 private:
  void StartCapture(int index);
  void EndCapture();
  void ShowKeys();
  void Refuse(const QString& message);

  KeyBindings bindings_;
  bool positions_;
  int capturing_ = -1;
};

}  // namespace glintrow
