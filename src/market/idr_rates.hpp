#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "market/chart.hpp"

namespace nimbara::market {

inline constexpr const char* kRatesServiceBase = "https://api.coingecko.com";

// Upper-case currency code → rupiah per one unit of it.
using RateMap = std::map<std::string, double>;

// The currency a rupiah pair symbol prices: "IDR=X" → "USD"; "EURIDR=X" → "EUR" (exactly eight
// characters, three capital ASCII letters first); nothing for every other symbol.
std::optional<std::string> fx_currency_of_symbol(std::string_view symbol);

std::string rates_url(std::string_view base);

// The rate map from an exchange-rate answer: rupiah per unit for every fiat currency with a
// positive value, or nothing when the rupiah entry itself is missing, not fiat or not positive.
std::optional<RateMap> parse_idr_rates(std::string_view body);

// Replaces a downloaded rupiah rate by the map's rate when the two are within 5 %: price,
// previous close and spark scaled alike, change recomputed, ts set to `now_unix`.
void apply_idr_correction(std::vector<Quote>& quotes, const RateMap& rates, std::int64_t now_unix);

// The last rate map and when it was stored. The lock is held only to copy or replace it, never
// while waiting on the network.
class RateCache {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;
    static constexpr std::chrono::seconds kFreshFor{90};

    std::optional<RateMap> fresh(TimePoint now) const;
    void store(RateMap rates, TimePoint now);

  private:
    mutable std::mutex mutex_;
    std::optional<RateMap> rates_;
    TimePoint stored_{};
};

}  // namespace nimbara::market
