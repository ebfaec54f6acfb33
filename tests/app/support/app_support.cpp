#include "support/app_support.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QWidget>

#include "app/fonts.h"
#include "support/game_folder.h"

namespace glintrow::testing {

QApplication& App() {
  static int argc = 1;
  static char name[] = "glintrow_app_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    auto* created = new QApplication(argc, argv);
    InstallFontSubstitutions();
    // Every window of the test program finds the game's files (its default
    // pictures above all) in a copy of its own, and never writes the real SCORE.DAT.
    static TempGameFolder folder;
    return created;
  }();
  return *app;
}

void WhenTrue(QObject* owner, std::function<bool()> ready, std::function<void()> step,
              int timeoutMs) {
  QTimer::singleShot(5, owner, [owner, ready = std::move(ready), step = std::move(step), timeoutMs]() mutable {
    if (ready() || timeoutMs <= 0) {
      step();
    } else {
      WhenTrue(owner, std::move(ready), std::move(step), timeoutMs - 5);
    }
  });
}

void WhenModal(QObject* owner, std::function<void(QWidget*)> step, int triesLeft) {
  QTimer::singleShot(5, owner, [owner, step = std::move(step), triesLeft]() mutable {
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
      step(modal);
    } else if (triesLeft > 0) {
      WhenModal(owner, std::move(step), triesLeft - 1);
    }
  });
}

void ChooseFile(QFileDialog* dialog, const QString& file) {
  // The file shows only under its own type's filter.
  for (const QString& filter : dialog->nameFilters())
    if (filter.contains(QStringLiteral("*.") + file.section(QLatin1Char('.'), -1)))
      dialog->selectNameFilter(filter);
  if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
    edit->setText(file);
  else
    dialog->selectFile(file);
  QMetaObject::invokeMethod(dialog, "accept");
}

}  // namespace glintrow::testing
