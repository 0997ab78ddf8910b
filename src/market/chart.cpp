/*
 * Builds the chart request address for a symbol and turns the chart answer into a Quote.
 * parse_chart_quote walks chart.result[0].meta to the price, the one required value; every other
 * field falls back to a default. The close series is reached through at_pointer and thinned by
 * spark_points, prev_close comes from the first of four sources that exists, and change and
 * change_pct are derived from it. to_json writes a Quote with its keys in a fixed order.
 */
#include "market/chart.hpp"

#include <algorithm>
#include <limits>

#include "market/json_read.hpp"
#include "net/url_encode.hpp"

namespace nimbara::market {
namespace {

// JSON pointer walk that treats a token as an array index only on arrays; never throws.
const json* at_pointer(const json& root, std::initializer_list<std::string_view> tokens) {
    const json* v = &root;
    for (std::string_view token : tokens) {
        // On an object every token, digits included, is a member name.
        if (v->is_object()) {
            v = member(*v, token);
            if (!v) return nullptr;
        } else if (v->is_array()) {
            // Only plain decimal indexes: no empty token, no leading zero, at most nine digits, so
            // the sum below cannot overflow.
            if (token.empty() || token.size() > 9 || (token.size() > 1 && token[0] == '0'))
                return nullptr;
            std::size_t index = 0;
            for (char c : token) {
                if (c < '0' || c > '9') return nullptr;
                index = index * 10 + static_cast<std::size_t>(c - '0');
            }
            if (index >= v->size()) return nullptr;
            v = &(*v)[index];
        } else {
            return nullptr;
        }
    }
    return v;
}

std::int64_t unix_time(const json& meta) {
    const json* v = member(meta, "regularMarketTime");
    if (!v) return 0;
    if (v->is_number_unsigned()) {
        auto u = v->get<std::uint64_t>();
        // A time beyond the int64 range counts as unknown (0), as does any value that is not an
        // integer.
        return u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? static_cast<std::int64_t>(u)
                   : 0;
    }
    if (v->is_number_integer()) return v->get<std::int64_t>();
    return 0;
}

// The numbers of a close series, gaps left out, evenly thinned to kMaxSparkPoints with the first
// and the last kept. Picked from the parsed array, so the whole series is never copied.
std::vector<double> spark_points(const json& close) {
    // The first pass only counts numbers, so keep is known before any point is picked.
    std::size_t count = 0;
    for (const auto& v : close) count += v.is_number();
    std::size_t keep = std::min(count, kMaxSparkPoints);
    std::vector<double> out;
    out.reserve(keep);
    std::size_t rank = 0;  // of the number at hand among the numbers
    for (const auto& v : close) {
        if (out.size() == keep) break;
        if (!v.is_number()) continue;
        // The i-th point kept is the number of rank round(i × (count − 1) / (keep − 1)).
        std::size_t i = out.size();
        // Adding (keep − 1)/2 before dividing rounds to nearest. With count 5 and keep 3 the ranks
        // picked are 0, 2 and 4; the last i always gives count − 1.
        std::size_t wanted = keep < 2 ? 0 : (i * (count - 1) + (keep - 1) / 2) / (keep - 1);
        if (rank++ == wanted) out.push_back(v.get<double>());
    }
    return out;
}

}  // namespace

std::string chart_url(std::string_view base, std::string_view symbol) {
    std::string url(base);
    url += "/v8/finance/chart";
    // "." and ".." would act as dot segments, so they add no segment at all.
    if (symbol != "." && symbol != "..") {
        url += '/';
        url += path_segment_encode(symbol);
    }
    url += "?range=1d&interval=15m";
    return url;
}

double change_percent(double price, double prev_close) {
    return prev_close != 0 ? (price - prev_close) / prev_close * 100 : 0;
}

std::optional<Quote> parse_chart_quote(const std::string& symbol, std::string_view body) {
    auto root = parse_body(body);
    if (!root) return std::nullopt;
    const json* chart = member(*root, "chart");
    if (!chart || !chart->is_object()) return std::nullopt;
    const json* result = member(*chart, "result");
    if (!result || !result->is_array() || result->empty()) return std::nullopt;
    const json& r = (*result)[0];
    if (!r.is_object()) return std::nullopt;
    const json* meta = member(r, "meta");
    if (!meta || !meta->is_object()) return std::nullopt;
    auto price = number_at(*meta, "regularMarketPrice");
    if (!price) return std::nullopt;

    Quote q;
    q.symbol = symbol;
    q.price = *price;
    if (const json* close = at_pointer(r, {"indicators", "quote", "0", "close"});
        close && close->is_array())
        q.spark = spark_points(*close);

    // prev_close falls back in order: chartPreviousClose, previousClose, the first kept close,
    // then the price itself, which makes change 0.
    if (auto c = number_at(*meta, "chartPreviousClose"))
        q.prev_close = *c;
    else if (auto p = number_at(*meta, "previousClose"))
        q.prev_close = *p;
    else if (!q.spark.empty())
        q.prev_close = q.spark.front();
    else
        q.prev_close = q.price;
    q.change = q.price - q.prev_close;
    q.change_pct = change_percent(q.price, q.prev_close);

    q.name = name_by_present_key(*meta, "shortName", "longName", symbol);
    q.currency = string_at(*meta, "currency").value_or("");
    q.ts = unix_time(*meta);
    return q;
}

nlohmann::ordered_json to_json(const Quote& q) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["symbol"] = q.symbol;
    j["name"] = q.name;
    j["price"] = q.price;
    j["prevClose"] = q.prev_close;
    j["change"] = q.change;
    j["changePct"] = q.change_pct;
    j["currency"] = q.currency;
    j["spark"] = q.spark;
    j["ts"] = q.ts;
    return j;
}

}  // namespace nimbara::market
