// The wells' background pictures: loading them at start-up and the three Options
// commands that choose them.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTimer>

#include "app/error_box.h"
#include "app/main_window.h"
#include "app/paths.h"
#include "render/picture.h"
#include "store/inifile.h"
#include "store/settings.h"

namespace glintrow {

void TfrmMain::LoadSlide(int p, const QString& name) {
  // Nothing changes unless the whole picture loaded.
  renderer_->SetSlide(p, LoadSlidePicture(name, AppFolder()));
}

void TfrmMain::ApplySlide(int p, const QString& name) {
  // A name the settings file would change is refused now, not lost at the next start.
  const std::string problem = UnstorableNameProblem(name.toStdString());
  if (!problem.empty()) throw StoreError(problem);
  LoadSlide(p, name);
  game_->RedrawAndWait(p);
  settings_.SaveBackground(p, name.toStdString());
}

void TfrmMain::StartLoadingStartupSlides(const StoredSettings& stored) {
  const QString folder = AppFolder();
  for (int p = 0; p < PlayerCount; ++p) {
    const QString name = StartupPictureName(p, QString::fromStdString(stored.background[p]), folder);
    startupSlides_[p] = std::async(std::launch::async, [name, folder] { return LoadSlidePicture(name, folder); });
  }
}

void TfrmMain::LoadStartupSlide(int p) {
  try {
    renderer_->SetSlide(p, startupSlides_[p].get());
  } catch (const std::exception& error) {
    // Reported like any error; the well goes on without a picture (black).
    renderer_->SetSlide(p, QImage());
    ShowErrorBox(this, error.what());
  }
}

void TfrmMain::ChooseSlide(int p) {
  if (!OpenDlg) {
    OpenDlg = new QFileDialog(this);
    OpenDlg->setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name that does not exist is let through; loading it reports it.
    OpenDlg->setFileMode(QFileDialog::AnyFile);
    OpenDlg->setOption(QFileDialog::DontUseNativeDialog);
    OpenDlg->setNameFilters({QStringLiteral("JPeg File (*.jpg *.jpeg)"),
                             QStringLiteral("Gif File (*.gif)"),
                             QStringLiteral("Bitmap File (*.bmp)"),
                             QStringLiteral("Png File (*.png)")});
    OpenDlg->selectNameFilter(OpenDlg->nameFilters().first());
    // The first time: the well's own picture when it is a file of the player's,
    // else the player's pictures.
    const QFileInfo stored(QString::fromStdString(storedBackground_[p]));
    if (stored.isAbsolute()) {
      lastSlideChosen_ = stored.filePath();
    } else {
      const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
      OpenDlg->setDirectory(QFileInfo(pictures).isDir() ? pictures : QDir::homePath());
    }
  }
  // The dialog opens where the last picture came from, with its name selected, so
  // that typing a new name replaces it.
  if (!lastSlideChosen_.isEmpty()) {
    const QFileInfo last(lastSlideChosen_);
    OpenDlg->setDirectory(last.absolutePath());
    const QString pattern = QStringLiteral("*.") + last.suffix().toLower();
    for (const QString& filter : OpenDlg->nameFilters())
      if (!last.suffix().isEmpty() && filter.contains(pattern)) OpenDlg->selectNameFilter(filter);
    OpenDlg->selectFile(last.fileName());
  }
  QTimer::singleShot(0, OpenDlg, [this] {
    if (auto* edit = OpenDlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
      edit->setFocus(Qt::OtherFocusReason);
      edit->selectAll();
    }
  });
  const int result = OpenDlg->exec();
  Reactivate();
  if (result != QDialog::Accepted || OpenDlg->selectedFiles().isEmpty()) return;
  const QString chosen = OpenDlg->selectedFiles().first();
  lastSlideChosen_ = chosen;
  ApplySlide(p, chosen);
}

void TfrmMain::SettoDefault1Click() {
  ApplySlide(0, QString::fromLatin1(DefaultPictureName(0)));
  ApplySlide(1, QString::fromLatin1(DefaultPictureName(1)));
}

}  // namespace glintrow
