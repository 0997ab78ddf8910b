/*
 * Corrects downloaded rupiah exchange quotes using rates from a second answer. parse_idr_rates
 * turns that answer into rupiah per unit of each fiat currency, fx_currency_of_symbol tells which
 * currency a quote's symbol prices, and apply_idr_correction swaps in the map's rate when the two
 * are close. RateCache keeps the last map under a mutex so it can be reused for kFreshFor.
 */
#include "market/idr_rates.hpp"

#include <cmath>

#include "market/json_read.hpp"

namespace nimbara::market {
namespace {

bool is_capital(char c) {
    return c >= 'A' && c <= 'Z';
}

std::string ascii_upper(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// A fiat entry's positive value.
std::optional<double> fiat_value(const json& entry) {
    auto type = string_at(entry, "type");
    if (!type || *type != "fiat") return std::nullopt;
    auto value = number_at(entry, "value");
    // !(v > 0) also refuses NaN, so no rate is ever divided by zero or NaN.
    if (!value || !(*value > 0)) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::string> fx_currency_of_symbol(std::string_view symbol) {
    if (symbol == "IDR=X") return "USD";
    if (symbol.size() == 8 && symbol.ends_with("IDR=X") && is_capital(symbol[0]) &&
        is_capital(symbol[1]) && is_capital(symbol[2]))
        return std::string(symbol.substr(0, 3));
    return std::nullopt;
}

std::string rates_url(std::string_view base) {
    return std::string(base) + "/api/v3/exchange_rates";
}

std::optional<RateMap> parse_idr_rates(std::string_view body) {
    auto root = parse_body(body);
    if (!root) return std::nullopt;
    const json* table = member(*root, "rates");
    if (!table || !table->is_object()) return std::nullopt;
    const json* idr_entry = member(*table, "idr");
    if (!idr_entry) return std::nullopt;
    auto idr = fiat_value(*idr_entry);
    if (!idr) return std::nullopt;

    RateMap rates;
    for (const auto& [key, entry] : table->items()) {
        if (key == "idr") continue;
        // Rupiah per unit is idr / value: an idr of 16000 and an eur of 0.9 store EUR ≈ 17777.8.
        // Keys are upper-cased, so keys that differ only in case share one slot.
        if (auto value = fiat_value(entry)) rates[ascii_upper(key)] = *idr / *value;
    }
    return rates;
}

void apply_idr_correction(std::vector<Quote>& quotes, const RateMap& rates, std::int64_t now_unix) {
    for (auto& q : quotes) {
        auto code = fx_currency_of_symbol(q.symbol);
        if (!code) continue;
        auto found = rates.find(*code);
        if (found == rates.end()) continue;
        double w = found->second;
        double x = q.price;
        // The quote is left alone when its price is not positive (NaN included) or the map's rate
        // is more than 5 % away: x 16400 and w 16500 differ by about 0.6 %, so every value is
        // scaled by w / x.
        if (!(x > 0) || !(std::abs(w - x) / x <= 0.05)) continue;
        double r = w / x;
        q.price = w;
        q.prev_close *= r;
        for (auto& v : q.spark) v *= r;
        q.change = q.price - q.prev_close;
        q.change_pct = change_percent(q.price, q.prev_close);
        q.ts = now_unix;
    }
}

std::optional<RateMap> RateCache::fresh(TimePoint now) const {
    std::lock_guard lock(mutex_);
    // A map at least kFreshFor old counts as absent; a valid map is copied out while the lock is
    // held.
    if (!rates_ || now - stored_ >= kFreshFor) return std::nullopt;
    return rates_;
}

void RateCache::store(RateMap rates, TimePoint now) {
    std::lock_guard lock(mutex_);
    rates_ = std::move(rates);
    stored_ = now;
}

}  // namespace nimbara::market
