/*
 * Parses deck key text such as "ctrl+shift+s" into a KeyCombo of modifier codes and one main key,
 * and expands a combo into press and release events. Each piece between plus signs is trimmed and
 * lower-cased, then tried in turn as a modifier word, a single letter or digit, a named key, and
 * finally a function key.
 */
#include "tools/key_input.hpp"

#include <array>
#include <optional>
#include <string>

#include "core/text.hpp"

namespace nimbara::key_input {
namespace {

struct Named {
    std::string_view name;
    KeyCode code;
};

constexpr std::array<Named, 7> kModifierWords{{
    {"ctrl", kControl},
    {"control", kControl},
    {"alt", kAlt},
    {"shift", kShift},
    {"win", kSuper},
    {"super", kSuper},
    {"meta", kSuper},
}};

// Several names share a code, such as del and delete; the lookup stops at the first match.
constexpr std::array<Named, 40> kKeyNames{{
    {"'", 222},         {",", 188},    {"-", 189},          {".", 190},        {"/", 191},
    {";", 186},         {"=", 187},    {"[", 219},          {"\\", 220},       {"]", 221},
    {"`", 192},         {"up", 38},    {"down", 40},        {"left", 37},      {"right", 39},
    {"home", 36},       {"end", 35},   {"pageup", 33},      {"pagedown", 34},  {"insert", 45},
    {"delete", 46},     {"del", 46},   {"enter", 13},       {"return", 13},    {"esc", 27},
    {"escape", 27},     {"tab", 9},    {"space", 32},       {"backspace", 8},  {"printscreen", 44},
    {"prtsc", 44},      {"mute", 173}, {"volumedown", 174}, {"volumeup", 175}, {"next", 176},
    {"nexttrack", 176}, {"prev", 177}, {"prevtrack", 177},  {"stop", 178},     {"playpause", 179},
}};

std::optional<KeyCode> modifier_code(std::string_view piece) {
    for (const Named& m : kModifierWords)
        if (m.name == piece) return m.code;
    return std::nullopt;
}

// "f1" to "f24", leading zeros allowed ("f024").
std::optional<KeyCode> function_key(std::string_view piece) {
    if (piece.size() < 2 || piece[0] != 'f') return std::nullopt;
    unsigned n = 0;
    for (char c : piece.substr(1)) {
        if (c < '0' || c > '9') return std::nullopt;
        // The bound is checked after every digit, so a long digit string stops at once instead of
        // growing n: "f250" fails at 25.
        n = n * 10 + static_cast<unsigned>(c - '0');
        if (n > 24) return std::nullopt;
    }
    // A piece made only of zeros, such as "f0" or "f00", leaves n at 0.
    if (n < 1) return std::nullopt;
    // F1 maps to 112 and F24 to 135.
    return static_cast<KeyCode>(111 + n);
}

std::optional<KeyCode> key_code(std::string_view piece) {
    if (piece.size() == 1) {
        char c = piece[0];
        // Letters map to their upper-case character code and digits to their own: "a" gives 65,
        // "7" gives 55.
        if (c >= 'a' && c <= 'z') return static_cast<KeyCode>(c - 'a' + 'A');
        if (c >= '0' && c <= '9') return static_cast<KeyCode>(c);
    }
    for (const Named& k : kKeyNames)
        if (k.name == piece) return k.code;
    return function_key(piece);
}

}  // namespace

Outcome<KeyCombo> parse_key_combo(std::string_view text) {
    KeyCombo combo;
    bool has_key = false;
    // The <= bound lets the last piece be read, or the whole text when there is no plus. An empty
    // piece, such as the one after a trailing plus, is skipped, so "ctrl++" has no main key.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t plus = text.find('+', start);
        std::size_t end = plus == std::string_view::npos ? text.size() : plus;
        std::string piece = lower_case(trim_unicode_space(text.substr(start, end - start)));
        start = end + 1;
        if (piece.empty()) continue;
        if (auto m = modifier_code(piece)) {
            combo.modifiers.push_back(*m);
        } else if (auto k = key_code(piece)) {
            // A later main key overwrites an earlier one: "a+b" yields 66.
            combo.key = *k;
            has_key = true;
        } else {
            return Outcome<KeyCombo>::failure("tombol tidak dikenal: " + piece);
        }
    }
    if (!has_key) return Outcome<KeyCombo>::failure("kombinasi belum berisi tombol utama");
    return combo;
}

bool is_media_key(KeyCode key) {
    return key >= 173 && key <= 179;
}

std::vector<KeyEvent> key_events(const KeyCombo& combo) {
    std::vector<KeyEvent> events;
    events.reserve(combo.modifiers.size() * 2 + 2);
    for (KeyCode m : combo.modifiers) events.push_back({m, true});
    events.push_back({combo.key, true});
    events.push_back({combo.key, false});
    for (auto it = combo.modifiers.rbegin(); it != combo.modifiers.rend(); ++it)
        events.push_back({*it, false});
    return events;
}

}  // namespace nimbara::key_input
