#include "market/quote_order.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace nimbara::market {
namespace {

using Order = std::vector<std::size_t>;

TEST(QuoteOrder, TheLongestWithoutAQuoteGoFirst) {
    QuoteOrder o;
    const std::vector<std::string> list{"A", "B", "C", "D", "E"};
    EXPECT_EQ(o.order(list), (Order{0, 1, 2, 3, 4}));
    o.record(list, {true, true, true, false, false});
    EXPECT_EQ(o.order(list), (Order{3, 4, 0, 1, 2}));
    // Another list: only its own symbols count, those alike in the order given.
    EXPECT_EQ(o.order({"E", "X", "D"}), (Order{0, 2, 1}));
    o.record(list, {false, true, true, true, false});  // E missed twice in a row, A once
    EXPECT_EQ(o.order(list), (Order{4, 0, 1, 2, 3}));
    o.record(list, {true, true, true, true, true});
    EXPECT_EQ(o.order(list), (Order{0, 1, 2, 3, 4}));
}

// A list three times what one refresh can quote, the rest timing out at the tail: every symbol is
// quoted by the third refresh.
TEST(QuoteOrder, ALongListIsQuotedWholeWithinAFewRefreshes) {
    QuoteOrder o;
    std::vector<std::string> list;
    for (int i = 0; i < 3000; ++i) list.push_back(std::to_string(i));
    constexpr std::size_t kPerRefresh = 1000;
    std::vector<bool> ever(list.size(), false);
    for (int refresh = 1; refresh <= 3; ++refresh) {
        std::vector<bool> quoted(list.size(), false);
        Order order = o.order(list);
        for (std::size_t k = 0; k < kPerRefresh; ++k) quoted[order[k]] = ever[order[k]] = true;
        o.record(list, quoted);
    }
    EXPECT_EQ(std::count(ever.begin(), ever.end(), false), 0);
}

}  // namespace
}  // namespace nimbara::market
