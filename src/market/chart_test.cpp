/*
 * Tests the chart module through its outputs: chart_url's encoding of a symbol as one path
 * segment, parse_chart_quote on a stored real answer and on small built ones, the thinning of long
 * series, the fallbacks for previous close, name, currency and time, the answers that give no
 * quote, and to_json's key order with null for non-finite numbers. fixture reads stored answers,
 * and chart wraps given meta members and a close series in a minimal answer.
 */
#include "market/chart.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace nimbara::market {
namespace {

std::string fixture(const char* name) {
    // A file that cannot be opened reads as an empty body, which the parser refuses.
    std::ifstream file(std::string(NIMBARA_FIXTURES "/yahoo/") + name);
    std::stringstream body;
    body << file.rdbuf();
    return body.str();
}

// A chart answer with the given meta members and close series.
std::string chart(const std::string& meta, const std::string& close = "[]") {
    // Every built case shares this shape and differs only in meta and close, so a failure points
    // at those parts.
    return R"({"chart":{"result":[{"meta":{)" + meta + R"(},"indicators":{"quote":[{"close":)" +
           close + R"(}]}}],"error":null}})";
}

TEST(ChartUrl, SymbolIsOnePathSegment) {
    // Reserved characters and '%' are percent-encoded, so "%41" stays literal as %2541; '^', '='
    // and '.' pass through, and only exactly "." or ".." drops the segment.
    const std::pair<const char*, const char*> cases[] = {
        {"BBCA.JK", "https://q.test/v8/finance/chart/BBCA.JK?range=1d&interval=15m"},
        {"^JKSE", "https://q.test/v8/finance/chart/^JKSE?range=1d&interval=15m"},
        {"EURIDR=X", "https://q.test/v8/finance/chart/EURIDR=X?range=1d&interval=15m"},
        {"a/b?c#d e", "https://q.test/v8/finance/chart/a%2Fb%3Fc%23d%20e?range=1d&interval=15m"},
        {"%41", "https://q.test/v8/finance/chart/%2541?range=1d&interval=15m"},
        {".", "https://q.test/v8/finance/chart?range=1d&interval=15m"},
        {"..", "https://q.test/v8/finance/chart?range=1d&interval=15m"},
        {"...", "https://q.test/v8/finance/chart/...?range=1d&interval=15m"},
    };
    for (const auto& [symbol, url] : cases)
        EXPECT_EQ(chart_url("https://q.test", symbol), url) << symbol;
}

TEST(ParseChartQuote, RealAnswer) {
    auto q = parse_chart_quote("btc-usd", fixture("chart_btc_usd.json"));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->symbol, "btc-usd");  // as asked for
    EXPECT_EQ(q->name, "Bitcoin USD");
    EXPECT_DOUBLE_EQ(q->price, 69500.5);
    EXPECT_DOUBLE_EQ(q->prev_close, 69600.25);
    EXPECT_DOUBLE_EQ(q->change, 69500.5 - 69600.25);
    EXPECT_DOUBLE_EQ(q->change_pct, (69500.5 - 69600.25) / 69600.25 * 100);
    EXPECT_EQ(q->currency, "USD");
    EXPECT_EQ(q->spark, (std::vector<double>{69610.0, 69580.5, 69500.5}));
    EXPECT_EQ(q->ts, 1718013540);
}

