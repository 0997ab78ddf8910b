/*
 * Counts, per symbol, how many recorded calls in a row it went without a quote, and turns those
 * counts into a download order. order reads the counts under the mutex and stable-sorts indexes by
 * them, highest first. record swaps in a map built from the latest call alone.
 */
#include "market/quote_order.hpp"

#include <algorithm>

namespace nimbara::market {

std::vector<std::size_t> QuoteOrder::order(const std::vector<std::string>& symbols) const {
    std::vector<unsigned> misses(symbols.size(), 0);
    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < symbols.size(); ++i)
            if (auto it = misses_.find(symbols[i]); it != misses_.end()) misses[i] = it->second;
    }
    std::vector<std::size_t> out(symbols.size());
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = i;
    std::stable_sort(out.begin(), out.end(),
                     [&misses](std::size_t a, std::size_t b) { return misses[a] > misses[b]; });
    return out;
}

void QuoteOrder::record(const std::vector<std::string>& symbols, const std::vector<bool>& quoted) {
    std::lock_guard lock(mutex_);
    std::unordered_map<std::string, unsigned> misses;
    for (std::size_t i = 0; i < symbols.size() && i < quoted.size(); ++i) {
        if (quoted[i]) continue;
        auto it = misses_.find(symbols[i]);
        // Example: missed once before and missed again now gives 2. A quoted symbol is left out of
        // the new map, so its streak restarts at 0.
        misses[symbols[i]] = (it == misses_.end() ? 0 : it->second) + 1;
    }
    misses_ = std::move(misses);
}

}  // namespace nimbara::market
