/*
 * Tries a ranked list of font files, then the .sf2 files of one folder, and keeps the first answer
 * for the life of the process, so a font installed later is not noticed until a restart.
 */
#include "audio/sound_font.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "audio/media_player.h"

namespace glintrow {

namespace {

bool Usable(const std::filesystem::path& file) {
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec) && ::access(file.c_str(), R_OK) == 0;
}

}  // namespace

std::string FindSoundFont(const std::vector<std::string>& preferred, const std::string& folder) {
  for (const std::string& file : preferred) {
    if (!file.empty() && Usable(file)) return file;
  }
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  // A folder that cannot be opened skips the loop, and a failing step ends it, without throwing;
  // fonts found before that still count.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::filesystem::path& file = it->path();
    if (file.extension() == ".sf2" && Usable(file)) found.push_back(file);
  }
  if (found.empty()) return {};
  // Directory order is unspecified, so the smallest path wins: a.sf2 before b.sf2, whichever was
  // listed first.
  return std::min_element(found.begin(), found.end())->string();
}

std::vector<std::string> UsualSoundFonts() {
  return {GLINTROW_SOUND_FONT,
          std::string(SoundFontFolder) + "/default-GM.sf2",
          std::string(SoundFontFolder) + "/FluidR3_GM.sf2",
          FallbackSoundFont};
}

const char* DefaultSoundFontPath() {
  // Looked up once: the music player may ask from several threads.
  static const std::string font = [] {
    std::string found = FindSoundFont(UsualSoundFonts(), SoundFontFolder);
    // Never empty, so a failed load can name a file.
    return found.empty() ? std::string(FallbackSoundFont) : found;
  }();
  return font.c_str();
}

}  // namespace glintrow
