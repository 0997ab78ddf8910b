#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace nimbara::market {

// The order a refresh hands its chart downloads over in. A long watch list outruns the
// connections a host allows and its tail runs out of time waiting, so the symbols that have gone
// longest without a quote go first the next time: every symbol is quoted within a few refreshes
// instead of the same tail failing every time. Safe to use from several threads.
class QuoteOrder {
  public:
    // Indexes into `symbols` (distinct): the most calls in a row without a quote first, those
    // alike in the order given.
    std::vector<std::size_t> order(const std::vector<std::string>& symbols) const;
    // What a call's downloads gave: quoted[i] for symbols[i]. Only the latest call is kept, so
    // what is remembered never outgrows one watch list.
    void record(const std::vector<std::string>& symbols, const std::vector<bool>& quoted);

  private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, unsigned> misses_;  // calls in a row without a quote
};

}  // namespace nimbara::market
