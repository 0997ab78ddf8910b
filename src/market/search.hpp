#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nimbara::market {

inline constexpr const char* kQuoteServiceBase = "https://query1.finance.yahoo.com";

struct SearchHit {
    std::string symbol;
    std::string name;
    std::string exchange;
    std::string kind;

    bool operator==(const SearchHit&) const = default;
};

// The search address: q as given, then quotesCount=10, then newsCount=0, web-form encoded.
std::string search_url(std::string_view base, std::string_view query);

// One element of the service's "quotes" array as a hit, or nothing when it does not qualify.
std::optional<SearchHit> parse_search_hit(const nlohmann::json& element);

// Every hit of a search answer in the service's order; empty for anything unusable.
std::vector<SearchHit> parse_search_answer(std::string_view body);

// {"symbol", "name", "exchange", "kind"} in that order.
nlohmann::ordered_json to_json(const SearchHit& hit);

}  // namespace nimbara::market
