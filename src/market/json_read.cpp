#include "market/json_read.hpp"

#include <cstdint>

#include "core/text.hpp"

namespace nimbara::market {
namespace {

// The code unit of a "\uXXXX" escape starting at `at`, or nothing when there is none.
std::optional<std::uint32_t> escape_at(std::string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
    std::uint32_t unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        char c = text[i];
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else
            return std::nullopt;
        unit = unit * 16 + digit;
    }
    return unit;
}

bool is_high_surrogate(std::uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(std::uint32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::optional<std::string> readable_json(std::string_view body) {
    std::string text = decode_utf8_lossy(body);
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (!in_string) {
            if (c == '"') {
                in_string = true;
            } else if (c == '[' || c == '{') {
                if (++depth > kMaxJsonDepth) return std::nullopt;
            } else if (c == ']' || c == '}') {
                --depth;
            }
            continue;
        }
        if (c == '"') {
            in_string = false;
            continue;
        }
        if (c != '\\') continue;
        std::optional<std::uint32_t> unit = escape_at(text, i);
        if (!unit) {
            ++i;  // "\x": the escaped character is not the string's end; malformed ones are
                  // left for the parser to refuse
            continue;
        }
        if (is_high_surrogate(*unit)) {
            std::optional<std::uint32_t> low = escape_at(text, i + 6);
            if (low && is_low_surrogate(*low)) {
                i += 11;  // a proper pair
                continue;
            }
        }
        // Same length, so the text needs no moving.
        if (is_high_surrogate(*unit) || is_low_surrogate(*unit)) text.replace(i, 6, "\\uFFFD");
        i += 5;
    }
    return text;
}

}  // namespace nimbara::market
