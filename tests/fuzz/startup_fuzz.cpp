// Fuzzes the game's whole use of SCORE.DAT from start-up to exit, on an arbitrary file text:
// the settings read (both pictures' names, Sound, Music) and the names start-up then loads,
// the players' keys, the Top 10 table's load, a game's result added (read again under the
// folder's lock, inserted, saved), a key changed in Controls, Clear, and the Sound and Music
// write at exit. Afterwards:
//  - every read gives what the text holds, and a table saved reads back as it was;
//  - the keys leave both players able to move: each is usable, none serves twice;
//  - a result that qualifies is in the table and the file, the table in order of score;
//  - each write changes only its own keys.
// (That every other line of the text survives is ini_fuzz's to check.)
#include <QString>
#include <cstdio>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/key_bindings.h"
#include "fuzz_support.h"
#include "render/picture.h"
#include "store/inifile.h"
#include "store/settings.h"
#include "store/score_table.h"

namespace glintrow::fuzz {
namespace {

// Rows equal as stored: a CR that a hand-edited file holds inside a name is written as a blank.
bool SameRows(const ScoreTable& a, const ScoreTable& b) {
  for (int i = 0; i < ScoreRows; ++i) {
    TScore x = a.Rows()[i];
    TScore y = b.Rows()[i];
    x.Name = StoredIniValue(x.Name);
    y.Name = StoredIniValue(y.Name);
    if (!(x == y)) return false;
  }
  return true;
}

ScoreTable Loaded(const std::filesystem::path& file) {
  ScoreTable table;
  table.LoadScores(file);
  return table;
}

void Run(std::string_view text) {
  const std::filesystem::path file = ScratchFolder() / "SCORE.DAT";
  WriteBytes(file, text);
  const QString exeDir = QString::fromStdString(ScratchFolder().string());

  // Start-up: the main window's settings, then the Top 10 dialog's table.
  const StoredSettings settings = ReadSettings(file);
  Check(settings.problem.empty(), "a small file was called too large");
  for (int w = 0; w < 2; ++w) {
    Check(settings.background[w] ==
              FindIniValue(text, SettingsSection, w == 0 ? "Background0" : "Background1")
                  .value_or(DefaultPictureName(w)),
          "a picture name reads wrong");
    const QString name =
        StartupPictureName(w, QString::fromStdString(settings.background[w]), exeDir);
    Check(!name.isEmpty(), "start-up picked no picture name");
  }
  // The players' keys, from the same text by the same rules.
  const KeyBindings keys = ReadBindings(file);
  Check(keys.Valid(), "the keys read leave a player without a move");
  std::array<std::string, kBindingCount> texts;
  for (int i = 0; i < kBindingCount; ++i) {
    static constexpr const char* kNames[kBindingCount] = {
        "Player1Left", "Player1Right", "Player1Rotate", "Player1Drop",
        "Player2Left", "Player2Right", "Player2Rotate", "Player2Drop"};
    texts[i] = FindIniValue(text, kControlsSection, kNames[i]).value_or("");
  }
  Check(keys == BindingsFromStoredText(texts), "the keys read differ from the text's");
  for (int i = 0; i < kBindingCount; ++i) {
    const auto stored = ParseBinding(texts[i]);
    Check(keys.keys[i] == KeyBindings::Defaults().keys[i] ||
              (stored && keys.keys[i].scanCode == stored->scanCode),
          "a key is neither the stored one nor the default");
  }

  ScoreTable table = Loaded(file);
  Check(SameRows(table, Loaded(file)), "two loads of one file differ");

  // A game ends: the result enters when it beats row 10 of the file's table.
  const std::int32_t score = table.Rows()[ScoreRows - 1].Score == INT32_MAX
                                 ? INT32_MAX
                                 : table.Rows()[ScoreRows - 1].Score + 1;
  const bool enters = table.Qualifies(score);
  try {
    if (enters) table.AddScore(file, "Fuzz \xC3\xA9", 4, score);
    Check(SameRows(table, Loaded(file)), "the table shown differs from the file's");
    if (enters) {
      bool found = false;
      for (const TScore& row : table.Rows()) found = found || row == TScore{"Fuzz \xC3\xA9", 4, score};
      Check(found, "a result that qualified is not in the table");
      for (int i = 1; i < ScoreRows; ++i) {
        Check(table.Rows()[i - 1].Score >= table.Rows()[i].Score, "the table is out of order");
      }
    }

    // Controls: player 2's Drop becomes a key no other action has; it reads back, and
    // so do the keys this copy left alone.
    KeyBindings changed = keys;
    for (const KeyBinding candidate : {KeyBinding{0x4a, 44}, KeyBinding{0x4b, 45},
                                       KeyBinding{0x4c, 46}}) {
      bool free = true;
      for (int i = 0; i < kBindingCount - 1; ++i) free = free && !SameKey(keys.keys[i], candidate);
      if (free) {
        changed.keys[kBindingCount - 1] = candidate;
        break;
      }
    }
    SaveChangedBindings(file, keys, changed);
    Check(ReadBindings(file) == changed, "the keys saved read back otherwise");
    Check(SameRows(Loaded(file), table), "saving the keys changed the Top 10 table");

    // Closing the window writes Sound and Music; nothing else changes.
    WriteSoundMusic(file, !settings.sound, settings.music);
    const StoredSettings closed = ReadSettings(file);
    Check(closed.sound == !settings.sound && closed.music == settings.music,
          "Sound and Music read back otherwise");
    Check(closed.background == settings.background, "closing changed a picture name");
    Check(SameRows(Loaded(file), table), "closing changed the Top 10 table");
    Check(ReadBindings(file) == changed, "closing changed the keys");

    // Clear, as the dialog's button does it.
    table.ClearScores();
    table.SaveScores(file);
    Check(SameRows(Loaded(file), table), "the cleared table reads back otherwise");
  } catch (const StoreError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    Fail("a write to a writable scratch file failed");
  }
}

}  // namespace
}  // namespace glintrow::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  glintrow::fuzz::Run({reinterpret_cast<const char*>(data), size});
  return 0;
}
