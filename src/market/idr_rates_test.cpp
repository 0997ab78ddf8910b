/*
 * Checks the rupiah helpers: which symbols count as rupiah pairs and which currency each prices,
 * how a rates answer becomes a map of rupiah per unit of each fiat currency, when a downloaded
 * quote is rescaled to that rate, and how long the rate cache stays fresh.
 */
#include "market/idr_rates.hpp"

#include <gtest/gtest.h>

namespace nimbara::market {
namespace {

TEST(FxCurrencyOfSymbol, RupiahPairsOnly) {
    // Only "IDR=X" (the dollar) or exactly three uppercase ASCII letters before "IDR=X" make a
    // pair; lowercase or mixed letters, a fourth letter, a digit, a lowercase suffix, a trailing
    // space, a missing "=X" and non-ASCII bytes all give nothing.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"IDR=X", "USD"},        {"EURIDR=X", "EUR"},
        {"JPYIDR=X", "JPY"},     {"SGDIDR=X", "SGD"},
        {"eurIDR=X", {}},        {"EurIDR=X", {}},
        {"EURXIDR=X", {}},       {"SGD=X", {}},
        {"BBCA.JK", {}},         {"EURIDR=x", {}},
        {"IDR=X ", {}},          {"E1RIDR=X", {}},
        {"EURIDR", {}},          {"", {}},
        {"\xC3\x89URIDR=X", {}},
    };
    for (const auto& [symbol, code] : cases)
        EXPECT_EQ(fx_currency_of_symbol(symbol), code) << symbol;
}

TEST(ParseIdrRates, FiatEntriesWithPositiveValues) {
    // Values share one unit, so rupiah per currency is the idr value over that currency's value:
    // 1146750000 / 69500 = 16500 for USD. Only objects whose type is exactly "fiat" and whose
    // value is a positive number count, keys come out uppercased, and idr itself is left out.
    auto rates = parse_idr_rates(R"({"rates":{
        "btc":{"value":1.0,"type":"crypto"},
        "usd":{"value":69500,"type":"fiat"},
        "eur":{"value":64500.0,"type":"fiat"},
        "jpy":{"value":0,"type":"fiat"},
        "chf":{"value":-1,"type":"fiat"},
        "gbp":{"type":"fiat"},
        "aud":{"value":"1","type":"fiat"},
        "cad":{"value":5,"type":"Fiat"},
        "xau":{"value":29.8,"type":"commodity"},
        "sgd":"fiat",
        "idr":{"value":1146750000.0,"type":"fiat"}}})");
    ASSERT_TRUE(rates);
    EXPECT_EQ(rates->size(), 2u);
    EXPECT_DOUBLE_EQ(rates->at("USD"), 16500);
    EXPECT_DOUBLE_EQ(rates->at("EUR"), 1146750000.0 / 64500.0);
    EXPECT_FALSE(rates->contains("IDR"));
}

TEST(ParseIdrRates, NoMapWithoutAUsableRupiahEntry) {
    // Without an idr entry that is a fiat object holding a positive number there is nothing to
    // divide by, so no map is made, even when other entries are usable.
    for (const char* body : {
             "",
             "[]",
             R"({"rates":[]})",
             R"({"rates":{"usd":{"value":1,"type":"fiat"}}})",
             R"({"rates":{"idr":{"value":0,"type":"fiat"},"usd":{"value":1,"type":"fiat"}}})",
             R"({"rates":{"idr":{"value":-3,"type":"fiat"}}})",
             R"({"rates":{"idr":{"value":100,"type":"crypto"}}})",
             R"({"rates":{"idr":{"value":null,"type":"fiat"}}})",
             R"({"rates":{"idr":100}})",
         })
        EXPECT_FALSE(parse_idr_rates(body)) << body;
}

// A quote whose previous close is 100 below the price, with change 100 and a spark ending at the
// price, so a rescale shows in every field.
Quote idr_quote(const char* symbol, double price) {
    return Quote{
        symbol, "USD/IDR",           price,     price - 100, 100, 100 / (price - 100) * 100,
        "IDR",  {price - 50, price}, 1718013000};
}