TEST(ParseChartQuote, SparkAndPreviousClose) {
    struct Case {
        const char* name;
        std::string body;
        std::vector<double> spark;
        double prev_close;
    };
    // Each case isolates one step: which values count as spark points, and which source supplies
    // prev_close once earlier ones are null, absent or strings. The "0" case reaches the close
    // through an object key and then takes prev_close from its single point, 7.
    const Case cases[] = {
        {"gaps left out",
         chart(R"("regularMarketPrice":102,"chartPreviousClose":100)", "[null,101,null,102]"),
         {101, 102},
         100},
        {"non-numbers left out",
         chart(R"("regularMarketPrice":102,"chartPreviousClose":100)",
               R"([1,"2",true,{},[3],4.5])"),
         {1, 4.5},
         100},
        {"previousClose second",
         chart(R"("regularMarketPrice":102,"chartPreviousClose":null,"previousClose":99)", "[101]"),
         {101},
         99},
        {"first spark value third",
         chart(R"("regularMarketPrice":102,"previousClose":"99")", "[null,101,102]"),
         {101, 102},
         101},
        {"price last", chart(R"("regularMarketPrice":102)", "[]"), {}, 102},
        {"close not an array", chart(R"("regularMarketPrice":102)", "null"), {}, 102},
        {"no indicators", R"({"chart":{"result":[{"meta":{"regularMarketPrice":5}}]}})", {}, 5},
        {"quote keyed \"0\" is walked as a pointer",
         R"({"chart":{"result":[{"meta":{"regularMarketPrice":5},"indicators":{"quote":{"0":{"close":[7]}}}}]}})",
         {7},
         7},
        {"integer prices",
         chart(R"("regularMarketPrice":2330,"chartPreviousClose":2325)", "[2326,2330]"),
         {2326, 2330},
         2325},
    };
    for (const auto& c : cases) {
        auto q = parse_chart_quote("S", c.body);
        ASSERT_TRUE(q) << c.name;
        EXPECT_EQ(q->spark, c.spark) << c.name;
        EXPECT_DOUBLE_EQ(q->prev_close, c.prev_close) << c.name;
        EXPECT_DOUBLE_EQ(q->change, q->price - c.prev_close) << c.name;
    }
    // No previous close and no closes: prev_close falls back to the price, so change and
    // change_pct are both 0.
    auto flat = parse_chart_quote("S", chart(R"("regularMarketPrice":102)"));
    EXPECT_EQ(flat->change, 0);
    EXPECT_EQ(flat->change_pct, 0);
    // A zero previous close still gives a change of 3 − 0, but a percentage of 0 rather than a
    // division by zero.
    auto zero_prev =
        parse_chart_quote("S", chart(R"("regularMarketPrice":3,"chartPreviousClose":0)"));
    EXPECT_EQ(zero_prev->change, 3);
    EXPECT_EQ(zero_prev->change_pct, 0);
}

