#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/status.hpp"

// Key combinations a deck button sends to another application. Keys are named by their Windows
// virtual-key codes, which the page's deck values were written against; only the X11 backend maps
// them to keysyms. (The global hotkey has its own, stricter grammar in shell/key_combo.hpp.)
namespace nimbara::key_input {

using KeyCode = std::uint16_t;

inline constexpr KeyCode kShift = 16;
inline constexpr KeyCode kControl = 17;
inline constexpr KeyCode kAlt = 18;
inline constexpr KeyCode kSuper = 91;
inline constexpr KeyCode kLetterV = 86;

struct KeyCombo {
    std::vector<KeyCode> modifiers;  // in the order written, repeats kept
    KeyCode key = 0;

    friend bool operator==(const KeyCombo&, const KeyCombo&) = default;
};

// "ctrl+shift+s", "win + e", "f13", "playpause": pieces joined by "+", trimmed and lower-cased;
// the last main key wins. The errors are meant for the user.
Outcome<KeyCombo> parse_key_combo(std::string_view text);

// Mute, volume and track keys act globally: they need no window in front.
bool is_media_key(KeyCode key);

struct KeyEvent {
    KeyCode key;
    bool down;

    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// Modifiers pressed in order, the key pressed and released, modifiers released in reverse.
std::vector<KeyEvent> key_events(const KeyCombo& combo);

}  // namespace nimbara::key_input
