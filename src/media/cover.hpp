#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "media/media_info.hpp"

namespace nimbara {

// Pictures larger than this are not shown; neither are empty ones.
inline constexpr std::size_t kMaxCoverBytes = 8'000'000;

// The picture's type from its first bytes: PNG, else BMP, else JPEG.
std::string_view sniff_picture_type(std::string_view bytes);

// Standard base64 (RFC 4648, "+" and "/", padded).
std::string base64_encode(std::string_view bytes);

// "data:<type>;base64,<bytes>", built in place: a picture's text is its largest copy.
std::string data_address(std::string_view type, std::string_view bytes);

// The same for a picture of 1..kMaxCoverBytes bytes, else null. Whatever the
// picture claims to be, only the sniffed type and base64 text reach the page.
CoverData cover_data_address(std::string_view bytes);

// The bytes of a "data:" address (base64 or percent-encoded), or nothing when it is malformed,
// empty or would decode to more than kMaxCoverBytes. The size is known before anything is decoded.
std::optional<std::string> decode_data_address(std::string_view address);

}  // namespace nimbara
