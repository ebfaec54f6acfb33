// The replays folder beside SCORE.DAT: one file a game, named by the date and time it
// began. It keeps the newest 100 games, and every game that went into the Top 10 for
// as long as its row stands. Files are written with the settings' careful writer and
// read as the game reads every file (never a FIFO or a device).
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "replay/replay.h"
#include "store/score_table.h"

namespace glintrow::replay {

inline constexpr char ReplayFolderName[] = "replays";
inline constexpr char ReplaySuffix[] = ".glreplay";
inline constexpr std::size_t KeptReplays = 100;

// Throws ReplayError (with the file's trouble or the replay's).
Replay ReadReplayFile(const std::filesystem::path& file);
// Throws StoreError.
void WriteReplayFile(const std::filesystem::path& file, const Replay& replay);

// The name of a game's file: its local date and time, "2024-05-01 14-03-59".
std::string ReplayFileStem(std::int64_t unixSeconds);

class ReplayFolder {
 public:
  using TopRows = std::array<TScore, ScoreRows>;

  struct Entry {
    std::filesystem::path file;
    std::optional<Replay> replay;  // none when it could not be read
    std::string problem;           // why not
    bool topTen = false;           // its row stands in the Top 10
  };

  explicit ReplayFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}
  const std::filesystem::path& Folder() const { return folder_; }

  // Writes a game's file (making the folder), then prunes. Returns the file written;
  // throws StoreError when it cannot be.
  std::filesystem::path Save(const Replay& replay, const TopRows& rows);
  // Every replay file, newest first.
  std::vector<Entry> List(const TopRows& rows) const;
  // Removes all but the newest KeptReplays and the Top 10's games.
  void Prune(const TopRows& rows) const;
  // Removes one file of the folder; false when it was not one of its replays or could
  // not be removed.
  bool Delete(const std::filesystem::path& file) const;

 private:
  std::vector<std::filesystem::path> Files() const;
  std::filesystem::path folder_;
};

// Which of the replays (any order) the Top 10's rows stand for: a row claims a
// single-player game of its name, level and score, older rows the older games.
std::vector<bool> TopTenReplays(const std::vector<const Replay*>& replays, const ReplayFolder::TopRows& rows);

}  // namespace glintrow::replay
