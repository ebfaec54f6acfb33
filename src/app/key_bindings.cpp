/*
 * Holds the rules for both players' keys: the defaults, finding the binding for a pressed key,
 * which keys may be bound, and how bindings are named and stored. A binding pairs a Qt key with a
 * scan code, and zero in either means not known. Stored text is checked entry by entry and then as
 * a set, with the defaults to fall back on. Saving after a change rereads the file under its lock
 * and merges, so that several running copies can share one file.
 */
#include "app/key_bindings.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <algorithm>
#include <vector>

#include "engine/game.h"
#include "store/inifile.h"

namespace glintrow {
namespace {

// XKB key codes (the Linux input code + 8) of the default keys' places.
constexpr std::uint32_t kScanLeft = 113, kScanRight = 114, kScanUp = 111, kScanDown = 116;
constexpr std::uint32_t kScanA = 38, kScanD = 40, kScanS = 39, kScanW = 25;

// Indexed by action, so the order must match PlayerAction. These names are part of the settings
// file's entry names.
constexpr const char* kStoredActionNames[kActionCount] = {"Left", "Right", "Rotate", "Drop"};

// Index counts through player 1's actions, then player 2's: with four actions, index 6 is 6 / 4 +
// 1 = 2 and 6 % 4 = 2, "Player2Rotate".
std::string StoredKeyName(int index) {
  return "Player" + std::to_string(index / kActionCount + 1) +
         kStoredActionNames[index % kActionCount];
}

}  // namespace

bool SameKey(const KeyBinding& a, const KeyBinding& b) {
  // Either match makes them one key: the scan code under X11 or Wayland, the Qt
  // key wherever there are no scan codes.
  return (a.scanCode != 0 && a.scanCode == b.scanCode) || (a.key != 0 && a.key == b.key);
}

KeyBindings KeyBindings::Defaults() {
  KeyBindings b;
  b.At(0, PlayerAction::Left) = {Qt::Key_Left, kScanLeft};
  b.At(0, PlayerAction::Right) = {Qt::Key_Right, kScanRight};
  b.At(0, PlayerAction::Rotate) = {Qt::Key_Up, kScanUp};
  b.At(0, PlayerAction::Drop) = {Qt::Key_Down, kScanDown};
  b.At(1, PlayerAction::Left) = {Qt::Key_A, kScanA};
  b.At(1, PlayerAction::Right) = {Qt::Key_D, kScanD};
  b.At(1, PlayerAction::Rotate) = {Qt::Key_W, kScanW};
  b.At(1, PlayerAction::Drop) = {Qt::Key_S, kScanS};
  return b;
}

// Returns an index into keys. By position, the key's letter does not matter for a binding that has
// a scan code: on a French layout the key at place 38 types Q and still moves player 2 left by
// default, while the A key at place 24 matches nothing.
std::optional<int> KeyBindings::Find(int qtKey, std::uint32_t scanCode, bool positions) const {
  if (positions && scanCode != 0) {
    for (int i = 0; i < kBindingCount; ++i)
      if (keys[i].scanCode == scanCode) return i;
    // Bindings without a place can only be matched by Qt key. They come second, so an exact place
    // wins over them whatever the order in keys.
    for (int i = 0; i < kBindingCount; ++i)
      if (keys[i].scanCode == 0 && keys[i].key != 0 && keys[i].key == qtKey) return i;
    return std::nullopt;
  }
  for (int i = 0; i < kBindingCount; ++i)
    if (keys[i].key != 0 && keys[i].key == qtKey) return i;
  return std::nullopt;
}

// Compares each pair once, across both players, since one key cannot serve two actions.
bool KeyBindings::Valid() const {
  for (int i = 0; i < kBindingCount; ++i) {
    const KeyBinding& b = keys[i];
    if (!UsableBinding(b)) return false;
    for (int j = 0; j < i; ++j)
      if (SameKey(b, keys[j])) return false;
  }
  return true;
}

GameKey ActionKey(int player, PlayerAction action) {
  switch (action) {
    case PlayerAction::Left: return GameKey::Act(player, PairAction::Left);
    case PlayerAction::Right: return GameKey::Act(player, PairAction::Right);
    case PlayerAction::Rotate: return GameKey::Act(player, PairAction::Rotate);
    // Drop leaves the switch for the return below, so every path returns a key.
    case PlayerAction::Drop: break;
  }
  return GameKey::Act(player, PairAction::Drop);
}

bool IsMenuKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_F2:
    case Qt::Key_F3:
    case Qt::Key_F4:
    case Qt::Key_F8:
    case Qt::Key_F9:
      return true;
    default:
      return false;
  }
}

