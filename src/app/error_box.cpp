#include "app/error_box.h"

#include <QMessageBox>

#include "app/desktop.h"

namespace glintrow {

QString ErrorBoxText(const std::string& message) {
  QString text = QString::fromStdString(message);
  if (!text.isEmpty() && text.back() > QChar(u'.')) text += u'.';
  return text;
}

void ShowErrorBox(QWidget* parent, const std::string& message) {
  // Before the window is shown (at start-up) the box would sit where the hidden window
  // is, near the screen's corner; without an owner it is centred on the screen.
  QWidget* owner = parent && parent->window()->isVisible() ? parent : nullptr;
  QMessageBox box(QMessageBox::Critical, kAppTitle, ErrorBoxText(message), QMessageBox::Ok, owner);
  // File names are shown as they are, never read as markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace glintrow
