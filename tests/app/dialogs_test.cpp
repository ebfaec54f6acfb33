// The small dialogs on their own: the name the Congratulations dialog hands out,
// the Top 10 rows and their Clear, the About box's links, and where every heading
// of every dialog sits.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/frm_about.h"
#include "app/frm_how2play.h"
#include "app/links.h"
#include "app/frm_lose.h"
#include "app/frm_top10.h"
#include "app/form1.h"
#include "app/frm_win.h"
#include "render/sprites.h"
#include "store/inifile.h"
#include "support/app_support.h"
#include "support/game_folder.h"

namespace glintrow {
namespace {

using testing::After;
using testing::App;
using testing::TempGameFolder;
using testing::WhenShown;

// Backdrop of the test tiles and of the images the Top 10 rows are painted on. With every channel
// at 200 it fails the black, blue, green and red tests below, so bare background is never mistaken
// for text.
const QColor kGrey(200, 200, 200);

QImage PlainTile() {
  QImage tile(96, 96, QImage::Format_RGB32);
  tile.fill(kGrey);
  return tile;
}

// What a message box looked like when it came up; it is closed with OK.
struct SeenBox {
  // Stays 0 when no box came up, which is how a test tells that apart from a box with an empty
  // text.
  int count = 0;
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  qsizetype buttons = 0;
};

// Call it before the action that opens the box: a modal box holds up its caller until it is
// closed, so a watch set afterwards would come too late. `seen` is held by reference and must
// outlive the watch, which belongs to `owner`.
void CloseBoxWhenShown(QObject* owner, SeenBox& seen) {
  WhenShown<QMessageBox>(owner, [&seen](QMessageBox* box) {
    ++seen.count;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.buttons = box->buttons().size();
    // The fields are copied first because this click ends the box. The box must have an OK button,
    // as button() returns null for one it lacks.
    box->button(QMessageBox::Ok)->click();
  });
}

// Shows a dialog modally, runs `inside` once it is open, and returns exec()'s result.
int ShowWith(QDialog& dialog, std::function<void()> inside) {
  // Queued before exec(), which blocks, so that `inside` runs from the dialog's own event loop.
  // `inside` has to end the dialog by OK, Enter or close(), or exec() never returns.
  After(&dialog, 0, std::move(inside));
  return dialog.exec();
}

// ---- Congratulations ------------------------------------------------------------------

TEST(PlayerNameTest, ANameNeedsSomethingBesidesBlanksAndControlCharacters) {
  App();
  // Blanks around a name do not spoil it, and one printing character is enough, be it a full stop
  // or a letter outside ASCII.
  const std::pair<QString, bool> cases[] = {
      {"", false},
      {"   ", false},
      {"\t\r\n", false},
      {QString(" \x01\x1f "), false},
      {QString::fromUtf8("\u00a0\u2003"), false},  // no-break and em spaces
      {"Bob", true},
      {" Bob ", true},
      {".", true},
      {QString::fromUtf8("\u00e9"), true},
  };
  for (const auto& [text, valid] : cases)
    EXPECT_EQ(IsValidPlayerName(text), valid) << '"' << text.toStdString() << '"';
}

// Gives each test a fresh dialog. The dialog is made in the constructor's body, after App(),
// because a widget needs the QApplication to exist; the tile is a plain QImage and can be made
// before it.
class WinDialogTest : public ::testing::Test {
 protected:
  WinDialogTest() : tile(PlainTile()) {
    App();
    dialog = std::make_unique<TfrmWin>(tile, nullptr);
  }

