// Where the game finds its files and keeps SCORE.DAT: beside itself when it can, in the player's
// data folder when it is installed or its folder is read-only, and nowhere at all -- saying so --
// when its own folder cannot be found.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include "app/frm_controls.h"
#include "app/main_window.h"
#include "app/paths.h"
#include "app/frm_top10.h"
#include "render/picture.h"
#include "store/inifile.h"
#include "support/app_support.h"
#include "support/game_folder.h"

namespace glintrow {
namespace {

using testing::App;

// A scratch tree: bytes for paths, as the game takes them from /proc/self/exe.
class Tree {
 public:
  std::string Root() const { return dir_.path().toStdString(); }
  std::string Folder(const std::string& path) const {
    const std::string full = Root() + "/" + path;
    QDir().mkpath(QFile::decodeName(QByteArray::fromStdString(full)));
    ::mkdir(full.c_str(), 0755);  // a name Qt cannot spell
    return full;
  }
  std::string File(const std::string& path) const {
    const std::string full = Root() + "/" + path;
    std::ofstream(full) << "x";
    return full;
  }

 private:
  QTemporaryDir dir_;
};

struct Where {
  const char* name;
  bool filesBesideGame;  // support.html etc. next to the executable
  bool sharedFolder;     // ../share/games/glintrow exists
  bool writable;         // the executable's folder
  const char* xdg;       // $XDG_DATA_HOME, relative to the tree when it starts without "/"
  const char* home;
  const char* data;      // expected, relative to the tree
  const char* settings;  // expected, relative to the tree; "" for nothing saved
};

void PrintTo(const Where& where, std::ostream* out) { *out << where.name; }

class LocateGameTest : public ::testing::TestWithParam<Where> {};

TEST_P(LocateGameTest, FindsTheFilesAndTheSettings) {
  const Where& w = GetParam();
  Tree tree;
  const std::string games = tree.Folder("prefix/games");
  if (w.filesBesideGame) tree.File("prefix/games/support.html");
  if (w.sharedFolder) tree.Folder("prefix/share/games/glintrow");
  LocateInput in;
  in.executable = games + "/glintrow";
  auto inTree = [&tree](const char* path) -> std::string {
    if (path == nullptr) return {};
    return path[0] == '~' ? tree.Root() + "/" + (path + 1) : std::string(path);
  };
  in.xdgDataHome = inTree(w.xdg);
  in.home = inTree(w.home);
  in.writable = [&](const std::string& folder) {
    EXPECT_EQ(folder, games);
    return w.writable;
  };
  const GameLocations found = LocateGame(in);
  EXPECT_EQ(found.dataFolder, tree.Root() + "/" + w.data);
  EXPECT_EQ(found.settingsFile, *w.settings ? tree.Root() + "/" + w.settings : std::string());
  EXPECT_EQ(found.problem.empty(), *w.settings != '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LocateGameTest,
    ::testing::Values(
        // The build tree or a portable copy: everything beside the game, as always.
        Where{"Portable", true, false, true, "~xdg", "~home", "prefix/games",
              "prefix/games/SCORE.DAT"},
        Where{"PortableBesideASharedFolder", true, true, true, "~xdg", "~home", "prefix/games",
              "prefix/games/SCORE.DAT"},
        // A copy in a folder the player cannot write keeps its scores per player.
        Where{"ReadOnlyCopy", true, false, false, "~xdg", "~home", "prefix/games",
              "xdg/glintrow/SCORE.DAT"},
        // Installed: files in ../share/games/glintrow, scores per player even for root, who may
        // write anywhere.
        Where{"Installed", false, true, true, "~xdg", "~home", "prefix/share/games/glintrow",
              "xdg/glintrow/SCORE.DAT"},
        Where{"InstalledNoXdg", false, true, false, nullptr, "~home", "prefix/share/games/glintrow",
              "home/.local/share/glintrow/SCORE.DAT"},
        // A relative XDG_DATA_HOME is to be ignored.
        Where{"InstalledRelativeXdg", false, true, false, "xdg", "~home",
              "prefix/share/games/glintrow", "home/.local/share/glintrow/SCORE.DAT"},
        Where{"InstalledNoHome", false, true, false, nullptr, nullptr,
              "prefix/share/games/glintrow", ""},
        // Neither: the executable's folder, so errors name the file where it was looked for.
        Where{"NoFilesAnywhere", false, false, true, "~xdg", "~home", "prefix/games",
              "xdg/glintrow/SCORE.DAT"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LocateGame, AnUnknownFolderIsSaidAndNeverTheCurrentFolderOrTheRoot) {
  for (const std::string exe : {"", "glintrow", "/no/such/folder/glintrow"}) {
    SCOPED_TRACE(exe);
    LocateInput in;
    in.executable = exe;
    in.home = "/root";
    in.installedData = "/usr/share/games/glintrow";
    in.writable = [](const std::string&) { return true; };
    const GameLocations found = LocateGame(in);
    EXPECT_EQ(found.dataFolder, "/usr/share/games/glintrow");
    EXPECT_EQ(found.settingsFile, "");
    EXPECT_NE(found.problem, "");
  }
}

TEST(LocateGame, AFolderNamedInLatin1IsTakenByteForByte) {
  App();
  Tree tree;
  const std::string folder = tree.Folder("caf\xe9");
  std::ofstream(folder + "/DEFAULT1.JPG") << "not a picture";
  std::ofstream(folder + "/support.html") << "<html></html>";
  LocateInput in;
  in.executable = folder + "/glintrow";
  in.writable = [](const std::string&) { return true; };
  const GameLocations found = LocateGame(in);
  EXPECT_EQ(found.dataFolder, folder);
  EXPECT_EQ(found.settingsFile, folder + "/SCORE.DAT");

  SetGameLocationsForTests(found);
  QFile help(AppFile(QStringLiteral("support.html")));
  EXPECT_TRUE(help.open(QIODevice::ReadOnly)) << help.fileName().toStdString();
  EXPECT_EQ(AppFileUrl(QStringLiteral("support.html")).toEncoded().toStdString(),
            "file://" + tree.Root() + "/caf%E9/support.html");
  // The picture loader opens the default picture there (no JPEG: the decoder says so).
  try {
    LoadSlidePicture(QStringLiteral("DEFAULT1.JPG"), AppFolder());
    ADD_FAILURE() << "a PNG loaded as a JPEG";
  } catch (const PictureError& error) {
    EXPECT_EQ(std::string(error.what()).rfind("JPEG error", 0), 0u) << error.what();
  }
  SetAppFolderForTests({});
}

TEST(ReadyToSave, MakesThePlayersFolderOnTheFirstSaveOnly) {
  Tree tree;
  EXPECT_FALSE(ReadyToSave({})) << "no path: nothing is saved";
  const std::string file = tree.Root() + "/data/glintrow/SCORE.DAT";
  EXPECT_TRUE(ReadyToSave(file));
  struct stat st {};
  ASSERT_EQ(::stat((tree.Root() + "/data/glintrow").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(ReadyToSave(file)) << "a second time";
  EXPECT_FALSE(QFile::exists(QString::fromStdString(file))) << "the write makes the file";
}

// An installed game's first save: SCORE.DAT's folder is not there yet. Every save
// point makes it, and what it saves is in the file, without an error box.
struct SavePoint {
  const char* name;
  std::function<void(TfrmMain&)> save;
  const char* section;
  const char* key;
};

void PrintTo(const SavePoint& point, std::ostream* out) { *out << point.name; }

class FirstSaveTest : public ::testing::TestWithParam<SavePoint> {};

TEST_P(FirstSaveTest, MakesTheFolderFirst) {
  App().setQuitOnLastWindowClosed(false);
  testing::TempGameFolder game;
  Tree home;
  const std::string file = home.Root() + "/.local/share/glintrow/SCORE.DAT";
  SetGameLocationsForTests({game.Path().toStdString(), file, {}});
  std::string boxText;
  {
    TfrmMain window;
    window.show();
    QObject scope;
    testing::WhenShown<QMessageBox>(&scope, [&](QMessageBox* box) {
      boxText = box->text().toStdString();
      box->close();
    });
    GetParam().save(window);
    QCoreApplication::processEvents();
    window.close();
  }
  EXPECT_EQ(boxText, "");
  EXPECT_NE(IniFile(file).ReadString(GetParam().section, GetParam().key, "(none)"), "(none)");
  SetAppFolderForTests({});
}

INSTANTIATE_TEST_SUITE_P(
    SavePoints, FirstSaveTest,
    ::testing::Values(
        SavePoint{"Closing", [](TfrmMain& w) { w.close(); }, "Settings", "Sound"},
        SavePoint{"DefaultPictures", [](TfrmMain& w) { w.Menu().SettoDefault1->trigger(); }, "Settings",
                  "Background1"},
        SavePoint{"Controls",
                  [](TfrmMain& w) {
                    testing::WhenShown<TfrmControls>(&w, [](TfrmControls* dialog) {
                      dialog->OfferKey(kActionCount, Qt::Key_Q, 0);
                      dialog->btnOK->click();
                    });
                    w.Menu().Controls1->trigger();
                  },
                  "Controls", "Player2Left"},
        SavePoint{"Top10Entry", [](TfrmMain& w) { w.GameHost().AddScore("Ann", 2, 300); }, "Player1",
                  "Name"},
        SavePoint{"Top10Clear", [](TfrmMain& w) { w.Dialogs().Top10().btnClear->click(); },
                  "Player1", "Name"}),
    [](const auto& info) { return std::string(info.param.name); });

// A game whose folder was not found plays on and saves nothing, without an error box.
class NothingSavedTest : public ::testing::Test {
 protected:
  NothingSavedTest() {
    app.setQuitOnLastWindowClosed(false);
    SetGameLocationsForTests({folder.Path().toStdString(), "", "The game's folder cannot be found"});
  }
  ~NothingSavedTest() override { SetAppFolderForTests({}); }

  // An error box would wait for OK: it is noted and closed.
  void WatchForABox() {
    testing::WhenShown<QMessageBox>(&scope, [this](QMessageBox* box) {
      boxText = box->text().toStdString();
      box->close();
    });
  }

  void ExpectNoFileAndNoBox() {
    QCoreApplication::processEvents();
    EXPECT_EQ(boxText, "");
    EXPECT_FALSE(QFile::exists(folder.Path() + QStringLiteral("/SCORE.DAT")));
  }

  QApplication& app = App();
  testing::TempGameFolder folder;
  QObject scope;
  std::string boxText;
};

TEST_F(NothingSavedTest, TheTop10TakesTheEntryInMemory) {
  TfrmTop10 top10({}, QImage(8, 8, QImage::Format_RGB32), nullptr);
  WatchForABox();
  top10.AddScore("Ann", 3, 1200);
  EXPECT_EQ(top10.Table().Rows()[0], (TScore{"Ann", 3, 1200}));
  top10.btnClear->click();
  EXPECT_EQ(top10.Table().Rows()[0], (TScore{"...", 0, 0}));
  ExpectNoFileAndNoBox();
}

TEST_F(NothingSavedTest, ClosingPicturesAndControlsWriteNothing) {
  // Nothing lands where the game was started from, either.
  const QString before = QDir::currentPath();
  QTemporaryDir started;
  QDir::setCurrent(started.path());
  {
    TfrmMain window;
    window.show();
    WatchForABox();
    window.Menu().SettoDefault1->trigger();
    testing::WhenShown<TfrmControls>(&window, [](TfrmControls* dialog) {
      dialog->OfferKey(kActionCount, Qt::Key_Q, 0);
      dialog->btnOK->click();
    });
    window.Menu().Controls1->trigger();
    EXPECT_EQ(window.Input().Bindings().At(1, PlayerAction::Left).key, Qt::Key_Q)
        << "the keys work for this run";
    window.close();
    EXPECT_TRUE(window.Quitting());
    ExpectNoFileAndNoBox();
  }
  QDir::setCurrent(before);
  EXPECT_EQ(QDir(started.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
}

TEST(LocateGame, WithoutAHomeFolderTheProblemSaysWhatIsMissing) {
  LocateInput in;
  Tree tree;
  in.executable = tree.Folder("prefix/games") + "/glintrow";
  tree.Folder("prefix/share/games/glintrow");
  in.writable = [](const std::string&) { return true; };
  for (const char* xdg : {"", "relative/data"}) {
    in.xdgDataHome = xdg;
    const GameLocations found = LocateGame(in);
    EXPECT_EQ(found.settingsFile, "");
    EXPECT_EQ(found.problem,
              "There is no home folder to keep scores and settings in, so they will not be "
              "saved: neither XDG_DATA_HOME nor HOME names a folder, and the account has no "
              "home folder of its own.");
  }
}

}  // namespace
}  // namespace glintrow
