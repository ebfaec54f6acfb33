// The wells' background pictures: start-up loading and the three Options commands.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "app/main_window.h"
#include "app/paths.h"
#include "render/jpeg.h"
#include "store/inifile.h"
#include "store/settings.h"
#include "support/app_support.h"
#include "support/game_folder.h"

namespace glintrow {
namespace {

using testing::App;
using testing::ChooseFile;
using testing::TempGameFolder;
using testing::WhenModal;
using testing::WhenShown;

// The window is built on first use, not in SetUp, so a test can decide which files and settings it
// finds at start-up. Handlers for dialogs are set up before the menu command that opens them,
// because trigger() returns only when the dialogs are done.
class SlidesTest : public ::testing::Test {
 protected:
  // The two pictures differ in shape, 4:3 and 16:10, so the width of a slide tells them apart.
  void SetUp() override {
    App();
    folder_ = std::make_unique<TempGameFolder>();
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(QColor(40, 90, 160));
    QFile jpeg(Path("photo.jpg"));
    ASSERT_TRUE(jpeg.open(QIODevice::WriteOnly));
    jpeg.write(EncodeJpeg(picture));
    // Closing flushes the bytes, so the whole JPEG is on disk before a test loads it.
    jpeg.close();
    ASSERT_TRUE(QImage(320, 200, QImage::Format_RGB32).save(Path("small.bmp"), "BMP"));
  }
  void TearDown() override {
    // The window goes first, while the folder it works in still exists.
    window_.reset();
    folder_.reset();
  }
  QString Path(const char* name) const { return folder_->Path() + QLatin1Char('/') + name; }
  TfrmMain& Window() {
    if (!window_) window_ = std::make_unique<TfrmMain>();
    return *window_;
  }
  void Restart() {
    // The old window must be gone before Window() will build another; the new one has just the
    // settings file to learn the pictures from.
    window_.reset();
    Window();
  }
  // Slides are scaled to a height of 432, keeping their shape, so the width gives the proportions:
  // 4:3 is 576, 16:9 is 768, 320 by 200 is 691 (691.2 cut to a whole number) and a square is 432.
  int SlideWidth(int p) { return Window().Renderer().Slide(p).width(); }
  std::string Stored(const char* key) {
    // A new IniFile on every call reads what is really stored, not what the window remembers.
    // "(missing)" is the default handed back when the key is absent.
    return IniFile(folder_->Settings()).ReadString("Settings", key, "(missing)");
  }
  // Picks a file in the next open dialog, or cancels it with an empty name.
  void PickNext(const QString& file) {
    // The name is captured by value, because the handler runs after PickNext has returned.
    WhenShown<QFileDialog>(&Window(), [file](QFileDialog* dialog) {
      if (file.isEmpty()) {
        dialog->reject();
        return;
      }
      ChooseFile(dialog, file);
    });
  }
  // Catches the next error box's text.
  void CatchErrorBox(QString& text) {
    // `text` is captured by reference, so the caller's string must outlive the command that raises
    // the box. A modal widget that is not a message box is left unanswered.
    WhenModal(&Window(), [&text](QWidget* dialog) {
      if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        text = box->text();
        box->accept();
      }
    });
  }

