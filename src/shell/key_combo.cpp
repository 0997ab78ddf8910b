/*
 * Parses user text into a KeyCombo of modifier bits and one main key. It splits on '+', lowers
 * ASCII case and maps aliases to one bit, and to_string prints the result back in a fixed modifier
 * order. Errors are written for the user and echo at most 32 characters of the input.
 */
#include "shell/key_combo.hpp"

#include <array>
#include <optional>

#include "core/text.hpp"

namespace nimbara {
namespace {

struct ModifierName {
    std::string_view name;
    Modifier bit;
};
// Several names map to one bit, so "control" after "ctrl" counts as a repeat.
constexpr std::array<ModifierName, 7> kModifiers{{{"ctrl", kCtrl},
                                                  {"control", kCtrl},
                                                  {"alt", kAlt},
                                                  {"shift", kShift},
                                                  {"super", kSuper},
                                                  {"win", kSuper},
                                                  {"meta", kSuper}}};

// Accepts f1 to f24 only. A first digit 0 is rejected, so f0 and f01 fail at k[1]. f25 gives n =
// 2*10+5 = 25 and fails the final check.
bool is_function_key(const std::string& k) {
    if (k.size() < 2 || k.size() > 3 || k[0] != 'f' || k[1] < '1' || k[1] > '9') return false;
    int n = k[1] - '0';
    if (k.size() == 3) {
        if (k[2] < '0' || k[2] > '9') return false;
        n = n * 10 + (k[2] - '0');
    }
    return n <= 24;
}

bool is_main_key(const std::string& k) {
    // Single-character keys are ASCII lowercase letters and digits, so the caller must lower the
    // name first.
    if (k.size() == 1) return (k[0] >= 'a' && k[0] <= 'z') || (k[0] >= '0' && k[0] <= '9');
    return k == "space" || is_function_key(k);
}

// The user's text inside an error, quoted and cut short: a pasted page must not come back whole.
std::string echo(std::string_view text) {
    constexpr std::size_t kMaxChars = 32;
    std::string_view head = first_scalars(text, kMaxChars);
    std::string out = "\"";
    out.append(head);
    // Comparing byte sizes detects a cut, since head is a prefix of text.
    if (head.size() < text.size()) out.append("…");
    out.push_back('"');
    return out;
}

}  // namespace

Outcome<KeyCombo> parse_key_combo(std::string_view text) {
    using R = Outcome<KeyCombo>;
    if (text.empty()) return R::failure("empty combination");
    KeyCombo combo;
    std::size_t pos = 0;
    while (true) {
        std::size_t plus = text.find('+', pos);
        // With npos the substring runs to the end, so the last part has no trailing '+'.
        std::string_view part =
            text.substr(pos, plus == std::string_view::npos ? plus : plus - pos);
        // A leading, trailing or doubled '+' yields an empty part here.
        if (part.empty()) return R::failure("empty part in " + echo(text));
        std::string name = lower_ascii(part);

        bool modifier = false;
        // The loop does not stop at a match, which is harmless because each name matches at most
        // one entry.
        for (const auto& m : kModifiers) {
            if (name != m.name) continue;
            if (combo.modifiers & m.bit)
                return R::failure("modifier \"" + std::string(part) + "\" given twice");
            combo.modifiers |= m.bit;
            modifier = true;
        }
        if (!modifier) {
            if (!is_main_key(name)) return R::failure("unknown key " + echo(part));
            if (!combo.key.empty())
                return R::failure("more than one key: \"" + combo.key + "\" and \"" + name + "\"");
            combo.key = name;
        }
        if (plus == std::string_view::npos) break;
        pos = plus + 1;
    }
    if (combo.key.empty()) return R::failure("no key besides the modifiers");
    // A bare letter, digit or space grabbed system-wide would stop the user typing it anywhere;
    // only the function keys are free to stand alone.
    if (combo.modifiers == 0 && !is_function_key(combo.key))
        return R::failure("\"" + combo.key + "\" needs a modifier");
    return combo;
}

std::string to_string(const KeyCombo& combo) {
    std::string out;
    for (auto [bit, name] : {std::pair{kCtrl, "ctrl"}, std::pair{kAlt, "alt"},
                             std::pair{kShift, "shift"}, std::pair{kSuper, "super"}}) {
        if (combo.modifiers & bit) out.append(name).push_back('+');
    }
    return out + combo.key;
}

}  // namespace nimbara
