/*
 * Checks picture-type sniffing, base64 output for short inputs, the size bounds of cover
 * addresses, and which data addresses decode.
 */
#include "media/cover.hpp"

#include <gtest/gtest.h>

namespace nimbara {
namespace {

TEST(Cover, PictureTypeFromTheFirstBytes) {
    EXPECT_EQ(sniff_picture_type("\x89PNG\r\n"), "image/png");
    EXPECT_EQ(sniff_picture_type("BM\x10"), "image/bmp");
    EXPECT_EQ(sniff_picture_type("\xff\xd8\xff"), "image/jpeg");
    EXPECT_EQ(sniff_picture_type("<svg onload=x>"), "image/jpeg");  // never a type it claims
    // Three of the four checked bytes are not enough, so this falls through to JPEG.
    EXPECT_EQ(sniff_picture_type("\x89PN"), "image/jpeg");
}

TEST(Cover, Base64FollowsTheStandardVectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xfb\xff", "+/8="},
    };
    for (auto [in, out] : cases) EXPECT_EQ(base64_encode(in), out) << in;
}

TEST(Cover, DataAddressOnlyForOneByteUpToTheLimit) {
    EXPECT_EQ(cover_data_address(""), nullptr);
    EXPECT_EQ(*cover_data_address("BMx"), "data:image/bmp;base64,Qk14");

    std::string limit(kMaxCoverBytes, 'x');
    // Exactly kMaxCoverBytes bytes, starting like a PNG so the sniffed type is checked too.
    limit.replace(0, 4, "\x89PNG");
    CoverData used = cover_data_address(limit);
    ASSERT_NE(used, nullptr);
    EXPECT_TRUE(used->starts_with("data:image/png;base64,iVBOR3h4"));
    // 8,000,000 bytes make 2,666,667 groups of three, the last one short. At four characters each,
    // that is 10,666,668 characters.
    EXPECT_EQ(used->size(), std::string("data:image/png;base64,").size() + 10'666'668u);
    limit.push_back('x');
    EXPECT_EQ(cover_data_address(limit), nullptr);
}

TEST(Cover, DataAddressesDecodeOrGiveNothing) {
    struct Case {
        std::string address;
        std::optional<std::string> bytes;
    };
    // Without a trailing base64 parameter, percent decoding applies, even when there is a media
    // type.
    const Case cases[] = {
        {"data:image/png;base64,iVBORw==", std::string("\x89PNG", 4)},
        {"DATA:;BASE64,Zm9vYmFy", "foobar"},
        {"data:image/jpeg,%FF%D8x", "\xff\xd8x"},
        {"data:,abc", "abc"},
        {"data:image/png;base64,", std::nullopt},  // empty
        {"data:,", std::nullopt},
        {"data:image/png;base64", std::nullopt},    // no comma
        {"data:;base64,Zm9", std::nullopt},         // cut short
        {"data:;base64,Zm9v\nYmFy", std::nullopt},  // not the alphabet
        {"data:;base64,Zg=a", std::nullopt},        // padding inside
        {"data:;base64,====", std::nullopt},
        {"data:,%4", std::nullopt},  // a cut escape
        {"data:,%zz", std::nullopt},
        {"file:///x", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(decode_data_address(c.address), c.bytes) << c.address;
}

TEST(Cover, DataAddressSizeIsCheckedBeforeDecoding) {
    // 10,666,668 characters make 2,666,667 groups, or 8,000,001 bytes, less one for the single
    // '=': exactly the limit.
    std::string exact = "data:;base64," + std::string(10'666'664, 'A') + "AAA=";  // 8,000,000
    auto bytes = decode_data_address(exact);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), kMaxCoverBytes);
    // One byte more: refused even though the tail is not valid base64, so nothing was decoded.
    EXPECT_FALSE(decode_data_address("data:;base64," + std::string(10'666'664, 'A') + "AAAA"));
    // With no escapes, the percent size is the text length, here one over the limit.
    EXPECT_FALSE(decode_data_address("data:," + std::string(kMaxCoverBytes + 1, 'x')));
    // kMaxCoverBytes - 2 plain characters plus two three-character escapes decode to exactly
    // kMaxCoverBytes bytes.
    EXPECT_TRUE(decode_data_address("data:," + std::string(kMaxCoverBytes - 2, 'x') + "%41%41"));
}

}  // namespace
}  // namespace nimbara
