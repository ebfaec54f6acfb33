#include "store/score_table.h"

#include <algorithm>
#include <vector>

#include "store/inifile.h"

namespace glintrow {

namespace {

std::string PlayerSection(int n) { return "Player" + std::to_string(n); }

}  // namespace

void ScoreTable::LoadScores(const std::filesystem::path& file) {
  LoadRows(IniFile::Snapshot(IniFile(file)));
}

void ScoreTable::LoadRows(const IniFile::Snapshot& ini) {
  const TScore fresh;
  for (int n = 1; n <= ScoreRows; ++n) {
    TScore& row = rows_[n - 1];
    std::string section = PlayerSection(n);
    row.Name = ini.ReadString(section, "Name", fresh.Name);
    row.Level = ini.ReadInteger(section, "Level", fresh.Level);
    row.Score = ini.ReadInteger(section, "Score", fresh.Score);
  }
}

void ScoreTable::SaveScores(const std::filesystem::path& file) const {
  IniFile ini(file);
  IniFile::Batch batch(ini);
  for (int n = 1; n <= ScoreRows; ++n) {
    const TScore& row = rows_[n - 1];
    std::string section = PlayerSection(n);
    batch.WriteString(section, "Name", row.Name)
        .WriteInteger(section, "Level", row.Level)
        .WriteInteger(section, "Score", row.Score);
  }
  batch.Commit();
}

void ScoreTable::InsertScore(const std::string& name, std::int32_t level, std::int32_t score) {
  // Eleven rows, the new one first; sorted lowest first, and among equal scores
  // the greater name first, so that the lowest result is item 0 and drops out.
  std::vector<TScore> list;
  list.reserve(ScoreRows + 1);
  list.push_back(TScore{name, level, score});
  list.insert(list.end(), rows_.begin(), rows_.end());
  // std::string compares bytes as unsigned chars. Stable, so that on a full tie
  // the older row stays above the new one.
  std::stable_sort(list.begin(), list.end(), [](const TScore& a, const TScore& b) {
    if (a.Score != b.Score) return a.Score < b.Score;
    return b.Name < a.Name;
  });
  for (int i = 1; i <= ScoreRows; ++i) rows_[ScoreRows - i] = list[i];
}

void ScoreTable::AddScore(const std::filesystem::path& file, const std::string& name,
                          std::int32_t level, std::int32_t score) {
  IniFile ini(file);
  IniFile::Lock lock(ini);
  const IniFile::Snapshot now(ini);
  if (now.Status() == IniFile::State::kOk || now.Status() == IniFile::State::kMissing) {
    LoadRows(now);
  }
  // The row as the file will give it back, so the table shows what a restart shows.
  InsertScore(StoredIniValue(name), level, score);
  SaveScores(file);
}

void ScoreTable::ClearScores() { rows_.fill(TScore{"...", 0, 0}); }

}  // namespace glintrow
