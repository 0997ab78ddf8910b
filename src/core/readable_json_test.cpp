/*
 * Checks readable_json on a table of bodies, comparing its exact output and whether nlohmann's
 * parser then accepts it. It also checks that one level beyond kMaxJsonDepth is refused, while
 * brackets inside strings and already-closed siblings do not count.
 */
#include "core/readable_json.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace nimbara {
namespace {

bool reads_as_json(std::string_view body) {
    std::optional<std::string> text = readable_json(body);
    // Parsing with exceptions off returns a discarded value instead of throwing; a body that
    // readable_json refuses also counts as unreadable.
    return text && !nlohmann::json::parse(*text, nullptr, false).is_discarded();
}

// The six-character escape that each replaced surrogate becomes, spliced between raw string
// literals.
#define R "\\uFFFD"

TEST(ReadableJson, OnlyLoneSurrogatesBrokenBytesAndHugeNumbersAreReplaced) {
    struct Case {
        const char* name;
        std::string body;
        std::string text;
        // Whether the body, after readable_json, parses; it is false where the output is still
        // malformed JSON.
        bool parses = true;
    };
    // 400 nines overflow a double. The null that replaces them must keep the length, so 400 − 4 =
    // 396 spaces follow it.
    std::string many_digits = "[", nulled = "[null";
    many_digits.append(400, '9').append("]");
    nulled.append(396, ' ').append("]");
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
        {"too large", R"({"a":1e400,"b":-1E+309})", R"({"a":null ,"b":null   })"},
        {"too many digits", many_digits, nulled},
        {"largest and tiny kept", R"([1.7976931348623157e308,1e-400,0e999,-0.0001e2])",
         R"([1.7976931348623157e308,1e-400,0e999,-0.0001e2])"},
        {"number in a string", R"(["1e400"])", R"(["1e400"])"},
    };
    for (const Case& c : cases) {
        std::optional<std::string> text = readable_json(c.body);
        ASSERT_TRUE(text) << c.name;
        EXPECT_EQ(*text, c.text) << c.name;
        EXPECT_EQ(reads_as_json(c.body), c.parses) << c.name;
    }
}

TEST(ReadableJson, DeepNestingIsRefused) {
    auto nested = [](int depth, const std::string& inner = "") {
        return std::string(static_cast<std::size_t>(depth), '[') + inner +
               std::string(static_cast<std::size_t>(depth), ']');
    };
    EXPECT_TRUE(reads_as_json(nested(kMaxJsonDepth)));
    EXPECT_FALSE(readable_json(nested(kMaxJsonDepth + 1)));
    // Brackets inside strings are text, and closed levels are given back.
    EXPECT_TRUE(reads_as_json(nested(kMaxJsonDepth - 1, "\"[[[[{{{{\"")));
    std::string siblings = "[";
    // A thousand sibling arrays, each 63 deep inside one outer array, reach 64 but never more,
    // which shows depth is given back on closing.
    for (int i = 0; i < 1000; ++i) siblings += nested(kMaxJsonDepth - 1) + ",";
    siblings += "0]";
    EXPECT_TRUE(reads_as_json(siblings));
}

}  // namespace
}  // namespace nimbara
