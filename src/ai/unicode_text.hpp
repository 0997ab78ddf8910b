#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nimbara::ai {

// Strict UTF-8: no overlong forms, surrogates or values past U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

// Removes Unicode White_Space at both ends (tab to CR, space, NEL, NBSP, the typographic spaces,
// line and paragraph separators, U+3000); U+200B and U+FEFF are not white space and stay.
// Expects valid UTF-8.
std::string_view trim_white_space(std::string_view utf8);

// How many UTF-16 code units the text takes. Expects valid UTF-8.
std::size_t utf16_length(std::string_view utf8);

// The first `count` scalar values of valid UTF-8.
std::string_view first_scalars(std::string_view utf8, std::size_t count);

}  // namespace nimbara::ai
