#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/status.hpp"

namespace nimbara {

enum Modifier : std::uint8_t {
    kCtrl = 1 << 0,
    kAlt = 1 << 1,
    kShift = 1 << 2,
    kSuper = 1 << 3,
};

// A parsed combination: modifier bits plus one main key in its canonical name ("g", "7", "f12",
// "space").
struct KeyCombo {
    std::uint8_t modifiers = 0;
    std::string key;

    friend bool operator==(const KeyCombo&, const KeyCombo&) = default;
};

// Modifiers ctrl/control, alt, shift, super/win/meta and one main key (a-z, 0-9, f1-f24, space),
// joined by "+", in any order and any letter case. Only F-keys may stand without a modifier. The
// error is meant for the user.
Outcome<KeyCombo> parse_key_combo(std::string_view text);

// The canonical text: modifiers in the order ctrl, alt, shift, super, then the key.
std::string to_string(const KeyCombo& combo);

}  // namespace nimbara
