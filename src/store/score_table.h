// The Top 10 table of single-player results, kept in SCORE.DAT as the sections
// Player1 (best) to Player10 with the keys Name, Level and Score.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "store/inifile.h"

namespace glintrow {

inline constexpr int ScoreRows = 10;

struct TScore {
  std::string Name = "noname";
  std::int32_t Level = -9;  // level reached, counted from 1
  std::int32_t Score = -9;

  bool operator==(const TScore&) const = default;
};

class ScoreTable {
 public:
  // Ten rows "noname", -9, -9: what a missing file loads as.
  ScoreTable() = default;

  // Takes the rows as the file holds them, in whatever order, from one reading of
  // the file.
  void LoadScores(const std::filesystem::path& file);
  // Writes all ten rows as one replacement of the file. Throws StoreError.
  void SaveScores(const std::filesystem::path& file) const;

  // Inserts a result and keeps the best ten, in memory only.
  void InsertScore(const std::string& name, std::int32_t level, std::int32_t score);
  // Under the lock on the file's folder: the rows as the file holds them now (so
  // entries another copy of the game added survive; a file that cannot be read
  // leaves the rows in memory as they are), InsertScore, then SaveScores. When the
  // save throws, the new rows stay in memory.
  void AddScore(const std::filesystem::path& file, const std::string& name, std::int32_t level,
                std::int32_t score);
  // Every row "...", 0, 0, in memory; the caller saves.
  void ClearScores();

  // Whether a result enters the table: strictly greater than row 10's score.
  bool Qualifies(std::int32_t score) const { return score > rows_[ScoreRows - 1].Score; }

  // Index 0 is row 1, the best.
  const std::array<TScore, ScoreRows>& Rows() const { return rows_; }

 private:
  void LoadRows(const IniFile::Snapshot& ini);
  std::array<TScore, ScoreRows> rows_{};
};

}  // namespace glintrow
