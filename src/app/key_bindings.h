// Which keys move which pair. Each binding keeps the key as Qt names it and, where
// the window system reports one, the key's native scan code: matching by the scan
// code keeps the second player's keys at the W/A/S/D places on any keyboard layout,
// and the key itself is the fallback where there are no scan codes.
// The bindings live in SCORE.DAT in a section of their own.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "app/game_key.h"

namespace glintrow {

// A player's actions, in the order the dialog shows them.
enum class PlayerAction { Left, Right, Rotate, Drop };
inline constexpr int kActionCount = 4;
inline constexpr int kBindingCount = 2 * kActionCount;

struct KeyBinding {
  int key = 0;                 // Qt::Key
  std::uint32_t scanCode = 0;  // native scan code; 0 when unknown
  friend bool operator==(const KeyBinding&, const KeyBinding&) = default;
};

// The same key of the keyboard: the same scan code where both have one, else the
// same Qt key.
bool SameKey(const KeyBinding& a, const KeyBinding& b);

struct KeyBindings {
  // Indexed by player * kActionCount + action.
  std::array<KeyBinding, kBindingCount> keys{};

  // The arrows for the left well, A/D/W/S for the right well.
  static KeyBindings Defaults();
  KeyBinding& At(int player, PlayerAction action) {
    return keys[player * kActionCount + static_cast<int>(action)];
  }
  const KeyBinding& At(int player, PlayerAction action) const {
    return keys[player * kActionCount + static_cast<int>(action)];
  }
  // The binding the key belongs to. With positions, a key that has a scan code is
  // matched by it alone; otherwise, or for a binding without one, by the Qt key.
  std::optional<int> Find(int qtKey, std::uint32_t scanCode, bool positions) const;
  // Usable: every binding names a key, none is a key the game keeps for itself,
  // and no key serves twice.
  bool Valid() const;

  friend bool operator==(const KeyBindings&, const KeyBindings&) = default;
};

// The game's key for a player's action, as the key table and the pads bind it.
GameKey ActionKey(int player, PlayerAction action);

// Keys the game keeps for itself: Esc (Pause) and the function keys F1 to F9, among
// them the menu's own (IsMenuKey).
bool IsReservedKey(int qtKey);
bool IsMenuKey(int qtKey);
// The places of those keys on the keyboard (XKB key codes).
bool IsReservedPosition(std::uint32_t scanCode);

// Whether a single binding can serve as a player's key: it names a key (a printable
// character or one of Qt's named keys), the scan code is 0 or a real key code, it is
// neither a reserved key nor at a reserved place, and it is no lock or desktop
// modifier (Caps Lock, Num Lock, Alt, AltGr, Meta, Super, ...), which change what
// other keys send or belong to the desktop. Shift and Ctrl are usable.
bool UsableBinding(const KeyBinding& binding);

// The key as the dialog shows it: "Left Arrow", "A", "Space", ...
QString KeyName(const KeyBinding& binding);
// The name of an action as the dialog shows it.
QString ActionName(PlayerAction action);

// Whether the window system reports scan codes that name key positions (X11 and
// Wayland give XKB key codes).
bool PlatformHasKeyPositions();

inline constexpr char kControlsSection[] = "Controls";

// The bindings stored in SCORE.DAT. A binding that is missing, unreadable or unusable
// gives that player's default key for the action; a set that then gives one key
// twice gives the defaults, so both players can always move.
KeyBindings ReadBindings(const std::filesystem::path& file);
// The same rules on the stored texts, Player1Left first ("" for a missing key).
KeyBindings BindingsFromStoredText(const std::array<std::string, kBindingCount>& texts);

// All eight bindings as one replacement of the file. Throws StoreError.
void WriteBindings(const std::filesystem::path& file, const KeyBindings& bindings);
// Stores only the bindings this copy of the game changed, from `before` to `after`,
// against the file as it is now, read again under the folder's lock: another copy's
// changes to other keys stay. Where the keys the other copy stored would clash with
// these, all of `after` is stored instead. Nothing changed: nothing is written.
// Throws StoreError.
void SaveChangedBindings(const std::filesystem::path& file, const KeyBindings& before,
                         const KeyBindings& after);

// How one binding is stored: the Qt key and the scan code in decimal ("16777234,113").
std::string BindingText(const KeyBinding& binding);
std::optional<KeyBinding> ParseBinding(std::string_view text);

}  // namespace glintrow
