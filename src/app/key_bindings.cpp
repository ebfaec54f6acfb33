#include "app/key_bindings.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <algorithm>

#include "engine/game.h"
#include "store/inifile.h"

namespace glintrow {
namespace {

// XKB key codes (the Linux input code + 8) of the default keys' places.
constexpr std::uint32_t kScanLeft = 113, kScanRight = 114, kScanUp = 111, kScanDown = 116;
constexpr std::uint32_t kScanA = 38, kScanD = 40, kScanS = 39, kScanW = 25;

constexpr const char* kStoredActionNames[kActionCount] = {"Left", "Right", "Rotate", "Drop"};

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

std::optional<int> KeyBindings::Find(int qtKey, std::uint32_t scanCode, bool positions) const {
  if (positions && scanCode != 0) {
    for (int i = 0; i < kBindingCount; ++i)
      if (keys[i].scanCode == scanCode) return i;
    for (int i = 0; i < kBindingCount; ++i)
      if (keys[i].scanCode == 0 && keys[i].key != 0 && keys[i].key == qtKey) return i;
    return std::nullopt;
  }
  for (int i = 0; i < kBindingCount; ++i)
    if (keys[i].key != 0 && keys[i].key == qtKey) return i;
  return std::nullopt;
}

bool KeyBindings::Valid() const {
  for (int i = 0; i < kBindingCount; ++i) {
    const KeyBinding& b = keys[i];
    if ((b.key == 0 && b.scanCode == 0) || IsReservedKey(b.key)) return false;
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
    case PlayerAction::Drop: break;
  }
  return GameKey::Act(player, PairAction::Drop);
}

bool IsReservedKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Escape:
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
  return platform.startsWith(QLatin1String("xcb")) || platform.startsWith(QLatin1String("wayland"));
}

std::string BindingText(const KeyBinding& binding) {
  return std::to_string(binding.key) + "," + std::to_string(binding.scanCode);
}

std::optional<KeyBinding> ParseBinding(std::string_view text) {
  const auto comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto key = ParseIniInteger(text.substr(0, comma));
  const auto scan = ParseIniInteger(text.substr(comma + 1));
  if (!key || !scan || *key < 0 || *scan < 0 || *scan > 0xffff) return std::nullopt;
  return KeyBinding{*key, static_cast<std::uint32_t>(*scan)};
}

KeyBindings ReadBindings(const std::filesystem::path& file) {
  const IniFile ini(file);
  KeyBindings stored;
  for (int i = 0; i < kBindingCount; ++i) {
    const auto binding = ParseBinding(ini.ReadString(kControlsSection, StoredKeyName(i), ""));
    if (!binding) return KeyBindings::Defaults();
    stored.keys[i] = *binding;
  }
  // Half a set, or one that gives a key twice, would leave a player without a move.
  return stored.Valid() ? stored : KeyBindings::Defaults();
}

void WriteBindings(const std::filesystem::path& file, const KeyBindings& bindings) {
  IniFile ini(file);
  IniFile::Batch batch(ini);
  for (int i = 0; i < kBindingCount; ++i)
    batch.WriteString(kControlsSection, StoredKeyName(i), BindingText(bindings.keys[i]));
  batch.Commit();
}

}  // namespace glintrow