  QImage tile;
  std::unique_ptr<TfrmWin> dialog;
};

TEST_F(WinDialogTest, BlankNamesAreRefusedAndTheDialogStaysOpen) {
  // All three names go through the same dialog, so the empty PlayerName() at the end of each round
  // also shows that no earlier refused text was kept.
  for (const QString& typed : {QString(""), QString("   "), QString("\t \x02")}) {
    SCOPED_TRACE('"' + typed.toStdString() + '"');
    SeenBox box;
    bool stillOpen = false;
    bool focusBack = false;
    const int result = ShowWith(*dialog, [&] {
      dialog->edName->setText(typed);
      CloseBoxWhenShown(dialog.get(), box);
      dialog->btnOK->click();  // returns once the warning is closed
      // Read here, while exec() is still running: once ShowWith has returned, the dialog is hidden
      // whatever the refused OK did.
      stillOpen = dialog->isVisible();
      focusBack = dialog->focusWidget() == dialog->edName;
      dialog->close();  // the close box
    });
    EXPECT_EQ(box.count, 1);
    EXPECT_EQ(box.text, "Please enter a valid name.");
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_EQ(box.buttons, 1);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(focusBack);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(dialog->PlayerName(), "") << "no name before the first confirmed one";
  }
}

// Four showings of one dialog keep two values apart: the text in the edit, which lasts from one
// showing to the next, and the confirmed name. After the third showing the edit holds "Other"
// while PlayerName() is still " Bob ".
TEST_F(WinDialogTest, TheNameIsKeptAsTypedAndOnlyOkChangesIt) {
  // The close box before any name: still none.
  ShowWith(*dialog, [&] {
    EXPECT_EQ(dialog->focusWidget(), dialog->edName) << "the edit has the focus";
    dialog->edName->setText("Zed");
    dialog->close();
  });
  EXPECT_EQ(dialog->PlayerName(), "");

  ShowWith(*dialog, [&] {
    EXPECT_EQ(dialog->edName->text(), "Zed") << "the edit keeps its text";
    dialog->edName->clear();
    QTest::keyClicks(dialog->edName, " Bob ");
    // Nothing else ends this showing, so a Return that did not confirm would leave exec() running.
    QTest::keyClick(dialog->edName, Qt::Key_Return);  // Enter confirms as OK does
  });
  EXPECT_EQ(dialog->PlayerName(), " Bob ") << "stored with both blanks";

  // The close box sets no name, whatever the edit holds by then.
  ShowWith(*dialog, [&] {
    EXPECT_EQ(dialog->edName->text(), " Bob ");
    dialog->edName->setText("Other");
    dialog->close();
  });
  EXPECT_EQ(dialog->PlayerName(), " Bob ");

  // OK at once stores what the edit shows.
  const int result = ShowWith(*dialog, [&] {
    EXPECT_EQ(dialog->edName->text(), "Other");
    dialog->btnOK->click();
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(dialog->PlayerName(), "Other");
}

// By default a QDialog rejects on Esc. The key goes both to the edit and to the dialog itself, so
// neither way in may close it; the Accepted result then shows that it was OK that ended the
// dialog.
TEST_F(WinDialogTest, EscDoesNothing) {
  bool stillOpen = false;
  const int result = ShowWith(*dialog, [&] {
    dialog->edName->clear();
    QTest::keyClicks(dialog->edName, "Ann");
    QTest::keyClick(dialog->edName, Qt::Key_Escape);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    stillOpen = dialog->isVisible();
    dialog->btnOK->click();
  });
  EXPECT_TRUE(stillOpen) << "only OK or the close box end the dialog";
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(dialog->PlayerName(), "Ann");
}

TEST_F(WinDialogTest, TypingStopsWhereTheTop10WouldHaveToCutTheName) {
  // A wide letter, a narrow one and one outside ASCII: the width of the Top 10 column and the cap
  // on the number of characters both limit the edit, and which comes first depends on the letter.
  for (const QChar letter : {QChar('W'), QChar('i'), QChar(0x00e9)}) {
    SCOPED_TRACE(QString(letter).toStdString());
    QString typed;
    ShowWith(*dialog, [&] {
      dialog->edName->clear();
      for (int i = 0; i < 80; ++i) {  // as typed, key by key (keyClicks knows only ASCII)
        // The letter travels in the event's text, which is what a line edit inserts, so the key
        // code can stay unknown.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(letter));
        QApplication::sendEvent(dialog->edName, &press);
      }
      typed = dialog->edName->text();
      dialog->btnOK->click();
    });
    // Guards the checks below against an edit that takes next to nothing, which would also fit the
    // column.
    EXPECT_GE(typed.size(), 5);
    EXPECT_LE(typed.size(), kMaxTypedNameLength);
    EXPECT_TRUE(FitsTop10NameColumn(typed));
    // Typing that ended below the character cap must have been stopped by the column, so one more
    // letter may not fit. At the cap itself the width says nothing.
    if (typed.size() < kMaxTypedNameLength) {
      EXPECT_FALSE(FitsTop10NameColumn(typed + letter));
    }
    EXPECT_EQ(dialog->PlayerName(), typed.toStdString()) << "stored as typed";
  }
}

// ---- Top 10 --------------------------------------------------------------------------

// The bounding box of the pixels in `band` (rows top..bottom-1) that `is` picks.
QRect PixelsWhere(const QImage& image, int top, int bottom, const std::function<bool(QColor)>& is) {
  // Starts as a null rectangle, which a union ignores, so the first hit sets the box and no hit at
  // all leaves it empty. For a QRect, right() and bottom() are the last pixels inside it, not one
  // past them.
  QRect box;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < image.width(); ++x)
      if (is(image.pixelColor(x, y))) box |= QRect(x, y, 1, 1);
  return box;
}

TEST(Top10Test, RowsAreDrawnInTheirColumnsAndColours) {
  App();
  TempGameFolder folder;
  ScoreTable table;
  table.InsertScore("Wide Name", 12, 98765);
  table.SaveScores(folder.Settings());
  const QImage tile = PlainTile();
  TfrmTop10 dialog(folder.Settings(), tile, nullptr);

  // As large as the dialog, so the coordinates are the dialog's own. Painting the rows on a bare
  // image leaves out the heading label, whose red the test for the score's colour would pick up
  // too.
  QImage image(307, 289, QImage::Format_RGB32);
  image.fill(kGrey);
  QPainter painter(&image);
  dialog.DrawScores(painter);
  painter.end();

  // The thresholds are loose enough for the softened edges of letters, yet no pixel passes two of
  // them: black needs green below 60 and the green test needs it above 70, for example.
  auto black = [](QColor c) { return c.red() < 60 && c.green() < 60 && c.blue() < 60; };
  auto blue = [](QColor c) { return c.blue() > 160 && c.red() < 90 && c.green() < 90; };
  auto green = [](QColor c) { return c.green() > 70 && c.red() < 60 && c.blue() < 60; };
  auto red = [](QColor c) { return c.red() > 160 && c.green() < 90 && c.blue() < 90; };
  struct Column {
    const char* name;
    std::function<bool(QColor)> is;
    int left, right;  // where the text's pixels may lie
  };
  // Row i's text starts at y = 40 + 20 i; the rank, level and score end at their
  // right edges, the name starts at its left edge.
  const Column columns[] = {{"rank", black, 30, 50},
                            {"name", blue, 70, 150},
                            {"level", green, 170, 200},
                            {"score", red, 220, 270}};
  // The first and the last row are enough to check both the start and the step: row 10 has to
  // begin at 40 + 20 * 9 = 220.
  for (int i : {0, 9}) {
    const int top = 40 + 20 * i;
    for (const Column& c : columns) {
      SCOPED_TRACE(std::string(c.name) + " of row " + std::to_string(i + 1));
      // The band opens 4 pixels above the row, so text drawn too high is found and fails the check
      // on its top instead of being cut off unseen.
      const QRect box = PixelsWhere(image, top - 4, top + 20, c.is);
      ASSERT_FALSE(box.isEmpty());
      EXPECT_GE(box.top(), top);
      EXPECT_LT(box.bottom(), top + 18);
      EXPECT_GE(box.left(), c.left);
      EXPECT_LE(box.right(), c.right);
      // Compared as std::string because `name` is a char pointer, and == on two of those compares
      // addresses. Only the edge a column is aligned to gets a tight check, with a few pixels
      // allowed for the space around a glyph.
      if (std::string(c.name) == "name")
        EXPECT_LE(box.left(), c.left + 2) << "the name starts at its edge";
      else
        EXPECT_GE(box.right(), c.right - 5) << "right-aligned to its edge";
    }
  }
  // Nothing of the table lies outside its ten rows.
  EXPECT_TRUE(PixelsWhere(image, 0, 38, red).isEmpty());
  // Ten rows of 20 pixels from y = 40 end at 240, and the image ends at 289.
  EXPECT_TRUE(PixelsWhere(image, 240, 289, red).isEmpty());
}

TEST(Top10Test, ANameTooLongForItsColumnEndsInAnEllipsisBeforeTheLevel) {
  App();
  TempGameFolder folder;
  ScoreTable table;
  const std::string longName = "Wilhelmina Wolfeschlegelsteinhausenbergerdorff the Third";
  // The level is right-aligned, so its three digits reach further left, towards the name, than a
  // shorter level would.
  table.InsertScore(longName, 100, 1000);
  table.SaveScores(folder.Settings());
  const QImage tile = PlainTile();
  TfrmTop10 dialog(folder.Settings(), tile, nullptr);

  QImage image(307, 289, QImage::Format_RGB32);
  image.fill(kGrey);
  QPainter painter(&image);
  dialog.DrawScores(painter);
  painter.end();
  auto blue = [](QColor c) { return c.blue() > 160 && c.red() < 90 && c.green() < 90; };
  auto green = [](QColor c) { return c.green() > 70 && c.red() < 60 && c.blue() < 60; };
  // The first row's band, from 40 - 4 up to 40 + 20.
  const QRect name = PixelsWhere(image, 36, 60, blue);
  const QRect level = PixelsWhere(image, 36, 60, green);
  ASSERT_FALSE(name.isEmpty());
  ASSERT_FALSE(level.isEmpty());
  EXPECT_LE(name.right(), 70 + kTop10NameWidth);
  // The lower bound catches a name cut far too early, which the upper bound alone would let
  // through.
  EXPECT_GE(name.right(), 70 + kTop10NameWidth - 20) << "as much of the name as fits";
  EXPECT_LT(name.right() + 4, level.left()) << "a gap before the level";
  EXPECT_EQ(dialog.Table().Rows().front().Name, longName) << "only the drawing is cut";
}

TEST(Top10Test, LoadsItsTableWhenMadeAndClearSavesAtOnce) {
  App();
  TempGameFolder folder;
  ScoreTable stored;
  stored.InsertScore("Ann", 3, 700);
  stored.SaveScores(folder.Settings());
  const QImage tile = PlainTile();
  TfrmTop10 dialog(folder.Settings(), tile, nullptr);
  EXPECT_EQ(dialog.Table().Rows(), stored.Rows());
  EXPECT_EQ(dialog.windowTitle(), "Top 10");
  EXPECT_EQ(dialog.size(), QSize(307, 289));

  ShowWith(dialog, [&] {
    dialog.btnClear->click();  // no question asked: it returns at once
    EXPECT_TRUE(dialog.isVisible());
    dialog.btnOK->click();
  });
  for (const TScore& row : dialog.Table().Rows()) EXPECT_EQ(row, (TScore{"...", 0, 0}));
  // A second table read from the file shows that Clear wrote the rows, and did not just change
  // them in the dialog.
  ScoreTable reloaded;
  reloaded.LoadScores(folder.Settings());
  EXPECT_EQ(reloaded.Rows(), dialog.Table().Rows());
}

TEST(Top10Test, AFailedSaveAfterClearShowsTheErrorBoxAndKeepsTheClearedRows) {
  App();
  TempGameFolder folder;
  // A folder where the file should be: it can be neither read nor written.
  ASSERT_TRUE(QDir(folder.Path()).mkdir("SCORE.DAT"));
  const QImage tile = PlainTile();
  TfrmTop10 dialog(folder.Settings(), tile, nullptr);
  EXPECT_EQ(dialog.Table().Rows().front(), TScore{}) << "unreadable: the defaults";

  SeenBox box;
  ShowWith(dialog, [&] {
    CloseBoxWhenShown(&dialog, box);
    dialog.btnClear->click();
    dialog.btnOK->click();
  });
  EXPECT_EQ(box.count, 1);
  EXPECT_EQ(box.title, "Glintrow 2.0");
  EXPECT_EQ(box.text, QString::fromStdString("Unable to write to " + folder.Settings() + "."));
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  // The failed write does not bring the old rows back: the table in memory stays cleared.
  EXPECT_EQ(dialog.Table().Rows().back(), (TScore{"...", 0, 0}));
}

// ---- About ---------------------------------------------------------------------------

TEST(AboutTest, TheLinkLabelsOpenTheSiteAndTheMailAddress) {
  App();
  Sprites sprites;
  TfrmAbout about(sprites, nullptr);
  QList<QUrl> opened;
  // Stands in for the desktop, so the clicks start no browser or mail program. It holds `opened`
  // by reference and is therefore taken away again before the test ends.
  SetLinkOpenerForTests([&](const QUrl& url) {
    opened << url;
    return true;
  });
  about.show();
  QTest::mouseClick(about.lbSiteURL, Qt::LeftButton);
  QTest::mouseClick(about.lbEmail, Qt::LeftButton);
  QTest::mouseClick(about.lbEmail, Qt::RightButton);  // not a click on a link
  SetLinkOpenerForTests({});
  about.hide();

  // Fatal on purpose, since the next checks index the list and would read past a shorter one.
  ASSERT_EQ(opened.size(), 2);
  EXPECT_EQ(opened[0], QUrl("https://glintrow.example.org"));
  EXPECT_EQ(opened[1], QUrl("mailto:support@glintrow.example.org"));
  for (QLabel* link : {about.lbSiteURL, about.lbEmail}) {
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
  }
  EXPECT_EQ(about.lbSiteURL->pos(), QPoint(92, 64));
  EXPECT_EQ(about.lbEmail->pos(), QPoint(92, 80));
}

// ---- Links that cannot be opened ---------------------------------------------------

TEST(LinkTest, ALinkThatCannotBeOpenedNamesItsAddressInTheErrorBox) {
  App();
  Sprites sprites;
  TfrmAbout about(sprites, nullptr);
  // An opener that returns false plays the link that cannot be opened; the one it replaces is put
  // back after the dialog has closed.
  const LinkOpener previous = SetLinkOpenerForTests([](const QUrl&) { return false; });
  SeenBox box;
  ShowWith(about, [&] {
    CloseBoxWhenShown(&about, box);
    QTest::mouseClick(about.lbEmail, Qt::LeftButton);  // returns once the box is closed
    about.btnOK->click();
  });
  SetLinkOpenerForTests(previous);
  EXPECT_EQ(box.count, 1);
  EXPECT_EQ(box.title, "Glintrow 2.0");
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  EXPECT_EQ(box.text, "Cannot open mailto:support@glintrow.example.org.");
  // A local file is named by its plain path, without the file scheme, whereas the mail link above
  // keeps its mailto prefix.
  EXPECT_EQ(LinkFailureText(QUrl::fromLocalFile("/games/glintrow/support.html")),
            "Cannot open /games/glintrow/support.html");
}

// The desktop's opener reports failure only by its exit code, after it has run.
TEST(LinkTest, TheOpenersExitCodeDecides) {
  App();
  QTemporaryDir dir;
  // Writes a small shell script that does nothing but end with the given code. It has to be closed
  // before it runs, because Linux refuses to execute a file still open for writing, and it needs
  // the owner's execute bit.
  auto script = [&](const char* name, int code) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("#!/bin/sh\nexit %1\n").arg(code).toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
  };
  struct Case {
    QString program;
    bool reported;
  };
  // Success, an opener that runs but fails, and a program that cannot be started at all; the last
  // two must both bring the box.
  const Case cases[] = {{script("opens", 0), false},
                        {script("finds-nothing", 3), true},
                        {dir.filePath("no-such-opener"), true}};
  QWidget owner;
  owner.show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program.toStdString());
    const QString previous = SetLinkProgramForTests(c.program);
    SeenBox box;
    // The successful case never brings a box, so without this its watch would live on, holding a
    // reference to a `box` that is gone. Declared after `box`, it is destroyed first.
    QObject watch;  // ends the watch for a box with this case
    CloseBoxWhenShown(&watch, box);
    OpenLink(&owner, QUrl::fromLocalFile(dir.filePath("support.html")));
    // Put back while the opener may still be running, so this relies on OpenLink having taken the
    // program by the time it returns.
    SetLinkProgramForTests(previous);
    // Until the opener has ended and its box, if any, is closed.
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return QCoreApplication::instance()->findChildren<QProcess*>().isEmpty(); }, 30000));
    if (c.reported) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return box.count > 0; }, 30000));
    }
    // When no box is expected there is nothing to wait for, so a wrong or second box gets a moment
    // to show up before the count is read.
    QTest::qWait(50);
    EXPECT_EQ(box.count, c.reported ? 1 : 0);
    if (c.reported) {
      EXPECT_EQ(box.text, "Cannot open " + dir.filePath("support.html") + ".");
    }
  }
}