// However long the series, the page gets a short one of the same shape: evenly picked, the first
// and the last close kept, gaps not counted.
TEST(ParseChartQuote, LongSeriesAreEvenlyThinned) {
    // Builds [0,1,…,n−1], where each value equals its rank; with gaps a null precedes every
    // number, doubling the array without changing the ranks.
    auto series = [](std::size_t n, bool gaps) {
        std::string text = "[";
        for (std::size_t i = 0; i < n; ++i) {
            if (gaps) text += "null,";
            text += std::to_string(i) + (i + 1 < n ? "," : "]");
        }
        return text;
    };
    // 200 is exactly the limit and keeps everything; 201 is the first length that is thinned;
    // 300,000 checks that a very long answer still gives 200 points.
    for (std::size_t n :
         {std::size_t{200}, std::size_t{201}, std::size_t{1000}, std::size_t{300'000}}) {
        for (bool gaps : {false, true}) {
            auto q = parse_chart_quote("S", chart(R"("regularMarketPrice":1)", series(n, gaps)));
            ASSERT_TRUE(q) << n;
            ASSERT_EQ(q->spark.size(), std::min(n, kMaxSparkPoints)) << n;
            EXPECT_EQ(q->spark.front(), 0) << n;
            EXPECT_EQ(q->spark.back(), static_cast<double>(n - 1)) << n;
            // With n = 1000 the step is 999/199 ≈ 5.02; each point must lie within 0.5 of i ×
            // step, the slack that rounding the picked rank allows.
            double step = static_cast<double>(n - 1) / static_cast<double>(q->spark.size() - 1);
            for (std::size_t i = 0; i < q->spark.size(); ++i)
                EXPECT_NEAR(q->spark[i], static_cast<double>(i) * step, 0.5) << n << " at " << i;
        }
    }
}

TEST(ParseChartQuote, NameCurrencyAndTime) {
    struct Case {
        const char* meta;
        const char* name;
        const char* currency;
        std::int64_t ts;
    };
    // When shortName is present but not a string, the asked symbol is used rather than longName.
    // ts is kept only for integers within int64, so a fraction, a whole-valued decimal, a string
    // or one past the int64 maximum gives 0.
    const Case cases[] = {
        {R"("shortName":"Gold","longName":"Gold Futures","currency":"USD","regularMarketTime":1718013539)",
         "Gold", "USD", 1718013539},
        {R"("longName":"Gold Futures")", "Gold Futures", "", 0},
        {R"("shortName":null,"longName":"Gold Futures")", "S", "", 0},
        {R"("shortName":1,"currency":7)", "S", "", 0},
        {R"("regularMarketTime":1718013539.5)", "S", "", 0},
        {R"("regularMarketTime":1718013539.0)", "S", "", 0},
        {R"("regularMarketTime":"1718013539")", "S", "", 0},
        {R"("regularMarketTime":-5)", "S", "", -5},
        {R"("regularMarketTime":9223372036854775807)", "S", "", 9223372036854775807},
        {R"("regularMarketTime":9223372036854775808)", "S", "", 0},
        // Past the double range: that value is lost, not the answer.
        {R"("regularMarketTime":1e400)", "S", "", 0},
    };
    for (const auto& c : cases) {
        auto q = parse_chart_quote("S", chart(std::string(R"("regularMarketPrice":1,)") + c.meta));
        ASSERT_TRUE(q) << c.meta;
        EXPECT_EQ(q->name, c.name) << c.meta;
        EXPECT_EQ(q->currency, c.currency) << c.meta;
        EXPECT_EQ(q->ts, c.ts) << c.meta;
    }
}

TEST(ParseChartQuote, AnyBreakInThePathToThePriceGivesNothing) {
    // Each body breaks one link on the way to meta.regularMarketPrice: not JSON, chart not an
    // object, result empty or not an array, result[0] not an object, meta not an object, or the
    // price null, a string or absent.
    const std::string cases[] = {
        "",
        "<html>Not Found</html>",
        fixture("chart_not_found.json"),
        "[]",
        R"({"chart":null})",
        R"({"chart":{"result":[]}})",
        R"({"chart":{"result":{"meta":{"regularMarketPrice":1}}}})",
        R"({"chart":{"result":[null,{"meta":{"regularMarketPrice":1}}]}})",
        R"({"chart":{"result":[{"meta":[]}]}})",
        R"({"chart":{"result":[{}]}})",
        chart(R"("regularMarketPrice":null)"),
        chart(R"("regularMarketPrice":"16300")"),
        chart(R"("price":1)"),
        // A number past the double range is no number.
        chart(R"("regularMarketPrice":1e400)"),
    };
    for (const auto& body : cases) EXPECT_FALSE(parse_chart_quote("S", body)) << body;
}

TEST(QuoteJson, KeysInOrderAndNonFiniteAsNull) {
    // Aggregate order follows Quote's fields: symbol, name, price, prev_close, change, change_pct,
    // currency, spark, ts.
    Quote q{"IDR=X", "USD/IDR", 16500, 16400, 100, 0.5, "IDR", {1.5, 2}, 1718013540};
    // Whole doubles are written with ".0", which tells them apart from the integer ts.
    EXPECT_EQ(
        to_json(q).dump(),
        R"({"symbol":"IDR=X","name":"USD/IDR","price":16500.0,"prevClose":16400.0,"change":100.0,)"
        R"("changePct":0.5,"currency":"IDR","spark":[1.5,2.0],"ts":1718013540})");
    q.price = std::numeric_limits<double>::infinity();
    q.change = std::nan("");
    auto text = to_json(q).dump();
    EXPECT_NE(text.find(R"("price":null)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("change":null)"), std::string::npos) << text;
}

}  // namespace
}  // namespace nimbara::market
