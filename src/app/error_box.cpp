#include "app/error_box.h"

#include <QMessageBox>

namespace glintrow {

QString ErrorBoxText(const std::string& message) {
  QString text = QString::fromStdString(message);
  if (!text.isEmpty() && text.back() > QChar(u'.')) text += u'.';
  return text;
}

void ShowErrorBox(QWidget* parent, const std::string& message) {
  QMessageBox box(QMessageBox::Critical, kAppTitle, ErrorBoxText(message), QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace glintrow
