/*
 * Validates, trims and measures UTF-8 text scalar by scalar. scalar_at decodes one sequence, sized
 * by sequence_length, and rejects bad continuation bytes, overlong forms, surrogates and values
 * past U+10FFFF. is_valid_utf8 and trim_white_space step through the text with it, and the trim
 * from the end finds each start with previous_start. utf16_length and first_scalars only look at
 * lead and continuation bit patterns, so they rely on valid input.
 */
#include "ai/unicode_text.hpp"

#include <optional>

namespace nimbara::ai {
namespace {

// Length of the sequence a lead byte starts, 0 for a byte that cannot start one.
std::size_t sequence_length(unsigned char b) {
    if (b < 0x80) return 1;
    // Leads 0xC0 and 0xC1 fall through to 0 because they could only begin overlong two-byte forms;
    // 0xF5 and above would exceed U+10FFFF.
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF4) return 4;
    return 0;
}

struct Scalar {
    char32_t value;
    std::size_t length;
};

// The scalar value at `at`, or nothing when the bytes there are not well-formed.
std::optional<Scalar> scalar_at(std::string_view s, std::size_t at) {
    auto lead = static_cast<unsigned char>(s[at]);
    std::size_t length = sequence_length(lead);
    // The bounds check also rejects a sequence cut short by the end of the text.
    if (length == 0 || at + length > s.size()) return std::nullopt;
    if (length == 1) return Scalar{lead, 1};
    // The mask keeps the lead's payload bits: 0x1F for length 2, 0x0F for 3, 0x07 for 4. For C3
    // A9: 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9.
    char32_t value = lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        auto b = static_cast<unsigned char>(s[at + i]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        value = (value << 6) | (b & 0x3F);
    }
    // Indexed by length; a value below the smallest for its length could have been written
    // shorter, so it is overlong.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return Scalar{value, length};
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Where the scalar that ends just before `end` starts.
std::size_t previous_start(std::string_view s, std::size_t end) {
    // Needs end > 0. It stops at index 0 even on a continuation byte, and scalar_at then rejects
    // that position, which ends the trim.
    std::size_t at = end - 1;
    while (at > 0 && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) --at;
    return at;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        auto scalar = scalar_at(bytes, at);
        if (!scalar) return false;
        at += scalar->length;
    }
    return true;
}

std::string_view trim_white_space(std::string_view s) {
    while (!s.empty()) {
        auto scalar = scalar_at(s, 0);
        // Trimming stops at the first scalar that is not white space or at bytes that do not
        // decode, and those bytes stay in the result.
        if (!scalar || !is_white_space(scalar->value)) break;
        s.remove_prefix(scalar->length);
    }
    while (!s.empty()) {
        std::size_t start = previous_start(s, s.size());
        auto scalar = scalar_at(s, start);
        if (!scalar || !is_white_space(scalar->value)) break;
        // Drops the whole sequence from its start to the end.
        s.remove_suffix(s.size() - start);
    }
    return s;
}

std::size_t utf16_length(std::string_view utf8) {
    std::size_t units = 0;
    for (unsigned char b : utf8) {
        // A four-byte sequence such as F0 9F 98 80 counts once for its lead and once more because
        // the lead is at least 0xF0, giving 2 units.
        if ((b & 0xC0) != 0x80) ++units;  // one per scalar ...
        if (b >= 0xF0) ++units;           // ... and a second for those past the BMP
    }
    return units;
}

std::string_view first_scalars(std::string_view utf8, std::size_t count) {
    std::size_t at = 0;
    for (; at < utf8.size(); ++at) {
        if ((static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80) continue;
        // The loop breaks on the lead byte of scalar count+1. For "h\xC3\xA9llo" with count 2 that
        // is index 3, so 3 bytes are returned; shorter text comes back whole.
        if (count == 0) break;
        --count;
    }
    return utf8.substr(0, at);
}

}  // namespace nimbara::ai
