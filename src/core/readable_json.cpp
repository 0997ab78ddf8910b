#include "core/readable_json.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <system_error>

#include "core/text.hpp"

namespace nimbara {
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

bool is_number_char(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// Whether a number is too large for a double, which the parser refuses together with the whole
// answer; a tiny one it reads as 0.
bool overflows(std::string_view number) {
    double value = 0;
    const char* last = number.data() + number.size();
    auto [end, error] = std::from_chars(number.data(), last, value);
    if (error != std::errc::result_out_of_range || end != last) return false;
    // Out of range both ways: too large when the first significant digit is at a positive power.
    std::size_t e = number.find_first_of("eE");
    std::string_view mantissa = number.substr(0, e);
    if (mantissa.starts_with('-')) mantissa.remove_prefix(1);
    std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) return false;
    long power =
        first < point ? static_cast<long>(point - first) - 1 : -static_cast<long>(first - point);
    long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = number.substr(e + 1);
        bool negative = digits.starts_with('-');
        if (negative || digits.starts_with('+')) digits.remove_prefix(1);
        for (char c : digits) exponent = std::min(exponent * 10 + (c - '0'), 100'000L);
        if (negative) exponent = -exponent;
    }
    return power + exponent > 0;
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
            } else if (is_number_char(c)) {
                std::size_t end = i;
                while (end < text.size() && is_number_char(text[end])) ++end;
                // null fits: an overflowing number takes at least five characters ("1e309").
                if (overflows(std::string_view(text).substr(i, end - i)))
                    text.replace(i, end - i, "null" + std::string(end - i - 4, ' '));
                i = end - 1;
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

}  // namespace nimbara
