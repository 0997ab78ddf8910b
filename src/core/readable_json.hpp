#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nimbara {

// Arrays and objects nested deeper than this are refused: the services' answers are a handful
// deep, while a few bytes per level would let a small body build a huge tree.
inline constexpr int kMaxJsonDepth = 64;

// The text of an answer made fit to parse: bytes that are not UTF-8 and escapes of lone
// surrogates (which the parser refuses) become U+FFFD, and numbers too large for a double become
// null, so one bad value costs that value, not the whole answer. Nothing when it nests deeper than
// kMaxJsonDepth.
std::optional<std::string> readable_json(std::string_view body);

}  // namespace nimbara
