// The About box: the product, its version, and links to its web site and support
// address.
#pragma once

#include "app/dialog_base.h"

class QLabel;
class QPushButton;

namespace glintrow {

class Sprites;

inline const QString kSiteURL = QStringLiteral("https://glintrow.example.org");
inline const QString kSupportEmail = QStringLiteral("support@glintrow.example.org");

class TfrmAbout : public BackdropDialog {
 public:
  // The two gem pictures come from `sprites`.
  TfrmAbout(const Sprites& sprites, QWidget* parent);

  QLabel* lbSiteURL;
  QLabel* lbEmail;
  QPushButton* btnOK;

 private:
  void lbSiteURLClick();
  void lbEmailClick();
};

}  // namespace glintrow