// ---- Every dialog's frame and headings ------------------------------------------------

// A heading: the coloured copy at `at`, and a black copy of the same text at +2,+2
// underneath it.
struct Heading {
  QString text;
  QPoint at;
  QColor color;
};

void ExpectHeadings(QWidget* dialog, const std::vector<Heading>& headings) {
  // Direct children come in the order they were stacked, and later siblings are painted over
  // earlier ones. That is why the index can tell which copy lies on top.
  const QList<QLabel*> labels = dialog->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
  for (const Heading& h : headings) {
    SCOPED_TRACE(h.text.toStdString());
    QLabel* coloured = nullptr;
    QLabel* shadow = nullptr;
    for (QLabel* label : labels) {
      // Text alone does not identify a label, as How To Play repeats "Rotate ............" three
      // times; the position decides. The copy at (64, 12), say, has its shadow at (66, 14).
      if (label->text() != h.text) continue;
      if (label->pos() == h.at) coloured = label;
      if (label->pos() == h.at + QPoint(2, 2)) shadow = label;
    }
    // A fatal check leaves only this helper: the dialog's remaining headings are skipped, and the
    // caller goes on with the next dialog.
    ASSERT_NE(coloured, nullptr);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(coloured->palette().color(QPalette::WindowText), h.color);
    EXPECT_EQ(shadow->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_GT(labels.indexOf(coloured), labels.indexOf(shadow)) << "the coloured copy on top";
  }
}

TEST(DialogLayoutTest, EveryDialogHasItsCaptionSizeAndHeadings) {
  App();
  TempGameFolder folder;
  const QImage tile = PlainTile();
  const QColor red(Qt::red), lime(0, 255, 0), blue(Qt::blue), aqua(0, 255, 255);
  const std::vector<Heading> congratulations = {
      {"Congratulations!", {64, 12}, red},
      {"You've made it to the Top 10 list.", {24, 52}, lime},
      {"Enter your name below ...", {48, 76}, lime}};

  TfrmWin win(tile, nullptr);
  TfrmLose lose(tile, nullptr);
  TForm1 form1(tile, nullptr);
  TfrmHow2Play how(tile, nullptr);
  TfrmTop10 top10(folder.Settings(), tile, nullptr);
  struct Case {
    QDialog* dialog;
    const char* caption;
    QSize size;
    std::vector<Heading> headings;
  };
  std::vector<Heading> howHeadings = {{"Single Player Mode :", {112, 12}, red},
                                      {"Two Players Mode :", {112, 172}, red},
                                      {"Player 1", {104, 204}, aqua},
                                      {"Player 2", {312, 204}, aqua}};
  // The dots and trailing blanks count, because ExpectHeadings compares the whole text.
  const char* actions[] = {"Move Left ..... ", "Move Right ...", "Rotate ............",
                           "Drop Down ...."};
  const char* arrows[] = {"Left Arrow", "Right Arrow", "Up Arrow", "Down Arrow"};
  const char* letters[] = {"A", "D", "W", "S"};
  // Each pass adds one action in its three places, with the key beside it. The last one, i = 3,
  // sits at y = 52 + 72 = 124 in the upper block and 228 + 72 = 300 in the lower.
  for (int i = 0; i < 4; ++i) {
    howHeadings.push_back({actions[i], {120, 52 + 24 * i}, lime});
    howHeadings.push_back({arrows[i], {224, 52 + 24 * i}, blue});
    howHeadings.push_back({actions[i], {48, 228 + 24 * i}, lime});
    howHeadings.push_back({arrows[i], {152, 228 + 24 * i}, blue});
    howHeadings.push_back({actions[i], {288, 228 + 24 * i}, lime});
    howHeadings.push_back({letters[i], {392, 228 + 24 * i}, blue});
  }
  const Case cases[] = {
      {&win, "Congratulations!", {284, 185}, congratulations},
      {&lose,
       "Game Over",
       {284, 164},
       {{"Sorry. Game is over.", {40, 12}, red},
        {"You may need little more practice", {24, 52}, lime},
        {"Press 'OK' to play again.", {56, 76}, lime}}},
      {&form1, "Game Over", {284, 185}, congratulations},
      {&how, "How To Play", {446, 390}, howHeadings},
      {&top10, "Top 10", {307, 289}, {{"Top 10 Players", {76, 0}, red}}},
  };
  // None of the dialogs is shown here, so caption, size and label positions must already be set by
  // the constructors.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(c.dialog->windowTitle(), c.caption);
    EXPECT_EQ(c.dialog->size(), c.size);
    EXPECT_EQ(c.dialog->minimumSize(), c.dialog->maximumSize()) << "fixed border";
    ExpectHeadings(c.dialog, c.headings);
  }
  EXPECT_EQ(win.edName->geometry(), QRect(76, 112, 121, 26));
  EXPECT_EQ(win.btnOK->geometry(), QRect(100, 148, 75, 25));
  EXPECT_EQ(lose.btnOK->geometry(), QRect(100, 116, 75, 25));
  EXPECT_EQ(how.Button1->geometry(), QRect(192, 344, 75, 25));
  EXPECT_EQ(top10.btnOK->geometry(), QRect(72, 256, 75, 25));
  EXPECT_EQ(top10.btnClear->geometry(), QRect(160, 256, 75, 25));
}

TEST(DialogLayoutTest, TheTiledDialogsShowTheBackdropAndAboutThePlainFace) {
  App();
  QImage tile(96, 96, QImage::Format_RGB32);
  // A single strong colour, so the pixel checked does not depend on where a tile begins. The About
  // box is given no tile, and the same corner there must have some other colour.
  tile.fill(QColor(10, 200, 30));
  Sprites sprites;
  TfrmLose lose(tile, nullptr);
  TfrmAbout about(sprites, nullptr);
  // A corner far from any text or button.
  EXPECT_EQ(lose.grab().toImage().pixelColor(2, lose.height() - 3), QColor(10, 200, 30));
  EXPECT_NE(about.grab().toImage().pixelColor(2, about.height() - 3), QColor(10, 200, 30));
}

}  // namespace
}  // namespace glintrow
