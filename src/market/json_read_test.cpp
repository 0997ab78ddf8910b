/*
 * Checks the text pass run before JSON parsing: lone surrogate escapes inside strings become the
 * replacement escape, proper pairs and other escapes are kept, broken UTF-8 bytes are replaced,
 * and nesting deeper than kMaxJsonDepth is refused before the parser sees it.
 */
#include "market/json_read.hpp"

#include <gtest/gtest.h>

namespace nimbara::market {
namespace {

// The six characters of the replacement escape as they appear in the text, spliced into the
// expected strings.
#define R "\\uFFFD"

TEST(ReadableJson, OnlyLoneSurrogatesAndBrokenBytesAreReplaced) {
    struct Case {
        const char* name;
        std::string body;
        std::string text;
        bool parses = true;
    };
    // An escaped backslash hides the "u" after it, text outside strings is never changed, and the
    // parses column marks the results the parser still refuses.
    const Case cases[] = {
        {"lone high", R"(["a\ud800b"])", R"(["a)" R R"(b"])"},
        {"lone low", R"(["\uDC00"])", R"([")" R R"("])"},
        {"high at the end", R"(["\ud800"])", R"([")" R R"("])"},
        {"pair kept", R"(["\ud83d\ude00"])", R"(["\ud83d\ude00"])"},
        {"high before a pair", R"(["\ud800\ud83d\ude00"])", R"([")" R R"(\ud83d\ude00"])"},
        {"two highs", R"(["\ud800\ud800"])", R"([")" R R R"("])"},
        {"low then high", R"(["\udc00\ud800"])", R"([")" R R R"("])"},
        {"escaped backslash", R"(["\\ud800"])", R"(["\\ud800"])"},
        {"escaped quote", R"(["\"\ud800"])", R"(["\")" R R"("])"},
        {"outside strings", R"({"k":1} \ud800)", R"({"k":1} \ud800)", false},
        {"short escape left to the parser", R"(["\ud8"])", R"(["\ud8"])", false},
        {"ordinary escapes", R"(["\u00e9\n\u0041"])", R"(["\u00e9\n\u0041"])"},
        {"broken byte", "[\"caf\xE9\"]", "[\"caf\xEF\xBF\xBD\"]"},
    };
    for (const Case& c : cases) {
        std::optional<std::string> text = readable_json(c.body);
        ASSERT_TRUE(text) << c.name;
        EXPECT_EQ(*text, c.text) << c.name;
        EXPECT_EQ(parse_body(c.body).has_value(), c.parses) << c.name;
    }
}

TEST(ReadableJson, DeepNestingIsRefused) {
    auto nested = [](int depth, const std::string& inner = "") {
        return std::string(static_cast<std::size_t>(depth), '[') + inner +
               std::string(static_cast<std::size_t>(depth), ']');
    };
    EXPECT_TRUE(parse_body(nested(kMaxJsonDepth)));
    EXPECT_FALSE(readable_json(nested(kMaxJsonDepth + 1)));
    // Brackets inside strings are text, and closed levels are given back.
    EXPECT_TRUE(parse_body(nested(kMaxJsonDepth - 1, "\"[[[[{{{{\"")));
    std::string siblings = "[";
    // Each sibling closes what it opens, so depth falls back to one between them and a thousand of
    // them stay within the limit.
    for (int i = 0; i < 1000; ++i) siblings += nested(kMaxJsonDepth - 1) + ",";
    siblings += "0]";
    EXPECT_TRUE(parse_body(siblings));
}

}  // namespace
}  // namespace nimbara::market
