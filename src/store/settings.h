// The game's own settings in SCORE.DAT: the Sound and Music check marks and the
// two wells' background pictures. Every call opens the file anew.
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "store/game_files.h"

namespace glintrow {

inline constexpr char SettingsSection[] = "Settings";

// The picture a well shows when none was chosen: well 0 left, well 1 right.
const char* DefaultPictureName(int well);

struct StoredSettings {
  bool sound = true;
  bool music = true;
  std::array<std::string, 2> background{DefaultPictureNames[0], DefaultPictureNames[1]};
  // For the user when the file was not used (too large); empty otherwise.
  std::string problem;
};

// For well 0 then 1: Background<w>, then Sound and Music, from one reading of the
// file. A missing file or key gives the defaults above.
StoredSettings ReadSettings(const std::filesystem::path& file);

// Sound, then Music, as one replacement of the file. Throws StoreError.
void WriteSoundMusic(const std::filesystem::path& file, bool sound, bool music);

// Background0 (well 0) or Background1 (well 1). Throws StoreError.
// Check the name with UnstorableNameProblem first.
void WriteBackground(const std::filesystem::path& file, int well, const std::string& name);

// Our own section for how the window shows the game: the gem symbols, the window's
// size (its client area in device-independent pixels) and full screen.
inline constexpr char DisplaySection[] = "Display";

struct DisplaySettings {
  bool gemSymbols = false;
  bool fullScreen = false;
  bool maximized = false;
  int width = 0;  // 0: the design's own size
  int height = 0;
};

// A missing key, or a size out of reason, gives the defaults above.
DisplaySettings ReadDisplaySettings(const std::filesystem::path& file);
// GemSymbols alone. Throws StoreError.
void WriteGemSymbols(const std::filesystem::path& file, bool on);
// Width, Height, Maximized and FullScreen as one replacement of the file. Throws StoreError.
void WriteWindowPlacement(const std::filesystem::path& file, const DisplaySettings& display);

// Why a file name cannot be stored so that it reads back as it is (a line break,
// or more bytes than a read returns), as a sentence for the user; empty when it can.
std::string UnstorableNameProblem(const std::string& name);

}  // namespace glintrow
