#include "app/paths.h"

#include <QFile>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

#include "store/game_files.h"

namespace glintrow {

namespace {

constexpr char kSharedData[] = "share/games/glintrow";
constexpr char kUserFolder[] = "glintrow";

// Any of these beside the executable means its files are there (the build tree, a portable copy).
constexpr const char* kGameFiles[] = {"support.html", DefaultPictureNames[0], "m01.mid"};

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + '/' + name;
}

// The folder part of an absolute path: "/a/b/c" gives "/a/b", "/c" gives "/".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string ReadExecutableLink() {
  std::vector<char> buffer(256);
  for (int tries = 0; tries < 8; ++tries) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 4);
  }
  return {};
}

std::string AccountHome() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return {};
}

GameLocations FromThisProcess() {
  LocateInput in;
  in.executable = ReadExecutableLink();
  if (const char* xdg = std::getenv("XDG_DATA_HOME")) in.xdgDataHome = xdg;
  in.home = AccountHome();
  in.installedData = GLINTROW_INSTALLED_DATA;
  in.writable = [](const std::string& folder) { return ::access(folder.c_str(), W_OK) == 0; };
  return LocateGame(in);
}

std::optional<GameLocations>& Override() {
  static std::optional<GameLocations> locations;
  return locations;
}

const GameLocations& Current() {
  if (Override()) return *Override();
  static const GameLocations real = FromThisProcess();
  return real;
}

// The data folder as Qt sees it. Qt file names are UTF-8, so a folder whose name is not (a
// Latin-1 byte, say) is reached through a descriptor held open for the program's life instead.
QString QtFolder(const std::string& bytes) {
  if (bytes.empty()) return {};
  const QString name = QFile::decodeName(QByteArray::fromStdString(bytes));
  if (QFile::encodeName(name).toStdString() == bytes) return name;
  static std::string openedFor;
  static int fd = -1;
  if (openedFor != bytes) {
    if (fd >= 0) ::close(fd);
    fd = ::open(bytes.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    openedFor = bytes;
  }
  if (fd < 0) return name;  // the lookups fail and say which file
  return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

}  // namespace

GameLocations LocateGame(const LocateInput& in) {
  GameLocations out;
  const std::string exeFolder =
      !in.executable.empty() && in.executable[0] == '/' ? FolderOf(in.executable) : std::string();
  if (!IsDirectory(exeFolder)) {
    // Never the current folder nor "/": the place an installed game has its files, if any.
    out.dataFolder = in.installedData;
    out.problem = "The game's folder cannot be found, so scores and settings will not be saved.";
    return out;
  }

  bool beside = false;
  for (const char* file : kGameFiles) beside = beside || Exists(Join(exeFolder, file));
  const std::string parent = exeFolder == "/" ? std::string() : FolderOf(exeFolder);
  const std::string shared = Join(parent.empty() ? std::string("/") : parent, kSharedData);
  out.dataFolder = beside || !IsDirectory(shared) ? exeFolder : shared;

  // A portable copy keeps its scores beside it; an installed game (and a copy in a folder the
  // player may not write) keeps them per user.
  if (beside && in.writable && in.writable(exeFolder)) {
    out.settingsFile = Join(exeFolder, SettingsFileName);
    return out;
  }
  std::string base;
  if (!in.xdgDataHome.empty() && in.xdgDataHome[0] == '/') {
    base = in.xdgDataHome;  // relative values are to be ignored
  } else if (!in.home.empty() && in.home[0] == '/') {
    base = Join(in.home, ".local/share");
  }
  if (base.empty()) {
    out.problem = "There is no home folder to keep scores and settings in, so they will not be "
                  "saved: neither XDG_DATA_HOME nor HOME names a folder, and the account has no "
                  "home folder of its own.";
    return out;
  }
  out.settingsFile = Join(Join(base, kUserFolder), SettingsFileName);
  return out;
}

QString AppFolder() { return QtFolder(Current().dataFolder); }

QString AppFile(const QString& name) {
  const QString folder = AppFolder();
  if (folder.isEmpty()) return {};
  return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QUrl AppFileUrl(const QString& name) {
  const std::string& folder = Current().dataFolder;
  if (folder.empty()) return {};
  const QByteArray path = QByteArray::fromStdString(Join(folder, QFile::encodeName(name).toStdString()));
  return QUrl::fromEncoded("file://" + path.toPercentEncoding("/"));
}

std::string SettingsPath() { return Current().settingsFile; }

std::string SavingProblem() { return Current().problem; }

bool ReadyToSave(const std::filesystem::path& file) {
  if (file.empty()) return false;
  const std::filesystem::path folder = file.parent_path();
  std::error_code ec;
  if (folder.empty() || std::filesystem::is_directory(folder, ec)) return true;
  // Made on the first save only, private to the player as per-user data folders are.
  std::vector<std::filesystem::path> missing;
  for (std::filesystem::path f = folder; !f.empty() && !std::filesystem::exists(f, ec);
       f = f.parent_path()) {
    missing.push_back(f);
    if (f == f.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) break;
  }
  return true;
}

void SetAppFolderForTests(const QString& folder) {
  if (folder.isEmpty()) {
    Override().reset();
    return;
  }
  const std::string bytes = QFile::encodeName(folder).toStdString();
  SetGameLocationsForTests({bytes, Join(bytes, SettingsFileName), {}});
}

void SetGameLocationsForTests(const GameLocations& locations) { Override() = locations; }

}  // namespace glintrow
