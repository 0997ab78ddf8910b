#pragma once

#include <string>
#include <string_view>

namespace nimbara {

// Lower-cases UTF-8 text with the full Unicode mapping, independent of the user's locale: "İ"
// becomes "i̇" and a word-final "Σ" becomes "ς". Bytes that are not UTF-8 become U+FFFD, so file
// names in any encoding give valid text.
std::string lower_case(std::string_view text);

// Upper-cases the first character of UTF-8 text with the full Unicode mapping, where one
// character may become several ("ß" becomes "SS"); the rest is kept byte for byte.
std::string upper_case_first(std::string_view text);

}  // namespace nimbara
