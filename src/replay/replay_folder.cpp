#include "replay/replay_folder.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <numeric>

#include "replay/replay_file.h"
#include "store/inifile.h"
#include "store/regular_file.h"

namespace glintrow::replay {

namespace fs = std::filesystem;

Replay ReadReplayFile(const fs::path& file) {
  std::string bytes;
  switch (ReadRegularFile(file, MaxReplayBytes, bytes)) {
    case FileStatus::kOk: break;
    case FileStatus::kMissing: throw ReplayError(ReadProblem::Missing);
    case FileStatus::kNotRegular: throw ReplayError(ReadProblem::NotAFile);
    case FileStatus::kTooLarge: throw ReplayError(ReadProblem::TooLarge);
    case FileStatus::kUnreadable: throw ReplayError(ReadProblem::Unreadable);
  }
  return DecodeReplay(bytes);
}

void WriteReplayFile(const fs::path& file, const Replay& replay) { WriteWholeFile(file, EncodeReplay(replay)); }

std::string ReplayFileStem(std::int64_t unixSeconds) {
  const time_t t = static_cast<time_t>(unixSeconds);
  struct tm local {};
  if (!localtime_r(&t, &local)) local = {};
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

std::vector<bool> TopTenReplays(const std::vector<const Replay*>& replays, const ReplayFolder::TopRows& rows) {
  std::vector<bool> claimed(replays.size(), false);
  // Oldest games first, so that of equal rows the older claims the older game.
  std::vector<std::size_t> order(replays.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return replays[a]->startedUnixSeconds < replays[b]->startedUnixSeconds;
  });
  std::vector<bool> rowUsed(rows.size(), false);
  for (std::size_t i : order) {
    const Replay& r = *replays[i];
    if (!r.topTen || r.network || r.setup.GameMode != gmSinglePlayer) continue;
    // The topmost free row of the same name, level and score: of equal rows the older
    // stands above.
    for (std::size_t k = 0; k < rows.size(); ++k) {
      if (rowUsed[k]) continue;
      const TScore& row = rows[k];
      if (row.Name == r.topTen->name && row.Level == r.topTen->level && row.Score == r.topTen->score) {
        rowUsed[k] = true;
        claimed[i] = true;
        break;
      }
    }
  }
  return claimed;
}

std::vector<fs::path> ReplayFolder::Files() const {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() > std::char_traits<char>::length(ReplaySuffix) && name.ends_with(ReplaySuffix) &&
        name[0] != '.')
      files.push_back(it->path());
  }
  // The names begin with the date and time: newest first.
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) { return a.filename() > b.filename(); });
  return files;
}

fs::path ReplayFolder::Save(const Replay& replay, const TopRows& rows) {
  std::error_code ec;
  fs::create_directories(folder_, ec);  // a failure shows as the write's
  const std::string stem = ReplayFileStem(replay.startedUnixSeconds);
  fs::path file = folder_ / (stem + ReplaySuffix);
  // Two games begun in one second (a restart) each get a file.
  for (int n = 2; fs::symlink_status(file, ec).type() != fs::file_type::not_found && n < 1000; ++n)
    file = folder_ / (stem + " (" + std::to_string(n) + ")" + ReplaySuffix);
  WriteReplayFile(file, replay);
  Prune(rows);
  return file;
}

std::vector<ReplayFolder::Entry> ReplayFolder::List(const TopRows& rows) const {
  std::vector<Entry> entries;
  for (const fs::path& file : Files()) {
    Entry entry;
    entry.file = file;
    try {
      entry.replay = ReadReplayFile(file);
    } catch (const ReplayError& e) {
      entry.problem = e.what();
    }
    entries.push_back(std::move(entry));
  }
  std::vector<const Replay*> read;
  std::vector<Entry*> owners;
  for (Entry& e : entries)
    if (e.replay) {
      read.push_back(&*e.replay);
      owners.push_back(&e);
    }
  const std::vector<bool> top = TopTenReplays(read, rows);
  for (std::size_t i = 0; i < top.size(); ++i) owners[i]->topTen = top[i];
  return entries;
}

void ReplayFolder::Prune(const TopRows& rows) const {
  const std::vector<fs::path> files = Files();
  if (files.size() <= KeptReplays) return;
  // Only the older files can go; of those, the Top 10's games stay. Every file is
  // read to know, as a row may stand for a game of any age.
  std::vector<Entry> entries = List(rows);
  for (std::size_t i = KeptReplays; i < entries.size(); ++i) {
    if (entries[i].topTen) continue;
    std::error_code ec;
    fs::remove(entries[i].file, ec);
  }
}

bool ReplayFolder::Delete(const fs::path& file) const {
  const std::vector<fs::path> files = Files();
  if (std::find(files.begin(), files.end(), file) == files.end()) return false;
  std::error_code ec;
  return fs::remove(file, ec) && !ec;
}

}  // namespace glintrow::replay
