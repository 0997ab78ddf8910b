#include "shell/key_combo.hpp"

#include <array>
#include <optional>

namespace nimbara {
namespace {

struct ModifierName {
    std::string_view name;
    Modifier bit;
};
constexpr std::array<ModifierName, 7> kModifiers{{{"ctrl", kCtrl},
                                                  {"control", kCtrl},
                                                  {"alt", kAlt},
                                                  {"shift", kShift},
                                                  {"super", kSuper},
                                                  {"win", kSuper},
                                                  {"meta", kSuper}}};

std::string lower_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool is_main_key(const std::string& k) {
    if (k.size() == 1) return (k[0] >= 'a' && k[0] <= 'z') || (k[0] >= '0' && k[0] <= '9');
    if (k == "space") return true;
    if (k.size() >= 2 && k.size() <= 3 && k[0] == 'f' && k[1] >= '1' && k[1] <= '9') {
        int n = k[1] - '0';
        if (k.size() == 3) {
            if (k[2] < '0' || k[2] > '9') return false;
            n = n * 10 + (k[2] - '0');
        }
        return n >= 1 && n <= 24;
    }
    return false;
}

struct Decoded {
    char32_t cp;
    std::size_t len;
};

// Decodes one well-formed UTF-8 sequence starting at s[i].
std::optional<Decoded> decode_at(std::string_view s, std::size_t i) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    std::size_t len = c < 0x80         ? 1
                      : (c >> 5) == 6  ? 2
                      : (c >> 4) == 14 ? 3
                      : (c >> 3) == 30 ? 4
                                       : 0;
    if (len == 0 || i + len > s.size()) return std::nullopt;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    return Decoded{cp, len};
}

// The White_Space property of Unicode.
bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

}  // namespace

std::string_view trim_unicode_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        auto d = decode_at(text, begin);
        if (!d || !is_unicode_space(d->cp)) break;
        begin += d->len;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Step back to the start of the last sequence (at most four bytes).
        std::size_t start = end - 1;
        while (start > begin && end - start < 4 &&
               (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        auto d = decode_at(text, start);
        if (!d || start + d->len != end || !is_unicode_space(d->cp)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

Outcome<KeyCombo> parse_key_combo(std::string_view text) {
    using R = Outcome<KeyCombo>;
    if (text.empty()) return R::failure("empty combination");
    KeyCombo combo;
    std::size_t pos = 0;
    while (true) {
        std::size_t plus = text.find('+', pos);
        std::string_view part =
            text.substr(pos, plus == std::string_view::npos ? plus : plus - pos);
        if (part.empty()) return R::failure("empty part in \"" + std::string(text) + "\"");
        std::string name = lower_ascii(part);

        bool modifier = false;
        for (const auto& m : kModifiers) {
            if (name != m.name) continue;
            if (combo.modifiers & m.bit)
                return R::failure("modifier \"" + std::string(part) + "\" given twice");
            combo.modifiers |= m.bit;
            modifier = true;
        }
        if (!modifier) {
            if (!is_main_key(name)) return R::failure("unknown key \"" + std::string(part) + "\"");
            if (!combo.key.empty())
                return R::failure("more than one key: \"" + combo.key + "\" and \"" + name + "\"");
            combo.key = name;
        }
        if (plus == std::string_view::npos) break;
        pos = plus + 1;
    }
    if (combo.key.empty()) return R::failure("no key besides the modifiers");
    // A bare letter, digit or space grabbed system-wide would stop the user typing it anywhere.
    if (combo.modifiers == 0 && combo.key[0] != 'f')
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