bool IsReservedKey(int qtKey) {
  // Relies on Qt numbering F1 to F9 in one run.
  return qtKey == Qt::Key_Escape || (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F9);
}

bool IsReservedPosition(std::uint32_t scanCode) {
  // XKB key codes: Esc is 9, F1 to F9 are 67 to 75.
  return scanCode == 9 || (scanCode >= 67 && scanCode <= 75);
}

bool UsableBinding(const KeyBinding& b) {
  // XKB key codes are Linux input codes + 8; the input codes end at 0x2ff.
  constexpr std::uint32_t kLowestScanCode = 8, kHighestScanCode = 0x2ff + 8;
  // A scan code of 0 passes: the binding is then judged by its Qt key alone.
  if (b.scanCode != 0 &&
      (b.scanCode < kLowestScanCode || b.scanCode > kHighestScanCode ||
       IsReservedPosition(b.scanCode))) {
    return false;
  }
  const int key = b.key;
  if (key == 0) return b.scanCode != 0;  // a key Qt has no name for, known by its place
  if (key < 0 || IsReservedKey(key)) return false;
  // Qt's codes below Key_Escape are the characters themselves, so the tests here are on Unicode
  // code points.
  if (key < Qt::Key_Escape) {
    // A character: printable, and a Unicode scalar value.
    if (key < 0x20 || (key >= 0x7f && key < 0xa0)) return false;
    // 0xd800 to 0xdfff are surrogates, which stand for no character alone.
    return key <= 0x10ffff && !(key >= 0xd800 && key <= 0xdfff);
  }
  // Qt's named keys end below Key_unknown; above lie the modifier flags.
  if (key >= Qt::Key_unknown) return false;
  // Lock keys and these modifiers are refused; Shift and Ctrl are not listed and can be bound.
  switch (key) {
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
      return false;
    default:
      return true;
  }
}

QString KeyName(const KeyBinding& binding) {
  switch (binding.key) {
    case Qt::Key_Left:
      return QStringLiteral("Left Arrow");
    case Qt::Key_Right:
      return QStringLiteral("Right Arrow");
    case Qt::Key_Up:
      return QStringLiteral("Up Arrow");
    case Qt::Key_Down:
      return QStringLiteral("Down Arrow");
    case Qt::Key_Shift:
      return QStringLiteral("Shift");
    case Qt::Key_Control:
      return QStringLiteral("Ctrl");
    case Qt::Key_Alt:
      return QStringLiteral("Alt");
    case Qt::Key_AltGr:
      return QStringLiteral("AltGr");
    case Qt::Key_Meta:
      return QStringLiteral("Meta");
    case 0:
    case Qt::Key_unknown:
      // Without a Qt name the place is all there is to show: scan code 94 reads "Key 94".
      return QStringLiteral("Key %1").arg(binding.scanCode);
    default:
      break;
  }
  const QString name = QKeySequence(binding.key).toString(QKeySequence::NativeText);
  return name.isEmpty() ? QStringLiteral("Key %1").arg(binding.scanCode) : name;
}

QString ActionName(PlayerAction action) {
  switch (action) {
    case PlayerAction::Left:
      return QStringLiteral("Move Left");
    case PlayerAction::Right:
      return QStringLiteral("Move Right");
    case PlayerAction::Rotate:
      return QStringLiteral("Rotate");
    case PlayerAction::Drop:
      return QStringLiteral("Drop Down");
  }
  return {};
}

bool PlatformHasKeyPositions() {
  const QString platform = QGuiApplication::platformName();
  // Tested as prefixes, so that variants such as "wayland-egl" count too.
  return platform.startsWith(QLatin1String("xcb")) || platform.startsWith(QLatin1String("wayland"));
}

