// Fuzzes the settings file layer: an arbitrary file text, then a sequence of writes decoded
// from the rest of the input (see ini_input.h), applied through the text functions and now and
// then through IniFile on a real file. Afterwards:
//  - every written key reads back as last written (sections and keys ignore ASCII case and
//    surrounding blanks), from the text and from the file;
//  - a key that was not written reads as it did before the writes;
//  - every line of the original text survives, in order, except for the values of written keys;
//  - the file after IniFile's writes holds exactly the text the text functions give;
//  - integers round-trip through ParseIniInteger in decimal and both hexadecimal forms;
//  - the game's own reads of the file (settings, Top 10 table) give what the text holds.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "ini_input.h"
#include "store/inifile.h"
#include "store/settings.h"
#include "store/score_table.h"

namespace glintrow::fuzz {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The name as the file layer compares it.
std::string Normal(std::string_view name) {
  while (!name.empty() && IsBlank(name.front())) name.remove_prefix(1);
  while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
  std::string out(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

using Name = std::pair<std::string, std::string>;  // normalised section, key

// Line contents without their breaks: "\n", "\r\n", or a CR that ends the text.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
  }
  return lines;
}

// Sections and keys of a text, as probes for reads that the writes must not disturb.
std::vector<std::pair<std::string, std::string>> Probes(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> probes;
  std::string section;
  bool inSection = false;
  for (std::string_view line : Lines(text)) {
    std::string_view s = line;
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    if (!s.empty() && s.front() == '[') {
      s.remove_prefix(1);
      section = std::string(s.substr(0, s.find(']')));
      inSection = true;
    } else if (std::size_t eq = line.find('='); eq != std::string_view::npos && inSection) {
      probes.emplace_back(section, std::string(line.substr(0, eq)));
      if (probes.size() >= 32) break;
    }
  }
  return probes;
}

// Each original line must appear in the result, in order; a key line may differ after its "="
// only when that key (in some section) was written.
void CheckLinesSurvive(std::string_view before, std::string_view after,
                       const std::set<std::string>& writtenKeys) {
  const std::vector<std::string_view> old = Lines(before);
  const std::vector<std::string_view> now = Lines(after);
  std::size_t j = 0;
  for (std::string_view line : old) {
    const std::size_t eq = line.find('=');
    const bool mayChange =
        eq != std::string_view::npos && writtenKeys.count(Normal(line.substr(0, eq))) > 0;
    bool found = false;
    while (j < now.size() && !found) {
      const std::string_view cand = now[j++];
      found = cand == line || (mayChange && cand.substr(0, eq + 1) == line.substr(0, eq + 1));
    }
    Check(found, "a line of the original text was lost or reordered");
  }
}

void CheckIntegerRoundTrip(std::int32_t n) {
  Check(ParseIniInteger(std::to_string(n)) == n, "decimal integer does not read back");
  const std::int64_t wide = n;
  const std::uint64_t magnitude = static_cast<std::uint64_t>(wide < 0 ? -wide : wide);
  char hex[32];
  std::snprintf(hex, sizeof hex, "%" PRIX64, magnitude);
  const std::string sign = n < 0 ? "-" : "";
  Check(ParseIniInteger(" \t" + sign + "$" + hex + "  ") == n, "$hex integer does not read back");
  Check(ParseIniInteger(sign + "0x" + hex) == n, "0x hex integer does not read back");
}

std::int32_t IntegerOr(std::string_view text, const std::string& section, const char* key,
                       std::int32_t def) {
  const std::optional<std::string> value = FindIniValue(text, section, key);
  return value ? ParseIniInteger(*value).value_or(def) : def;
}

// The settings and the Top 10 table as the game reads them from the file, which holds text.
void CheckGameReads(const std::filesystem::path& path, std::string_view text) {
  const StoredSettings settings = ReadSettings(path);
  for (int w = 0; w < 2; ++w) {
    const char* key = w == 0 ? "Background0" : "Background1";
    Check(settings.background[w] ==
              FindIniValue(text, SettingsSection, key).value_or(DefaultPictureName(w)),
          "a background setting reads wrong");
  }
  Check(settings.sound == (IntegerOr(text, SettingsSection, "Sound", 1) != 0),
        "the Sound setting reads wrong");
  Check(settings.music == (IntegerOr(text, SettingsSection, "Music", 1) != 0),
        "the Music setting reads wrong");
  ScoreTable table;
  table.LoadScores(path);
  for (int n = 1; n <= ScoreRows; ++n) {
    const std::string section = "Player" + std::to_string(n);
    const TScore& row = table.Rows()[n - 1];
    Check(row.Name == FindIniValue(text, section, "Name").value_or("noname"),
          "a Top 10 name reads wrong");
    Check(row.Level == IntegerOr(text, section, "Level", -9), "a Top 10 level reads wrong");
    Check(row.Score == IntegerOr(text, section, "Score", -9), "a Top 10 score reads wrong");
  }
}

struct Expected {
  std::string section;  // as last written
  std::string key;
  std::string value;
  IniWrite::Kind kind = IniWrite::Kind::kString;
  std::int32_t integer = 0;
};

std::string ValueText(const IniWrite& w) {
  switch (w.kind) {
    case IniWrite::Kind::kInteger:
      return std::to_string(w.Integer());
    case IniWrite::Kind::kBool:
      return w.Bool() ? "1" : "0";
    case IniWrite::Kind::kString:
      break;
  }
  return w.value;
}

void Run(const IniInput& input) {
  const std::filesystem::path path = ScratchFolder() / "SCORE.DAT";
  IniFile file(path);
  std::optional<IniFile::Batch> batch;
  bool fileHoldsText = false;
  bool usedFile = false;
  std::string text = input.text;

  auto commitBatch = [&] {
    if (!batch) return;
    batch->Commit();
    batch.reset();
    Check(ReadBytes(path) == text, "a batch wrote other text than the writes one by one");
    fileHoldsText = true;
  };

  std::map<Name, Expected> model;
  std::set<std::string> writtenKeys;
  try {
    for (const IniWrite& w : input.writes) {
      const std::string value = ValueText(w);
      if (!w.onDisk || !w.batched) commitBatch();
      const std::string next = SetIniValue(text, w.section, w.key, value);
      if (w.onDisk) {
        usedFile = true;
        if (!fileHoldsText && !batch) WriteBytes(path, text);
        if (w.batched) {
          if (!batch) batch.emplace(file);
          if (w.kind == IniWrite::Kind::kInteger) {
            batch->WriteInteger(w.section, w.key, w.Integer());
          } else if (w.kind == IniWrite::Kind::kBool) {
            batch->WriteBool(w.section, w.key, w.Bool());
          } else {
            batch->WriteString(w.section, w.key, w.value);
          }
          fileHoldsText = false;
        } else {
          if (w.kind == IniWrite::Kind::kInteger) {
            file.WriteInteger(w.section, w.key, w.Integer());
          } else if (w.kind == IniWrite::Kind::kBool) {
            file.WriteBool(w.section, w.key, w.Bool());
          } else {
            file.WriteString(w.section, w.key, w.value);
          }
          Check(ReadBytes(path) == next, "IniFile wrote other text than SetIniValue gives");
          fileHoldsText = true;
        }
      } else {
        fileHoldsText = false;
      }
      text = next;
      Expected& e = model[{Normal(w.section), Normal(w.key)}];
      e = {w.section, w.key, value, w.kind, w.Integer()};
      writtenKeys.insert(Normal(w.key));
    }
    commitBatch();
  } catch (const StoreError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    Fail("a write to a writable scratch file failed");
  }

  if (input.writes.empty()) {
    WriteBytes(path, text);
    CheckGameReads(path, text);
  }
  if (usedFile && !fileHoldsText) WriteBytes(path, text);
  if (usedFile) CheckGameReads(path, text);
  for (const auto& [name, e] : model) {
    const std::optional<std::string> read = FindIniValue(text, e.section, e.key);
    Check(read.has_value(), "a written key is missing");
    Check(*read == StoredIniValue(e.value), "a written key reads back another value");
    const std::optional<std::int32_t> number = ParseIniInteger(*read);
    if (e.kind == IniWrite::Kind::kInteger) Check(number == e.integer, "integer reads back wrong");
    if (e.kind == IniWrite::Kind::kBool) Check(number == (e.value == "1"), "bool reads back wrong");
    if (usedFile) {
      Check(file.ReadString(e.section, e.key, "\x01") == StoredIniValue(e.value),
            "file read differs");
      if (e.kind == IniWrite::Kind::kInteger) {
        Check(file.ReadInteger(e.section, e.key, 0) == e.integer, "file integer read differs");
      }
      if (e.kind == IniWrite::Kind::kBool) {
        Check(file.ReadBool(e.section, e.key, e.value != "1") == (e.value == "1"),
              "file bool read differs");
      }
    }
  }

  for (const auto& [section, key] : Probes(input.text)) {
    if (model.count({Normal(section), Normal(key)})) continue;
    Check(FindIniValue(input.text, section, key) == FindIniValue(text, section, key),
          "a write changed another key");
  }
  CheckLinesSurvive(input.text, text, writtenKeys);

  for (const IniWrite& w : input.writes) {
    (void)ParseIniInteger(w.value);
    (void)ParseIniInteger(w.section);
    CheckIntegerRoundTrip(w.Integer());
  }
}

}  // namespace
}  // namespace glintrow::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  glintrow::fuzz::Run(glintrow::fuzz::DecodeIniInput(data, size));
  return 0;
}
