/*
 * Tests read_picture_head on small hand-built headers for each format, and picture_size_allowed on
 * sizes around its caps. The helpers write integers in the byte orders the readers expect and
 * build just enough of each file for its reader to find a size. Each table names its cases, so a
 * failure points to the shape that broke.
 */
#include "media/picture_head.hpp"

#include <gtest/gtest.h>

#include <string>

namespace nimbara {
namespace {

std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}
std::string le16(std::uint32_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
std::string le24(std::uint32_t v) {
    return le16(v & 0xFFFF) + static_cast<char>(v >> 16);
}

// Signature, an IHDR length of 13 and its type, then width, height and five more header bytes; the
// explicit length 5 keeps the zero bytes in the string.
std::string png(std::uint32_t w, std::uint32_t h) {
    return std::string("\x89PNG\r\n\x1A\n") + be32(13) + "IHDR" + be32(w) + be32(h) +
           std::string("\x08\x02\0\0\0", 5);
}

// An APP0 segment of length 16, a fill byte, a table segment of length 4, then the frame; the
// default C2 checks frame markers other than C0, and one byte follows the width, so cutting three
// bytes removes the width.
std::string jpeg(std::uint32_t w, std::uint32_t h, char sof = '\xC2') {
    std::string app0 = std::string("\xFF\xE0\x00\x10JFIF", 8) + std::string(10, '\0');
    std::string tables = std::string("\xFF\xC4\x00\x04\x00\x00", 6);  // DHT is no frame
    return std::string("\xFF\xD8") + app0 + "\xFF\xFF" + tables + '\xFF' + sof +
           std::string("\x00\x11\x08", 3) + static_cast<char>(h >> 8) + static_cast<char>(h) +
           static_cast<char>(w >> 8) + static_cast<char>(w) + std::string("\x03", 1);
}

// A GIF of a 2-colour screen, one comment and one frame of the given place and size.
std::string gif(std::uint32_t sw, std::uint32_t sh, std::uint32_t left, std::uint32_t fw,
                std::uint32_t fh) {
    // Flags 0x80 with low bits 0 need a 6-byte colour table, given as six zero bytes; a three-byte
    // comment extension follows, then a frame at top 0 with no local table and one short data run.
    std::string out = "GIF89a";
    for (const std::string& part :
         {le16(sw), le16(sh), std::string("\x80\0\0", 3), std::string(6, '\0'),
          std::string("\x21\xFE\x03"
                      "abc\0",
                      7),
          std::string("\x2C"), le16(left), le16(0), le16(fw), le16(fh), std::string(1, '\0'),
          std::string("\x02\x02\x44\x01\0\x3B", 6)})
        out += part;
    return out;
}

std::string riff(const std::string& chunk) {
    return "RIFF" + std::string(4, '\0') + "WEBP" + chunk;
}
std::string vp8(std::uint32_t w, std::uint32_t h) {
    return riff("VP8 " + std::string(4, '\0') + std::string("\0\0\0\x9D\x01\x2A", 6) + le16(w) +
                le16(h));
}
std::string vp8l(std::uint32_t w, std::uint32_t h) {
    // Packs width minus 1 in the low 14 bits and height minus 1 above them, the inverse of the
    // reader: 16384 x 3 packs 16383 and 2.
    std::uint32_t bits = (w - 1) | (h - 1) << 14;
    return riff("VP8L" + std::string(4, '\0') + "\x2F" + le16(bits & 0xFFFF) + le16(bits >> 16) +
                std::string(5, '\0'));
}
std::string vp8x(std::uint32_t w, std::uint32_t h) {
    return riff("VP8X" + std::string(4, '\0') + std::string(4, '\0') + le24(w - 1) + le24(h - 1));
}

TEST(PictureHead, SizeFromEachKindOfHeader) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* type;
        std::uint32_t width, height;
    };
    // The baseline height 20000 and the large GIF and WebP sizes show the reader reports sizes
    // past the caps; refusing them is picture_size_allowed's job.
    const Case cases[] = {
        {"png", png(400, 600), "image/png", 400, 600},
        {"progressive jpeg after other segments", jpeg(1024, 768), "image/jpeg", 1024, 768},
        {"baseline jpeg", jpeg(96, 20000, '\xC0'), "image/jpeg", 96, 20000},
        {"gif screen", gif(300, 200, 0, 10, 10), "image/gif", 300, 200},
        {"gif frame past its screen", gif(1, 1, 60000, 5000, 40000), "image/gif", 65000, 40000},
        {"webp lossy", vp8(320, 240), "image/webp", 320, 240},
        {"webp lossless", vp8l(16384, 3), "image/webp", 16384, 3},
        {"webp extended", vp8x(1 << 24, 2), "image/webp", 1u << 24, 2},
    };
    for (const Case& c : cases) {
        std::optional<PictureHead> head = read_picture_head(c.bytes);
        ASSERT_TRUE(head) << c.name;
        EXPECT_EQ(head->type, c.type) << c.name;
        EXPECT_EQ(head->width, c.width) << c.name;
        EXPECT_EQ(head->height, c.height) << c.name;
    }
}

TEST(PictureHead, NothingForOtherKindsOrHeadersCutShort) {
    // Each entry breaks one condition: an empty or unknown signature, a PNG one byte short of its
    // height, a first chunk other than IHDR, a JPEG without its width, a scan before any frame, a
    // segment not starting with FF, a GIF shorter than its header, and WebP chunks without a
    // usable header.
    const std::string cases[] = {
        "",
        "<svg xmlns='http://www.w3.org/2000/svg' width='1' height='1'/>",
        "BM\x36\0\0\0",
        png(10, 10).substr(0, 23),
        std::string("\x89PNG\r\n\x1A\n") + be32(13) + "IDAT" + be32(1) + be32(1),
        jpeg(10, 10).substr(0, jpeg(10, 10).size() - 3),
        std::string("\xFF\xD8\xFF\xDA\x00\x08", 6) + std::string(20, '\0'),  // scan before frame
        std::string("\xFF\xD8\x00\x00", 4),
        "GIF89a\x01",
        riff("VP8 " + std::string(20, '\0')),  // no start code
        riff("VP9 " + std::string(20, '\0')),
    };
    for (const std::string& bytes : cases)
        EXPECT_FALSE(read_picture_head(bytes)) << testing::PrintToString(bytes);
}

TEST(PictureHead, AllowedSizesStopAtTheSideAndArea) {
    // The caps are 4096 a side and 8,388,608 pixels: 4096 x 2049 and 2900 x 2900 fail on area
    // alone, and 0xFFFFFFFF squared checks that the product does not wrap.
    const std::pair<PictureHead, bool> cases[] = {
        {{"image/png", 96, 96}, true},
        {{"image/png", 2048, 4096}, true},
        {{"image/png", 4096, 2048}, true},
        {{"image/png", 4096, 2049}, false},
        {{"image/png", 2900, 2900}, false},
        {{"image/png", 4097, 1}, false},
        {{"image/png", 1, 4097}, false},
        {{"image/png", 20000, 20000}, false},
        {{"image/png", 0, 10}, false},
        {{"image/png", 10, 0}, false},
        {{"image/png", 0xFFFFFFFF, 0xFFFFFFFF}, false},
    };
    for (const auto& [head, allowed] : cases)
        EXPECT_EQ(picture_size_allowed(head), allowed) << head.width << " x " << head.height;
}

}  // namespace
}  // namespace nimbara
