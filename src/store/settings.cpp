/*
 * Maps the settings to keys of two INI sections and back. Each read function takes one Snapshot,
 * so its values all come from the same state of the file. Functions that store several keys gather
 * them in a Batch, the others write a single key. Trouble in reading ends in defaults, while a
 * failed write passes StoreError to the caller.
 */
#include "store/settings.h"

#include <cassert>

#include "store/inifile.h"

namespace glintrow {

namespace {

std::string BackgroundKey(int well) { return "Background" + std::to_string(well); }

}  // namespace

const char* DefaultPictureName(int well) {
  assert(well == 0 || well == 1);
  return DefaultPictureNames[well];
}

StoredSettings ReadSettings(const std::filesystem::path& file) {
  const IniFile::Snapshot ini{IniFile(file)};
  StoredSettings s;
  // Only a file that is too large gets a message; a missing or unreadable one gives the defaults
  // silently.
  if (ini.Status() == IniFile::State::kTooLarge) s.problem = TooLargeMessage(file, ini.Size());
  for (int w = 0; w < 2; ++w) {
    s.background[w] = ini.ReadString(SettingsSection, BackgroundKey(w), DefaultPictureName(w));
    s.sound = ini.ReadBool(SettingsSection, "Sound", true);
    s.music = ini.ReadBool(SettingsSection, "Music", true);
  }
  return s;
}

void WriteSoundMusic(const std::filesystem::path& file, bool sound, bool music) {
  IniFile ini(file);
  // The entries stay in memory until Commit, so leaving that call out would write nothing.
  IniFile::Batch(ini)
      .WriteBool(SettingsSection, "Sound", sound)
      .WriteBool(SettingsSection, "Music", music)
      .Commit();
}

// The name is not checked here: a line break in it would be stored as a blank and an overlong name
// cut, so the picture read back would be a different one.
void WriteBackground(const std::filesystem::path& file, int well, const std::string& name) {
  assert(well == 0 || well == 1);
  IniFile(file).WriteString(SettingsSection, BackgroundKey(well), name);
}

DisplaySettings ReadDisplaySettings(const std::filesystem::path& file) {
  const IniFile::Snapshot ini{IniFile(file)};
  DisplaySettings d;
  d.gemSymbols = ini.ReadBool(DisplaySection, "GemSymbols", false);
  d.fullScreen = ini.ReadBool(DisplaySection, "FullScreen", false);
  d.maximized = ini.ReadBool(DisplaySection, "Maximized", false);
  // A hand-edited size that no screen could hold is dropped rather than obeyed.
  constexpr int kLargest = 16384;
  const int w = ini.ReadInteger(DisplaySection, "Width", 0);
  const int h = ini.ReadInteger(DisplaySection, "Height", 0);
  // Width and height are taken together or not at all: 1200 with a missing height leaves both at
  // 0. A side of 16384 still passes, 16385 does not.
  if (w > 0 && h > 0 && w <= kLargest && h <= kLargest) {
    d.width = w;
    d.height = h;
  }
  return d;
}

void WriteGemSymbols(const std::filesystem::path& file, bool on) {
  IniFile(file).WriteBool(DisplaySection, "GemSymbols", on);
}

// display.gemSymbols is not written, so the GemSymbols key keeps whatever the file holds.
void WriteWindowPlacement(const std::filesystem::path& file, const DisplaySettings& display) {
  IniFile ini(file);
  IniFile::Batch(ini)
      .WriteInteger(DisplaySection, "Width", display.width)
      .WriteInteger(DisplaySection, "Height", display.height)
      .WriteBool(DisplaySection, "Maximized", display.maximized)
      .WriteBool(DisplaySection, "FullScreen", display.fullScreen)
      .Commit();
}

std::string UnstorableNameProblem(const std::string& name) {
  if (name.find_first_of("\r\n") != std::string::npos) {
    return "The file name holds a line break, which the settings file cannot keep. Please "
           "rename the file or choose another one: " + name;
  }
  // The length counts bytes, not characters, and the limit itself is allowed: 2047 passes, 2048 is
  // refused.
  if (name.size() > IniMaxValueLength) {
    return "The file name is longer than the settings file can keep (" +
           std::to_string(name.size()) + " bytes; at most " +
           std::to_string(IniMaxValueLength) + "). Please choose a file with a shorter path";
  }
  return {};
}

}  // namespace glintrow
