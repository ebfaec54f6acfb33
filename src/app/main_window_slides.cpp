// The wells' background pictures: loading them at start-up and the three Options
// commands that choose them.
#include <QFileDialog>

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
  WriteBackground(SettingsPath(), p, name.toStdString());
}

void TfrmMain::LoadStartupSlide(int p, const std::string& stored) {
  const QString name = StartupPictureName(p, QString::fromStdString(stored), AppFolder());
  try {
    LoadSlide(p, name);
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
                             QStringLiteral("Bitmap File (*.bmp)")});
    OpenDlg->selectNameFilter(OpenDlg->nameFilters().first());
  }
  // The dialog keeps the last chosen name between uses.
  const int result = OpenDlg->exec();
  Reactivate();
  if (result != QDialog::Accepted || OpenDlg->selectedFiles().isEmpty()) return;
  const QString chosen = OpenDlg->selectedFiles().first();
  OpenDlg->selectFile(chosen);
  ApplySlide(p, chosen);
}

void TfrmMain::BackgroundPicture1Click() { ChooseSlide(0); }

void TfrmMain::ChangeRightWindowPicture1Click() { ChooseSlide(1); }

void TfrmMain::SettoDefault1Click() {
  ApplySlide(0, QString::fromLatin1(DefaultPictureName(0)));
  ApplySlide(1, QString::fromLatin1(DefaultPictureName(1)));
}

}  // namespace glintrow
