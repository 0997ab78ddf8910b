#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nimbara::market {

// The most points a day's series keeps: twice a 24-hour day of 15-minute closes. A longer one is
// evenly thinned as it is read, so an answer of any length costs the page a short line.
inline constexpr std::size_t kMaxSparkPoints = 200;

struct Quote {
    std::string symbol;  // as asked for, not as the service spells it
    std::string name;
    double price = 0;
    double prev_close = 0;
    double change = 0;
    double change_pct = 0;
    std::string currency;
    // The day's 15-minute closes, gaps left out, kMaxSparkPoints at most.
    std::vector<double> spark;
    std::int64_t ts = 0;  // Unix seconds of the last price; 0 when unknown
};

// The chart address: the symbol as one path segment ("." and ".." add none), then
// range=1d and interval=15m.
std::string chart_url(std::string_view base, std::string_view symbol);

// A chart answer as a quote for `symbol`, or nothing when the price cannot be reached.
std::optional<Quote> parse_chart_quote(const std::string& symbol, std::string_view body);

// (price − prevClose) / prevClose × 100, or 0 when prevClose is 0.
double change_percent(double price, double prev_close);

// {"symbol", "name", "price", "prevClose", "change", "changePct", "currency", "spark", "ts"} in
// that order; a non-finite number is written as null.
nlohmann::ordered_json to_json(const Quote& quote);

}  // namespace nimbara::market