// The form ParseBinding reads back: Qt::Key_A is 65, so player 2's default left key is "65,38".
std::string BindingText(const KeyBinding& binding) {
  return std::to_string(binding.key) + "," + std::to_string(binding.scanCode);
}

// Checks only the form and rough range; whether the key may be bound is left to UsableBinding.
std::optional<KeyBinding> ParseBinding(std::string_view text) {
  const auto comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto key = ParseIniInteger(text.substr(0, comma));
  const auto scan = ParseIniInteger(text.substr(comma + 1));
  if (!key || !scan || *key < 0 || *scan < 0 || *scan > 0xffff) return std::nullopt;
  return KeyBinding{*key, static_cast<std::uint32_t>(*scan)};
}

// A bad entry gets its own default and the rest are kept, but that default may clash. If player
// 1's left is unreadable and player 2 has the Left Arrow stored, the set has that key twice and
// all the defaults are returned.
KeyBindings BindingsFromStoredText(const std::array<std::string, kBindingCount>& texts) {
  const KeyBindings defaults = KeyBindings::Defaults();
  KeyBindings stored;
  for (int i = 0; i < kBindingCount; ++i) {
    auto binding = ParseBinding(texts[i]);
    // The dialog stores a key Qt cannot name by its place alone.
    if (binding && binding->key == Qt::Key_unknown) binding->key = 0;
    stored.keys[i] = binding && UsableBinding(*binding) ? *binding : defaults.keys[i];
  }
  // A key given twice would leave a player without a move.
  return stored.Valid() ? stored : defaults;
}

namespace {

std::array<std::string, kBindingCount> StoredTexts(const IniFile::Snapshot& ini) {
  std::array<std::string, kBindingCount> texts;
  for (int i = 0; i < kBindingCount; ++i)
    texts[i] = ini.ReadString(kControlsSection, StoredKeyName(i), "");
  return texts;
}

}  // namespace

KeyBindings ReadBindings(const std::filesystem::path& file) {
  return BindingsFromStoredText(StoredTexts(IniFile::Snapshot(IniFile(file))));
}

void WriteBindings(const std::filesystem::path& file, const KeyBindings& bindings) {
  IniFile ini(file);
  IniFile::Batch batch(ini);
  for (int i = 0; i < kBindingCount; ++i)
    batch.WriteString(kControlsSection, StoredKeyName(i), BindingText(bindings.keys[i]));
  batch.Commit();
}

// Only the keys that differ between before and after are this copy's own. If another copy has
// meanwhile stored a new key for player 2 and this one changed player 1's, both changes end up in
// the file.
void SaveChangedBindings(const std::filesystem::path& file, const KeyBindings& before,
                         const KeyBindings& after) {
  std::vector<int> changed;
  for (int i = 0; i < kBindingCount; ++i)
    if (before.keys[i] != after.keys[i]) changed.push_back(i);
  // With nothing changed the file is neither locked nor written.
  if (changed.empty()) return;

  IniFile ini(file);
  // Held from the reading to the replacement, so a copy saving at the same moment
  // waits for this one and then keeps its keys too.
  IniFile::Lock lock(ini);
  std::array<std::string, kBindingCount> texts = StoredTexts(IniFile::Snapshot(ini));
  for (int i : changed) texts[i] = BindingText(after.keys[i]);
  // Shows what a later read would make of the merged texts. If this copy gave Space to player 1's
  // rotate and the file has Space for player 2's drop, the clash turns merged into the defaults,
  // rotate is the Up Arrow again, and the test below fails.
  const KeyBindings merged = BindingsFromStoredText(texts);
  bool keepsOurs = true;
  for (int i : changed) keepsOurs = keepsOurs && merged.keys[i] == after.keys[i];
  if (!keepsOurs) {
    // The other copy's keys clash with these: the set this player chose goes in whole.
    WriteBindings(file, after);
    return;
  }
  IniFile::Batch batch(ini);
  // The other entries are left as the file has them, not overwritten with this copy's older view.
  for (int i : changed)
    batch.WriteString(kControlsSection, StoredKeyName(i), BindingText(after.keys[i]));
  batch.Commit();
}

}  // namespace glintrow
