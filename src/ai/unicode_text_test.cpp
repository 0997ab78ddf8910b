/*
 * Table-driven checks that trim_white_space removes only White_Space scalars at the ends, that
 * utf16_length and first_scalars count one- to four-byte sequences correctly, and that
 * is_valid_utf8 rejects malformed and truncated input.
 */
#include "ai/unicode_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace nimbara::ai {
namespace {

// Concatenates `piece` count times; a count of zero or less gives an empty string.
std::string repeat(std::string_view piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
}

TEST(UnicodeText, TrimsUnicodeWhiteSpaceOnly) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"  key\n", "key"},
        {"\t\r\x0B\x0C key \x0D", "key"},
        {"\xC2\xA0key\xC2\xA0", "key"},                                  // NBSP
        {"\xE3\x80\x80key\xE3\x80\x80", "key"},                          // U+3000
        {"\xE2\x80\xA8\xC2\x85key\xE2\x80\xAF", "key"},                  // LS, NEL, narrow NBSP
        {"\xEF\xBB\xBFkey\xEF\xBB\xBF", "\xEF\xBB\xBFkey\xEF\xBB\xBF"},  // U+FEFF stays
        {"\xE2\x80\x8Bkey", "\xE2\x80\x8Bkey"},                          // U+200B stays
        {"a b", "a b"},
        {" \xC2\xA0 ", ""},
        {"", ""},
    };
    // Streaming the input names the failing case in the test output.
    for (const auto& c : cases) EXPECT_EQ(trim_white_space(c.in), c.out) << c.in;
}

TEST(UnicodeText, CountsUtf16UnitsAndScalars) {
    // 1280 one-byte scalars give 1280 units, the same total as the 640 four-byte scalars below,
    // each of which takes a surrogate pair.
    EXPECT_EQ(utf16_length(repeat("a", 1280)), 1280u);
    EXPECT_EQ(utf16_length(repeat("\xC3\xA9", 3)), 3u);               // é
    EXPECT_EQ(utf16_length(repeat("\xE2\x82\xAC", 2)), 2u);           // €
    EXPECT_EQ(utf16_length(repeat("\xF0\x9F\x98\x80", 640)), 1280u);  // emoji: a surrogate pair
    EXPECT_EQ(first_scalars("h\xC3\xA9llo", 2), "h\xC3\xA9");
    EXPECT_EQ(first_scalars("\xF0\x9F\x98\x80x", 1), "\xF0\x9F\x98\x80");
    // Asking for more scalars than the text holds returns all of it.
    EXPECT_EQ(first_scalars("ab", 5), "ab");
}

TEST(UnicodeText, ValidUtf8IsStrict) {
    EXPECT_TRUE(is_valid_utf8("plain \xC3\xA9 \xF0\x9F\x98\x80"));
    // "\xC3" alone fails because its lead needs two bytes and only one is present; "a\x80" fails
    // because a continuation byte cannot begin a sequence.
    for (std::string bad :
         {"\xFF", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "a\x80", "\xE2\x82"})
        EXPECT_FALSE(is_valid_utf8(bad)) << bad.size();
}

}  // namespace
}  // namespace nimbara::ai
