#pragma once

#include <string>
#include <string_view>

namespace nimbara {

// Bytes to valid UTF-8: every maximal subpart of an ill-formed sequence becomes one U+FFFD, the
// way browsers and most decoders count replacements.
std::string decode_utf8_lossy(std::string_view bytes);

}  // namespace nimbara
