/*
 * Pins down the search address format, how one element becomes a hit or is dropped, which whole
 * answers give no hits, how unreadable characters are treated, and the key order of a hit's JSON.
 */
#include "market/search.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace nimbara::market {
namespace {

using json = nlohmann::json;

TEST(SearchUrl, QueryPairsInOrderWebFormEncoded) {
    // A space becomes '+', and '^' and '&' become percent escapes. An empty query still leaves the
    // q= pair in place.
    const std::pair<const char*, const char*> cases[] = {
        {"bank central",
         "https://q.test/v1/finance/search?q=bank+central&quotesCount=10&newsCount=0"},
        {"^JKSE", "https://q.test/v1/finance/search?q=%5EJKSE&quotesCount=10&newsCount=0"},
        {"", "https://q.test/v1/finance/search?q=&quotesCount=10&newsCount=0"},
        {" a&b ", "https://q.test/v1/finance/search?q=+a%26b+&quotesCount=10&newsCount=0"},
    };
    for (const auto& [query, url] : cases)
        EXPECT_EQ(search_url("https://q.test", query), url) << query;
}

TEST(ParseSearchHit, PresentKeyDecidesTheName) {
    struct Case {
        const char* name;
        const char* element;
        std::optional<SearchHit> hit;
    };
    // A shortname key that is present decides the name even when it is null or a number, and then
    // the symbol stands in. longname is read only when shortname is absent, and an empty name is
    // kept as it is. A symbol that is not a string drops the element.
    const Case cases[] = {
        {"all fields",
         R"({"symbol":"BBCA.JK","shortname":"Bank Central Asia","longname":"PT BCA","exchDisp":"Jakarta","quoteType":"EQUITY"})",
         SearchHit{"BBCA.JK", "Bank Central Asia", "Jakarta", "EQUITY"}},
        {"longname when shortname is absent", R"({"symbol":"^JKSE","longname":"IDX COMPOSITE"})",
         SearchHit{"^JKSE", "IDX COMPOSITE", "", ""}},
        {"null shortname beats a longname",
         R"({"symbol":"CBC","shortname":null,"longname":"Central Bancompany"})",
         SearchHit{"CBC", "CBC", "", ""}},
        {"numeric shortname", R"({"symbol":"X","shortname":5})", SearchHit{"X", "X", "", ""}},
        {"null longname alone", R"({"symbol":"X","longname":null})", SearchHit{"X", "X", "", ""}},
        {"empty name kept", R"({"symbol":"X","shortname":""})", SearchHit{"X", "", "", ""}},
        {"no names", R"({"symbol":"GC=F","exchDisp":7,"quoteType":null})",
         SearchHit{"GC=F", "GC=F", "", ""}},
        {"numeric symbol", R"({"symbol":12345,"shortname":"n"})", std::nullopt},
        {"null symbol", R"({"symbol":null})", std::nullopt},
        {"no symbol", R"({"shortname":"n"})", std::nullopt},
        {"not an object", R"("BBCA.JK")", std::nullopt},
        {"array", R"(["BBCA.JK"])", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_search_hit(json::parse(c.element)), c.hit) << c.name;
}

TEST(ParseSearchAnswer, KeepsQualifyingHitsInOrder) {
    std::ifstream file(NIMBARA_FIXTURES "/yahoo/search_bank_central.json");
    std::stringstream body;
    body << file.rdbuf();
    auto hits = parse_search_answer(body.str());
    std::vector<std::string> symbols;
    for (const auto& h : hits) symbols.push_back(h.symbol);
    EXPECT_EQ(symbols, (std::vector<std::string>{"BBCA.JK", "PBCRY", "CBC", "^JKSE"}));
    EXPECT_EQ(hits[0], (SearchHit{"BBCA.JK", "Bank Central Asia Tbk.", "Jakarta", "EQUITY"}));
    // The third hit's expected name is its own symbol.
    EXPECT_EQ(hits[2].name, "CBC");
    EXPECT_EQ(hits[3].name, "IDX COMPOSITE");
}

TEST(ParseSearchAnswer, UnusableAnswersGiveNoHits) {
    // Empty and non-JSON bodies, truncated JSON, a root without a "quotes" array, and a symbol
    // holding an invalid UTF-8 byte all end in an empty list rather than a failure.
    for (const char* body :
         {"", "<html><body>Not Found</body></html>", "{}", "[]", "null", R"({"quotes":[]})",
          R"({"quotes":null})", R"({"quotes":{"symbol":"X"}})", R"({"quotes":[{"symbol":"X"})",
          "{\"quotes\":[{\"symbol\":\"\xff\"}]}"})
        EXPECT_TRUE(parse_search_answer(body).empty()) << body;
    // Elements that are not objects are skipped one by one, and the one valid hit survives.
    EXPECT_EQ(parse_search_answer(R"({"quotes":[1,{"symbol":"A"},null]})").size(), 1u);
}

// A character that cannot be read costs the hit whose symbol holds it, and only a character of
// a name; the rest of the answer stands.
TEST(ParseSearchAnswer, ABadCharacterCostsOnlyItsHit) {
    // Four elements. A lone surrogate escape in A's symbol and a raw invalid byte in C's symbol
    // drop those hits. The same kinds of characters in B's name and D's exchange are replaced, and
    // those hits are kept.
    auto hits = parse_search_answer(
        "{\"quotes\":[{\"symbol\":\"A\\ud800\"},{\"symbol\":\"B\",\"shortname\":\"x\\udc00y\"},"
        "{\"symbol\":\"C\xff\"},{\"symbol\":\"D\",\"exchDisp\":\"\xffJK\"}]}");
    ASSERT_EQ(hits.size(), 2u);
    // EF BF BD is the UTF-8 form of U+FFFD, the replacement character.
    EXPECT_EQ(hits[0], (SearchHit{"B", "x\xEF\xBF\xBDy", "", ""}));
    EXPECT_EQ(hits[1], (SearchHit{"D", "D", "\xEF\xBF\xBDJK", ""}));
}

TEST(SearchHitJson, KeysInOrder) {
    EXPECT_EQ(to_json(SearchHit{"S", "N", "E", "K"}).dump(),
              R"({"symbol":"S","name":"N","exchange":"E","kind":"K"})");
}

}  // namespace
}  // namespace nimbara::market
