/*
 * Builds the symbol-search address and turns the service's JSON answer into SearchHit values.
 * parse_search_answer walks the "quotes" array, hands each element to parse_search_hit and keeps
 * those that qualify, in the answer's order. to_json writes a hit back out with a fixed key order.
 */
#include "market/search.hpp"

#include "core/text.hpp"
#include "market/json_read.hpp"
#include "net/url_encode.hpp"

namespace nimbara::market {

std::string search_url(std::string_view base, std::string_view query) {
    std::string url(base);
    url += "/v1/finance/search?q=";
    url += form_encode(query);
    url += "&quotesCount=10&newsCount=0";
    return url;
}

std::optional<SearchHit> parse_search_hit(const json& element) {
    auto symbol = string_at(element, "symbol");
    // A symbol with a character that did not arrive intact would name something else.
    if (!symbol || symbol->find(kReplacementUtf8) != std::string::npos) return std::nullopt;
    SearchHit hit;
    hit.symbol = *symbol;
    // The name comes from whichever of shortname or longname is present, falling back to the
    // symbol. The tests show that a shortname that is present but not a string still decides, and
    // gives the symbol.
    hit.name = name_by_present_key(element, "shortname", "longname", hit.symbol);
    hit.exchange = string_at(element, "exchDisp").value_or("");
    hit.kind = string_at(element, "quoteType").value_or("");
    return hit;
}

std::vector<SearchHit> parse_search_answer(std::string_view body) {
    std::vector<SearchHit> hits;
    auto root = parse_body(body);
    if (!root) return hits;
    const json* quotes = member(*root, "quotes");
    if (!quotes || !quotes->is_array()) return hits;
    for (const auto& element : *quotes)
        if (auto hit = parse_search_hit(element)) hits.push_back(std::move(*hit));
    return hits;
}

nlohmann::ordered_json to_json(const SearchHit& hit) {
    // ordered_json keeps insertion order, so the keys come out exactly as they are assigned below.
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["symbol"] = hit.symbol;
    j["name"] = hit.name;
    j["exchange"] = hit.exchange;
    j["kind"] = hit.kind;
    return j;
}

}  // namespace nimbara::market
