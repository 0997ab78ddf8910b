#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace nimbara {

// A downloaded portrait is refused when either side or its area passes these, before anything
// decodes it: a decoder holds four bytes a pixel, so 8 megapixels (a large body shot) cost the
// page at most 32 MiB.
inline constexpr std::uint32_t kMaxPictureSide = 4096;
inline constexpr std::uint64_t kMaxPicturePixels = std::uint64_t{4096} * 2048;

struct PictureHead {
    std::string_view type;  // "image/png", "image/jpeg", "image/gif" or "image/webp"
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The type and the size a decoder would make of these bytes, read from the picture's own header
// (for a GIF, the largest of its screen and every frame); nothing for any other kind of picture
// or a header cut short.
std::optional<PictureHead> read_picture_head(std::string_view bytes);

// Whether a decoder may be handed a picture of this size: 1 to kMaxPictureSide pixels a side and
// at most kMaxPicturePixels in all.
bool picture_size_allowed(const PictureHead& head);

}  // namespace nimbara
