/*
 * Checks Z85 against fixed vectors in both directions, the all-zero and all-0xFF 16-byte inputs,
 * and each way input is refused.
 */
#include "core/z85.hpp"

#include <gtest/gtest.h>

namespace nimbara {
namespace {

// Each pair must round-trip: the encoder's text decodes back to the same bytes.
TEST(Z85, EncodesTheReferenceVectors) {
    // The "HelloWorld" vector and the 32-byte key from the Z85 definition.
    const std::vector<std::uint8_t> hello{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
    EXPECT_EQ(z85_encode(hello), "HelloWorld");

    const std::vector<std::uint8_t> key{0x8E, 0x0B, 0xDD, 0x69, 0x76, 0x28, 0xB9, 0x1D,
                                        0x8F, 0x24, 0x55, 0x87, 0xEE, 0x95, 0xC5, 0xB0,
                                        0x4D, 0x48, 0x96, 0x3F, 0x79, 0x25, 0x98, 0x77,
                                        0xB4, 0x9C, 0xD9, 0x06, 0x3A, 0xEA, 0xD3, 0xB7};
    EXPECT_EQ(z85_encode(key), "JTKVSB%%)wK0E.X)V>+}o?pNmC{O&4W4b!Ni{Lh6");
    EXPECT_EQ(z85_decode("JTKVSB%%)wK0E.X)V>+}o?pNmC{O&4W4b!Ni{Lh6"), key);
    EXPECT_EQ(z85_decode("HelloWorld"), hello);
}

TEST(Z85, SixteenBytesGiveTwentyCharacters) {
    // Sixteen bytes are four groups, so twenty characters; all-zero bytes give the alphabet's
    // first character throughout, and all-0xFF bytes give one five-character group repeated.
    std::vector<std::uint8_t> zeros(16, 0), ones(16, 0xFF);
    EXPECT_EQ(z85_encode(zeros), std::string(20, '0'));
    auto text = z85_encode(ones);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "%nSc0%nSc0%nSc0%nSc0");
    EXPECT_EQ(z85_decode(*text), ones);
}

TEST(Z85, RefusesMalformedInput) {
    std::vector<std::uint8_t> three(3, 1);
    // Three bytes are not a whole group, so encoding gives nothing rather than padding.
    EXPECT_FALSE(z85_encode(three));
    EXPECT_FALSE(z85_decode("Hell"));         // not a multiple of five
    EXPECT_FALSE(z85_decode("Hell\"World"));  // '"' is outside the alphabet
    EXPECT_FALSE(z85_decode("#####"));        // 85^5 - 1 overflows 32 bits
}

}  // namespace
}  // namespace nimbara
