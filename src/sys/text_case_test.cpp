#include "sys/text_case.hpp"

#include <gtest/gtest.h>

namespace nimbara {
namespace {

TEST(LowerCase, FullUnicodeMapping) {
    struct Case {
        const char* in;
        const char* out;
    };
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
    EXPECT_EQ(lower_case("A\xff"
                         "B"),
              "a\uFFFD"
              "b");
    EXPECT_EQ(lower_case("\xe2\x82"), "\uFFFD");                    // cut short
    EXPECT_EQ(lower_case("\xed\xa0\x80X"), "\uFFFD\uFFFD\uFFFDx");  // an encoded surrogate
}

TEST(UpperCaseFirst, FullMappingOfTheFirstCharacterOnly) {
    struct Case {
        const char* in;
        const char* out;
    };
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

}  // namespace
}  // namespace nimbara
