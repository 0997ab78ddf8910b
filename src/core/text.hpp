#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nimbara {

// U+FFFD REPLACEMENT CHARACTER in UTF-8.
inline constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";
inline constexpr char32_t kReplacementCodePoint = 0xFFFD;

// One step of UTF-8 decoding: the code point at a position and the bytes it takes. An ill-formed
// sequence gives U+FFFD over its maximal ill-formed subpart (at least one byte), the way browsers
// and most decoders count replacements.
struct Utf8Step {
    char32_t code_point;
    std::size_t length;
    bool well_formed;
};
Utf8Step decode_utf8_at(std::string_view bytes, std::size_t at);

// Every code point of the bytes, ill-formed parts replaced as above.
std::u32string decode_utf8(std::string_view bytes);

// Bytes to valid UTF-8, ill-formed parts replaced as above.
std::string decode_utf8_lossy(std::string_view bytes);

// A UTF-8 body as text, the way the web's decoders read one: a byte-order mark at the start is
// dropped (one only; a second is text), then as decode_utf8_lossy.
std::string decode_text(std::string_view bytes);

// ISO 8859-1 bytes (X11's STRING) as UTF-8: every byte is the code point of the same value.
std::string latin1_to_utf8(std::string_view bytes);

// Strict UTF-8: no overlong forms, surrogates or values past U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

// How many UTF-16 code units valid UTF-8 text takes.
std::size_t utf16_length(std::string_view utf8);

// The first `count` scalar values of valid UTF-8.
std::string_view first_scalars(std::string_view utf8, std::size_t count);

// Appends a code point (a scalar value) as UTF-8.
void append_utf8(char32_t code_point, std::string& out);

// Drops the given bytes from both ends.
std::string_view trim(std::string_view text, std::string_view bytes = " \t\r\n");

// Drops Unicode White_Space from both ends; stops at the first ill-formed sequence.
std::string_view trim_unicode_space(std::string_view text);

// A-Z to a-z; every other byte stays.
std::string lower_ascii(std::string_view text);

// Lower-cases UTF-8 text with the full Unicode mapping, independent of the user's locale: "İ"
// becomes "i̇" and a word-final "Σ" becomes "ς". Bytes that are not UTF-8 become U+FFFD, so file
// names in any encoding give valid text.
std::string lower_case(std::string_view text);

// Upper-cases the first character of UTF-8 text with the full Unicode mapping, where one
// character may become several ("ß" becomes "SS"); the rest is kept byte for byte.
std::string upper_case_first(std::string_view text);

}  // namespace nimbara