TEST(IdrCorrection, WithinFivePercentTheServiceRateWins) {
    std::vector<Quote> quotes{idr_quote("IDR=X", 16300)};
    apply_idr_correction(quotes, {{"USD", 16500}}, 1800000000);
    const Quote& q = quotes[0];
    // 16500 / 16300 ≈ 1.0123 is under 5 %, so price, previous close and spark are all multiplied
    // by r and the change is recomputed from them, while the time becomes the given now.
    double r = 16500.0 / 16300.0;
    EXPECT_DOUBLE_EQ(q.price, 16500);
    EXPECT_DOUBLE_EQ(q.prev_close, 16200 * r);
    EXPECT_DOUBLE_EQ(q.spark[0], 16250 * r);
    EXPECT_DOUBLE_EQ(q.spark[1], 16300 * r);
    EXPECT_DOUBLE_EQ(q.change, 16500 - 16200 * r);
    EXPECT_NEAR(q.change_pct, 100.0 / 16200 * 100, 1e-9);  // unchanged by a common scale
    EXPECT_EQ(q.ts, 1800000000);
}

TEST(IdrCorrection, OnlyMatchingPairsWithinTheBound) {
    struct Case {
        const char* name;
        Quote quote;
        RateMap rates;
        double price_after;
    };
    // The bound is measured against the downloaded price and includes its ends: 16000 to 16800 is
    // 5 % and corrected, 16800.01 is not, and 20000 to 19000 is 5 % below. A zero or negative
    // price is never corrected.
    const Case cases[] = {
        {"10.4 % apart", idr_quote("IDR=X", 16300), {{"USD", 18000}}, 16300},
        {"exactly 5 % above", idr_quote("IDR=X", 16000), {{"USD", 16800}}, 16800},
        {"exactly 5 % below", idr_quote("IDR=X", 20000), {{"USD", 19000}}, 19000},
        {"just past 5 %", idr_quote("IDR=X", 16000), {{"USD", 16800.01}}, 16000},
        {"euro pair uses EUR",
         idr_quote("EURIDR=X", 17700),
         {{"USD", 16500}, {"EUR", 17779}},
         17779},
        {"no entry for the code", idr_quote("JPYIDR=X", 105), {{"USD", 16500}}, 105},
        {"not a rupiah pair", idr_quote("SGD=X", 1.35), {{"SGD", 1.35 * 1.01}}, 1.35},
        {"rupiah stock", idr_quote("BBCA.JK", 9800), {{"USD", 9800}}, 9800},
        {"price zero", idr_quote("IDR=X", 0), {{"USD", 0.0001}}, 0},
        {"price negative", idr_quote("IDR=X", -16500), {{"USD", -16500}}, -16500},
    };
    for (const auto& c : cases) {
        std::vector<Quote> quotes{c.quote};
        apply_idr_correction(quotes, c.rates, 1800000000);
        EXPECT_DOUBLE_EQ(quotes[0].price, c.price_after) << c.name;
        // A quote counts as corrected when its price moved; only then is its time the given now,
        // and otherwise its spark must be untouched.
        bool corrected = c.price_after != c.quote.price;
        EXPECT_EQ(quotes[0].ts, corrected ? 1800000000 : c.quote.ts) << c.name;
        if (!corrected) {
            EXPECT_EQ(quotes[0].spark, c.quote.spark) << c.name;
        }
    }
}

TEST(RateCache, FreshForNinetySeconds) {
    RateCache cache;
    RateCache::TimePoint t0{std::chrono::hours(1)};
    EXPECT_FALSE(cache.fresh(t0));
    cache.store({{"USD", 16500}}, t0);
    EXPECT_EQ(cache.fresh(t0 + std::chrono::seconds(30)), (RateMap{{"USD", 16500}}));
    // Fresh means strictly under 90 s since the store: 89.999 s still answers, 90 s does not.
    EXPECT_TRUE(cache.fresh(t0 + std::chrono::milliseconds(89'999)));
    EXPECT_FALSE(cache.fresh(t0 + std::chrono::seconds(90)));
    // A later store replaces the map and restarts the window from its own time.
    cache.store({{"USD", 16600}}, t0 + std::chrono::seconds(100));
    EXPECT_EQ(cache.fresh(t0 + std::chrono::seconds(150)), (RateMap{{"USD", 16600}}));
}

}  // namespace
}  // namespace nimbara::market