  std::unique_ptr<TempGameFolder> folder_;
  std::unique_ptr<TfrmMain> window_;
};

TEST_F(SlidesTest, DefaultsAtFirstStartWriteNothing) {
  EXPECT_EQ(SlideWidth(0), 576);  // DEFAULT1.JPG, 4:3
  EXPECT_EQ(SlideWidth(1), 768);  // DEFAULT2.JPG, 16:9
  EXPECT_FALSE(QFile::exists(QString::fromStdString(folder_->Settings())));
}

TEST_F(SlidesTest, APickedJpegAndBitmapShowAndSurviveARestart) {
  PickNext(Path("photo.jpg"));
  Window().Menu().BackgroundPicture1->trigger();
  // DEFAULT1.JPG is 576 wide too, so this width alone does not prove the change; the stored name
  // and the colour check after the restart do.
  EXPECT_EQ(SlideWidth(0), 576);
  EXPECT_EQ(Stored("Background0"), Path("photo.jpg").toStdString());
  PickNext(Path("small.bmp"));
  Window().Menu().ChangeRightWindowPicture1->trigger();
  EXPECT_EQ(SlideWidth(1), 691);
  EXPECT_EQ(Stored("Background1"), Path("small.bmp").toStdString());

  Restart();
  EXPECT_EQ(SlideWidth(0), 576);
  EXPECT_EQ(SlideWidth(1), 691);
  // JPEG is lossy, so the blue of 160 may come back slightly changed; 8 either way is allowed.
  EXPECT_NEAR(Window().Renderer().Slide(0).pixelColor(10, 10).blue(), 160, 8)
      << "the picked picture, not the default";
}

TEST_F(SlidesTest, PngAndGifPicturesAreOfferedAndShown) {
  QImage shot(640, 480, QImage::Format_RGB32);
  shot.fill(Qt::green);
  ASSERT_TRUE(shot.save(Path("shot.png"), "PNG"));
  // One red pixel; Qt writes no GIFs.
  QFile gif(Path("dot.gif"));
  ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
  // The length is given because the data holds zero bytes, at which a plain C string would end.
  gif.write(QByteArray("GIF89a\x01\0\x01\0\x80\0\0\xff\0\0\0\0\0,\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0;",
                       35));
  gif.close();
  QStringList filters;
  WhenShown<QFileDialog>(&Window(), [&](QFileDialog* dialog) {
    filters = dialog->nameFilters();
    ChooseFile(dialog, Path("shot.png"));
  });
  Window().Menu().BackgroundPicture1->trigger();
  EXPECT_EQ(SlideWidth(0), 576);
  EXPECT_EQ(Stored("Background0"), Path("shot.png").toStdString());
  // The three filters as they always were, then the addition.
  EXPECT_EQ(filters, QStringList({"JPeg File (*.jpg *.jpeg)", "Gif File (*.gif)",
                                  "Bitmap File (*.bmp)", "Png File (*.png)"}));
  PickNext(Path("dot.gif"));
  Window().Menu().ChangeRightWindowPicture1->trigger();
  EXPECT_EQ(SlideWidth(1), 432);
  // The single pixel is stretched over the whole slide, so a point far from the corner is red as
  // well.
  EXPECT_EQ(Window().Renderer().Slide(1).pixel(100, 100), qRgb(255, 0, 0));
  EXPECT_EQ(Stored("Background1"), Path("dot.gif").toStdString());
}

// Typing a new name must replace the last one, not add to it.
TEST_F(SlidesTest, TheDialogOpensInTheLastPicturesFolderWithItsNameSelected) {
  QDir(folder_->Path()).mkdir("pictures");
  const QString inside = folder_->Path() + "/pictures/small copy.bmp";
  ASSERT_TRUE(QFile::copy(Path("small.bmp"), inside));
  // Picking for the left well sets the folder that the right well's dialog is then expected to
  // open in.
  PickNext(inside);
  Window().Menu().BackgroundPicture1->trigger();
  ASSERT_EQ(Stored("Background0"), inside.toStdString());

  QString folder, edited, selected, filter;
  bool focused = false;
  WhenShown<QFileDialog>(&Window(), [&](QFileDialog* dialog) {
    // Once the dialog has settled in.
    QTimer::singleShot(50, dialog, [&, dialog] {
      // This is the name field inside Qt's own file dialog. If it is not found, the dialog is
      // rejected so that trigger() can return and the checks below fail instead of hanging.
      auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      folder = dialog->directory().absolutePath();
      filter = dialog->selectedNameFilter();
      if (edit) {
        edited = edit->text();
        selected = edit->selectedText();
        focused = edit->hasFocus();
        QTest::keyClicks(edit, Path("photo.jpg"));  // replaces the selected name
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
      } else {
        dialog->reject();
      }
    });
  });
  Window().Menu().ChangeRightWindowPicture1->trigger();
  EXPECT_EQ(folder, folder_->Path() + "/pictures");
  EXPECT_EQ(filter, "Bitmap File (*.bmp)");
  EXPECT_EQ(edited, "small copy.bmp");
  EXPECT_EQ(selected, "small copy.bmp");
  EXPECT_TRUE(focused);
  EXPECT_EQ(Stored("Background1"), Path("photo.jpg").toStdString());
  // The default on the right is 768 wide, so 576 shows that the typed photo.jpg was loaded.
  EXPECT_EQ(SlideWidth(1), 576);

  // Next start, the dialog first opens where the well's stored picture is.
  Restart();
  WhenShown<QFileDialog>(&Window(), [&](QFileDialog* dialog) {
    // The timer has the dialog as its context, so it is dropped if the dialog goes first. The
    // pointer is copied because the outer handler has returned by the time the timer fires.
    QTimer::singleShot(50, dialog, [&, dialog] {
      folder = dialog->directory().absolutePath();
      auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      edited = edit ? edit->selectedText() : QString();
      dialog->reject();
    });
  });
  Window().Menu().BackgroundPicture1->trigger();
  // The last pick before the restart, photo.jpg, was outside "pictures", so this folder can only
  // come from the left well's own stored Background0.
  EXPECT_EQ(folder, folder_->Path() + "/pictures");
  EXPECT_EQ(edited, "small copy.bmp");
}

TEST_F(SlidesTest, CancellingTheDialogChangesAndWritesNothing) {
  PickNext(QString());
  Window().Menu().BackgroundPicture1->trigger();
  EXPECT_EQ(SlideWidth(0), 576);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(folder_->Settings())));
}

