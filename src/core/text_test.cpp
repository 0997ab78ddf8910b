/*
 * Table-driven checks of the text functions: lossy decoding and how many replacements it makes,
 * byte-order marks, Latin-1, both trims, locale-independent case mapping, UTF-16 and scalar
 * counts, strict validation and round-trips. Most inputs are raw byte strings, and each failure
 * prints the case name or the input.
 */
#include "core/text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace nimbara {
namespace {

// The same three bytes as kReplacementUtf8, as a macro so it can be joined to neighbouring
// literals.
#define R "\xEF\xBF\xBD"

struct DecodeCase {
    const char* name;
    std::string in;
    std::string out;
};

TEST(DecodeUtf8Lossy, ReplacesEachMaximalSubpartOnce) {
    // Each ill-formed run counts once. The surrogate gives three because ED accepts only 80..9F
    // next, so ED alone is one run and A0 and 80 are stray continuations. In the mixed case, F1 80
    // 80 is one run cut short by E1, E1 80 one cut by C2, and C2 one cut by b.
    const DecodeCase cases[] = {
        {"valid text is untouched", "h\xC3\xA9llo \xE2\x82\xAC \xF0\x9D\x84\x9E",
         "h\xC3\xA9llo \xE2\x82\xAC \xF0\x9D\x84\x9E"},
        {"ISO-8859-1 letters", "caf\xE9 cr\xE8me", "caf" R " cr" R "me"},
        {"truncated at the end", "a\xE2\x82", "a" R},
        {"truncated before ASCII",
         "\xE2\x82"
         "A",
         R "A"},
        {"truncated four-byte",
         "\xF0\x9F\x98"
         "A",
         R "A"},
        {"surrogate", "\xED\xA0\x80", R R R},
        {"overlong", "\xC0\xAF", R R},
        {"past U+10FFFF", "\xF4\x90\x80\x80", R R R R},
        {"stray continuation", "\x80\xBF", R R},
        {"the standard's worked example",
         "a\xF1\x80\x80\xE1\x80\xC2"
         "b\x80"
         "c\x80\xBF"
         "d",
         "a" R R R "b" R "c" R R "d"},
        {"NUL survives", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_utf8_lossy(c.in), c.out) << c.name;
}

TEST(DecodeText, DropsOneLeadingByteOrderMark) {
    // The last case is a mark cut short: EF BB followed by x gives one U+FFFD, not two.
    const std::pair<std::string, std::string> cases[] = {
        {"\xEF\xBB\xBF{\"a\":1}", "{\"a\":1}"},
        {"\xEF\xBB\xBF", ""},
        {"\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
        {"x\xEF\xBB\xBF", "x\xEF\xBB\xBF"},
        {"\xEF\xBBx", "\xEF\xBF\xBDx"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(decode_text(in), out) << in;
}

TEST(Latin1ToUtf8, EveryByteIsTheCodePointOfItsValue) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain ASCII", "plain ASCII"},
        {"caf\xE9 cr\xE8me", "caf\xC3\xA9 cr\xC3\xA8me"},
        {"\x80\xA0\xFF", "\xC2\x80\xC2\xA0\xC3\xBF"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) EXPECT_EQ(latin1_to_utf8(c.in), c.out) << c.in;
}

TEST(TrimUnicodeSpace, StripsEveryWhiteSpaceCodePointAtBothEndsOnly) {
    struct Case {
        std::string in, out;
    };
    // Both scans stop at ill-formed bytes, so cut-off or stray bytes at either end are kept. In E3
    // 80 x, E3 80 does not complete before x, so nothing is trimmed at the front.
    for (const Case& c : {
             Case{"  ctrl+alt+g  ", "ctrl+alt+g"}, Case{"\t\n\r\v\fx\t", "x"},
             Case{"\u00A0\u3000ctrl+g\u2003\u202F", "ctrl+g"}, Case{"\u0085x\u2028\u2029", "x"},
             Case{"a b", "a b"}, Case{"   ", ""}, Case{"", ""},
             Case{"\u200Bx", "\u200Bx"},      // zero-width space is not white space
             Case{"x\xC2", "x\xC2"},          // a cut-off sequence stays
             Case{"\xA0x", "\xA0x"},          // a lone continuation byte stays
             Case{"\xE3\x80x", "\xE3\x80x"},  // so does a truncated ideographic space
         }) {
        EXPECT_EQ(trim_unicode_space(c.in), c.out) << '"' << c.in << '"';
    }
}

TEST(LowerCase, FullUnicodeMapping) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The non-ASCII cases need the C.UTF-8 locale, since without it only ASCII letters change. In
    // ΣΑΣ ΣΑΣ the space is neither ignorable nor cased, so each word's last sigma is final.
    const Case cases[] = {
        {"Browser.EXE", "browser.exe"},
        {"ÉDITEUR", "éditeur"},
        {"ПРИВЕТ", "привет"},
        {"İstanbul", "i\u0307stanbul"},  // the dot stays
        {"ΟΔΟΣ", "οδος"},                // final sigma
        {"ΣΑΣ ΣΑΣ", "σας σας"},
        {"ΣΑΣ.EXE", "σασ.exe"},  // a dot between letters does not end the word
        {"Σ", "σ"},
        {"STRAẞE", "straße"},
        {"ＦＵＬＬ", "ｆｕｌｌ"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(lower_case(c.in), c.out) << c.in;
}

TEST(LowerCase, InvalidBytesBecomeReplacementCharacters) {
    // A lone FF has lead length 0 and becomes one U+FFFD; the following B is still lowered.
    EXPECT_EQ(lower_case("A\xff"
                         "B"),
              "a\uFFFD"
              "b");
    EXPECT_EQ(lower_case("\xe2\x82"), "\uFFFD");                    // cut short
    // As in the lossy table: ED alone is one run, then A0 and 80 are one each.
    EXPECT_EQ(lower_case("\xed\xa0\x80X"), "\uFFFD\uFFFD\uFFFDx");  // an encoded surrogate
}

TEST(UpperCaseFirst, FullMappingOfTheFirstCharacterOnly) {
    struct Case {
        const char* in;
        const char* out;
    };
    // ß and the ligature come from kMultiUpper. A digit has no upper case, so the text is
    // unchanged. A leading FF is one replacement character, and the rest is copied.
    const Case cases[] = {
        {"browser", "Browser"},
        {"\u00dftream", "SStream"},        // one character becomes two
        {"\ufb01le", "FIle"},              // a ligature
        {"\u0149x", "\u02bcNx"},           // a letter whose capital is two characters
        {"\u00e9diteur", "\u00c9diteur"},  // two bytes
        {"\u043f\u0440\u0438", "\u041f\u0440\u0438"},
        {"aBC", "ABC"},
        {"1abc", "1abc"},
        {"", ""},
        {"\xff"
         "abc",
         "\uFFFD"
         "abc"},  // an invalid first byte is one character
    };
    for (const auto& c : cases) EXPECT_EQ(upper_case_first(c.in), c.out) << c.in;
}

std::string repeat(std::string_view piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
}

TEST(TrimUnicodeSpace, KeepsZeroWidthAndByteOrderMarks) {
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
    // U+FEFF and U+200B are not in the White_Space list, so they stay at either end; mixed kinds
    // of space are trimmed together.
    for (const auto& c : cases) EXPECT_EQ(trim_unicode_space(c.in), c.out) << c.in;
}

TEST(Utf8Text, CountsUtf16UnitsAndScalars) {
    // Each ASCII, two-byte and three-byte scalar is one unit; each four-byte scalar is two, so 640
    // of them give 1280.
    EXPECT_EQ(utf16_length(repeat("a", 1280)), 1280u);
    EXPECT_EQ(utf16_length(repeat("\xC3\xA9", 3)), 3u);               // é
    EXPECT_EQ(utf16_length(repeat("\xE2\x82\xAC", 2)), 2u);           // €
    EXPECT_EQ(utf16_length(repeat("\xF0\x9F\x98\x80", 640)), 1280u);  // emoji: a surrogate pair
    EXPECT_EQ(first_scalars("h\xC3\xA9llo", 2), "h\xC3\xA9");
    EXPECT_EQ(first_scalars("\xF0\x9F\x98\x80x", 1), "\xF0\x9F\x98\x80");
    EXPECT_EQ(first_scalars("ab", 5), "ab");
}

TEST(Utf8Text, ValidUtf8IsStrict) {
    EXPECT_TRUE(is_valid_utf8("plain \xC3\xA9 \xF0\x9F\x98\x80"));
    for (std::string bad :
         {"\xFF", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "a\x80", "\xE2\x82"})
        EXPECT_FALSE(is_valid_utf8(bad)) << bad.size();
}

TEST(Utf8Steps, CodePointsAndLengths) {
    EXPECT_EQ(decode_utf8("a\xC3\xA9\xF0\x9F\x98\x80"), U"a\u00E9\U0001F600");
    EXPECT_EQ(decode_utf8("\xE2\x82"
                          "A"),
              U"\uFFFDA");
    std::string out;
    // Decoding then re-encoding valid text must give the same bytes back.
    for (char32_t cp : decode_utf8("h\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E")) append_utf8(cp, out);
    EXPECT_EQ(out, "h\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E");
}

TEST(Trim, OnlyTheGivenBytesAtBothEnds) {
    EXPECT_EQ(trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(trim(" \t\r\n"), "");
    // \r is not in the given set, so it shields the spaces inside it.
    EXPECT_EQ(trim("\r x \r", " \t"), "\r x \r");
    // lower_ascii leaves both bytes of the non-ASCII letter alone.
    EXPECT_EQ(lower_ascii("Browser.EXE \xC3\x89"), "browser.exe \xC3\x89");
}

}  // namespace
}  // namespace nimbara
