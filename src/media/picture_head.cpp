/*
 * Reads a picture's type and pixel size from its leading bytes alone, so an oversized picture can
 * be refused before any decoder runs. read_picture_head picks a reader by the file's signature.
 * Each reader walks its format's header with the byte helpers and gives nothing when the bytes end
 * early or the expected header is missing. picture_size_allowed then applies the side and area
 * caps to the result.
 */
#include "media/picture_head.hpp"

#include <algorithm>
#include <cstddef>

namespace nimbara {
namespace {

// Reads through unsigned char so bytes from 0x80 up give 128 to 255 rather than negative values; i
// must be below the view's size.
std::uint32_t byte_at(std::string_view b, std::size_t i) {
    return static_cast<unsigned char>(b[i]);
}
std::uint32_t be16(std::string_view b, std::size_t i) {
    return byte_at(b, i) << 8 | byte_at(b, i + 1);
}
std::uint32_t be32(std::string_view b, std::size_t i) {
    return be16(b, i) << 16 | be16(b, i + 2);
}
std::uint32_t le16(std::string_view b, std::size_t i) {
    return byte_at(b, i) | byte_at(b, i + 1) << 8;
}
std::uint32_t le24(std::string_view b, std::size_t i) {
    return le16(b, i) | byte_at(b, i + 2) << 16;
}
std::uint32_t le32(std::string_view b, std::size_t i) {
    return le16(b, i) | le16(b, i + 2) << 16;
}

// The first chunk's type sits at 12, after the signature and the chunk length; width and height
// follow it, big-endian, at 16 and 20.
std::optional<PictureHead> png_head(std::string_view b) {
    if (b.size() < 24 || b.substr(12, 4) != "IHDR") return std::nullopt;
    return PictureHead{"image/png", be32(b, 16), be32(b, 20)};
}

// The first frame header before the scan data; the decoder makes that one picture.
std::optional<PictureHead> jpeg_head(std::string_view b) {
    std::size_t i = 2;
    while (i + 1 < b.size()) {
        if (byte_at(b, i) != 0xFF) return std::nullopt;
        std::uint32_t marker = byte_at(b, i + 1);
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            i += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA || i + 4 > b.size()) return std::nullopt;
        std::uint32_t length = be16(b, i + 2);
        if (length < 2) return std::nullopt;
        bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Height at i+5 and width at i+7 follow the length word and one precision byte, so
            // nine bytes from i must be present.
            if (i + 9 > b.size()) return std::nullopt;
            return PictureHead{"image/jpeg", be16(b, i + 7), be16(b, i + 5)};
        }
        // The length counts its own two bytes but not the marker: an APP0 segment of length 16
        // advances i by 18.
        i += 2 + length;
    }
    return std::nullopt;
}

// Skips a run of data sub-blocks from `i`; the end of the bytes when they are cut short.
std::size_t skip_sub_blocks(std::string_view b, std::size_t i) {
    while (i < b.size()) {
        std::size_t n = byte_at(b, i);
        i += 1 + n;
        if (n == 0) break;
    }
    return std::min(i, b.size());
}

// A frame may reach past the logical screen, and decoders grow the picture to hold it: every
// frame counts.
std::optional<PictureHead> gif_head(std::string_view b) {
    if (b.size() < 13) return std::nullopt;
    PictureHead head{"image/gif", le16(b, 6), le16(b, 8)};
    std::uint32_t flags = byte_at(b, 10);
    // Flag bit 0x80 adds a colour table of 2^(n+1) three-byte entries, n being the low three bits:
    // flags 0x80 skip 6 bytes, so the first block starts at 19.
    std::size_t i = 13 + ((flags & 0x80) ? 3 * (std::size_t{2} << (flags & 7)) : 0);
    while (i < b.size()) {
        std::uint32_t kind = byte_at(b, i);
        if (kind == 0x21) {  // extension: its label, then data
            i = skip_sub_blocks(b, i + 2);
        } else if (kind == 0x2C) {  // a frame
            if (i + 10 > b.size()) break;
            // A frame at left 60000 with width 5000 raises the width to 65000 even on a 1 x 1
            // screen; two 16-bit values cannot overflow the 32-bit sum.
            head.width = std::max(head.width, le16(b, i + 1) + le16(b, i + 5));
            head.height = std::max(head.height, le16(b, i + 3) + le16(b, i + 7));
            std::uint32_t local = byte_at(b, i + 9);
            i += 10 + ((local & 0x80) ? 3 * (std::size_t{2} << (local & 7)) : 0);
            i = skip_sub_blocks(b, i + 1);  // past the code size, then the image data
        } else {
            break;  // the trailer, or what no decoder reads further
        }
    }
    return head;
}

std::optional<PictureHead> webp_head(std::string_view b) {
    if (b.size() < 30) return std::nullopt;
    std::string_view chunk = b.substr(12, 4);
    if (chunk == "VP8 " && b.substr(23, 3) == "\x9D\x01\x2A")
        return PictureHead{"image/webp", le16(b, 26) & 0x3FFF, le16(b, 28) & 0x3FFF};
    if (chunk == "VP8L" && byte_at(b, 20) == 0x2F) {
        // Width minus 1 and height minus 1 fill the low two 14-bit fields: fields 16383 and 2 give
        // 16384 x 3.
        std::uint32_t bits = le32(b, 21);
        return PictureHead{"image/webp", (bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1};
    }
    if (chunk == "VP8X") return PictureHead{"image/webp", le24(b, 24) + 1, le24(b, 27) + 1};
    return std::nullopt;
}

}  // namespace

std::optional<PictureHead> read_picture_head(std::string_view bytes) {
    if (bytes.starts_with("\x89PNG\r\n\x1A\n")) return png_head(bytes);
    if (bytes.starts_with("\xFF\xD8")) return jpeg_head(bytes);
    if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return gif_head(bytes);
    // Checking the size first keeps substr(8, 4) from starting past the end, which would throw.
    if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP")
        return webp_head(bytes);
    return std::nullopt;
}

bool picture_size_allowed(const PictureHead& head) {
    // The area is multiplied in 64 bits so no product wraps; 2900 x 2900 = 8,410,000 passes both
    // side checks but exceeds the 8,388,608 cap.
    return head.width >= 1 && head.height >= 1 && head.width <= kMaxPictureSide &&
           head.height <= kMaxPictureSide &&
           std::uint64_t{head.width} * head.height <= kMaxPicturePixels;
}

}  // namespace nimbara