TEST_F(SlidesTest, AFailedPictureKeepsTheOldOneAndWritesNothing) {
  QString shown;
  // The contents are a good JPEG, so the refusal must come from the extension alone.
  QFile::copy(Path("photo.jpg"), Path("scan.tif"));
  PickNext(Path("scan.tif"));
  CatchErrorBox(shown);
  Window().Menu().ChangeRightWindowPicture1->trigger();
  // ")" sorts before ".", so the box adds no full stop.
  EXPECT_EQ(shown, QStringLiteral("Unknown picture file extension (.tif)"));
  EXPECT_EQ(SlideWidth(1), 768);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(folder_->Settings())));
}

// A newline in the name was stored as a blank, so the picture was lost at the next
// start without a word.
TEST_F(SlidesTest, ANameWithALineBreakIsRefusedWhenChosen) {
  const QString name = Path("two\nlines.jpg");
  // The copy is a readable picture, so the line break is the one thing wrong with it.
  ASSERT_TRUE(QFile::copy(Path("photo.jpg"), name));
  QString shown;
  PickNext(name);
  CatchErrorBox(shown);
  Window().Menu().BackgroundPicture1->trigger();
  EXPECT_TRUE(shown.startsWith(QStringLiteral("The file name holds a line break"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(name)) << shown.toStdString();
  EXPECT_EQ(SlideWidth(0), 576);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(folder_->Settings())));
}

TEST_F(SlidesTest, ChangeToDefaultsStoresTheTwoBareNames) {
  // A picked picture is stored first, so that the command has a full path to replace with the bare
  // name.
  PickNext(Path("photo.jpg"));
  Window().Menu().BackgroundPicture1->trigger();
  Window().Menu().SettoDefault1->trigger();
  EXPECT_EQ(Stored("Background0"), "DEFAULT1.JPG");
  EXPECT_EQ(Stored("Background1"), "DEFAULT2.JPG");
}

TEST_F(SlidesTest, ALeftFailureEndsChangeToDefaults) {
  // The window loads its defaults before DEFAULT1.JPG is removed, so the menu command is what
  // meets the missing file, not start-up.
  Window();
  ASSERT_TRUE(QFile::remove(Path("DEFAULT1.JPG")));
  QString shown;
  CatchErrorBox(shown);
  Window().Menu().SettoDefault1->trigger();
  EXPECT_TRUE(shown.startsWith(QStringLiteral("Cannot open file "))) << shown.toStdString();
  EXPECT_EQ(Stored("Background0"), "(missing)");
  EXPECT_EQ(Stored("Background1"), "(missing)") << "the right picture is not tried";
}

TEST_F(SlidesTest, ADeletedStoredPictureFallsBackAndItsNameStays) {
  PickNext(Path("small.bmp"));
  Window().Menu().BackgroundPicture1->trigger();
  ASSERT_EQ(SlideWidth(0), 691);
  ASSERT_TRUE(QFile::remove(Path("small.bmp")));
  Restart();
  EXPECT_EQ(SlideWidth(0), 576);
  // Falling back at start-up must not write the default's name over the player's choice.
  EXPECT_EQ(Stored("Background0"), Path("small.bmp").toStdString());
}

}  // namespace
}  // namespace glintrow
