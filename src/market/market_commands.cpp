/*
 * Serves symbol search and quote fetching through asynchronous HTTP requests, answering JSON
 * arrays through callbacks. fetch_quotes collapses repeated symbols, starts one chart download per
 * distinct symbol in the order quote_order_ gives, and gathers the answers in a shared Gather
 * until the last one arrives. finish_quotes then loads rates, from rate_cache_ or a new download,
 * only when a rupiah pair is among the quotes, and rescales those pairs before answering.
 * Completions capture shared_from_this, so the service must be owned by the shared_ptr that create
 * returns.
 */
#include "market/market_commands.hpp"

#include <mutex>
#include <string_view>
#include <unordered_map>

#include "market/json_read.hpp"

namespace nimbara::market {
namespace {

// Records are built with their keys in order; the answer takes the bridge's JSON type, which keeps
// that order only if the bridge's type does.
template <typename Items>
nimbara::json array_of(const Items& items) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& item : items) out.push_back(to_json(item));
    return nimbara::json(out);
}

// The chart downloads of one fetch_quotes call, gathered in argument order.
struct Gather {
    // Guards slots and pending, which the download completions write.
    std::mutex mutex;
    std::vector<std::string> symbols;  // distinct
    // One per distinct symbol, indexed like symbols; empty when that download failed.
    std::vector<std::optional<Quote>> slots;
    // Downloads not yet answered; the completion that brings this to zero runs the finish.
    std::size_t pending = 0;
};

}  // namespace

MarketClock MarketClock::system() {
    return {[] { return std::chrono::steady_clock::now(); },
            [] {
                // Wall-clock seconds since the epoch, stamped on corrected quotes; the steady
                // clock above only ages the rate cache.
                return static_cast<std::int64_t>(
                    std::chrono::duration_cast<std::chrono::seconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count());
            }};
}

std::shared_ptr<MarketService> MarketService::create(MarketOptions options) {
    // The constructor is private, so std::make_shared cannot reach it.
    return std::shared_ptr<MarketService>(new MarketService(std::move(options)));
}

void MarketService::search_symbols(const std::string& query,
                                   std::function<void(nimbara::json)> done) {
    HttpRequest request;
    request.url = search_url(options_.quote_base, query);
    request.max_body = kMarketAnswerLimit;
    // The status is not looked at: an error answer that still holds hits is used.
    options_.client().get(std::move(request), [done = std::move(done)](const HttpResult& r) {
        // An incomplete download answers an empty list.
        done(array_of(r.complete() ? parse_search_answer(r.body) : std::vector<SearchHit>{}));
    });
}

void MarketService::fetch_chart_quote(const std::string& symbol,
                                      std::function<void(std::optional<Quote>)> done,
                                      bool background) {
    HttpRequest request;
    request.url = chart_url(options_.quote_base, symbol);
    request.max_body = kMarketAnswerLimit;
    request.background = background;
    options_.client().get(std::move(request),
                          [symbol, done = std::move(done)](const HttpResult& r) {
                              done(r.complete() ? parse_chart_quote(symbol, r.body) : std::nullopt);
                          });
}

void MarketService::fetch_quotes(std::vector<std::string> symbols,
                                 std::function<void(nimbara::json)> done) {
    // An empty list answers at once with no request.
    if (symbols.empty()) return done(nimbara::json::array());
    // A symbol listed twice is downloaded once and answered twice.
    std::vector<std::string> distinct;
    std::vector<std::size_t> slot_of(symbols.size());
    {
        // Views point into symbols, which outlives this block. For {A, B, A} this gives distinct
        // {A, B} and slot_of {0, 1, 0}.
        std::unordered_map<std::string_view, std::size_t> seen;
        for (std::size_t i = 0; i < symbols.size(); ++i) {
            auto [it, fresh] = seen.try_emplace(symbols[i], distinct.size());
            if (fresh) distinct.push_back(symbols[i]);
            slot_of[i] = it->second;
        }
    }
    auto gather = std::make_shared<Gather>();
    gather->slots.resize(distinct.size());
    gather->pending = distinct.size();
    auto self = shared_from_this();
    // The order is taken before distinct is moved into gather and indexes that same list.
    std::vector<std::size_t> order = quote_order_.order(distinct);
    gather->symbols = std::move(distinct);
    auto finish = [self, gather, slot_of = std::move(slot_of), done = std::move(done)]() mutable {
        std::vector<bool> quoted(gather->slots.size());
        for (std::size_t i = 0; i < quoted.size(); ++i) quoted[i] = gather->slots[i].has_value();
        // Reports which distinct symbols got a quote, once all downloads are in.
        self->quote_order_.record(gather->symbols, quoted);
        std::vector<Quote> quotes;
        // Walking slot_of in argument order copies a shared quote once per listing and skips the
        // failed ones.
        for (std::size_t slot : slot_of)
            if (const auto& quote = gather->slots[slot]) quotes.push_back(*quote);
        gather->slots.clear();
        self->finish_quotes(std::move(quotes), std::move(done));
    };
    // Every completion reaches this one finish through a pointer rather than holding its own copy
    // of slot_of and done.
    auto shared_finish = std::make_shared<decltype(finish)>(std::move(finish));
    // Every download is handed over before any answer is looked at, the longest unquoted first;
    // the slots keep argument order.
    for (std::size_t i : order) {
        fetch_chart_quote(
            gather->symbols[i],
            [gather, shared_finish, i](std::optional<Quote> quote) {
                bool last = false;
                {
                    std::lock_guard lock(gather->mutex);
                    gather->slots[i] = std::move(quote);
                    // Because the decrement happens under the lock, exactly one completion sees
                    // zero, and the finish then runs outside the lock.
                    last = --gather->pending == 0;
                }
                if (last) (*shared_finish)();
            },
            true);
    }
}

void MarketService::finish_quotes(std::vector<Quote> quotes,
                                  std::function<void(nimbara::json)> done) {
    bool has_pair = false;
    for (const auto& q : quotes) has_pair = has_pair || fx_currency_of_symbol(q.symbol).has_value();
    // Without a rupiah pair no rates request is made.
    if (!has_pair) return done(array_of(quotes));
    load_idr_rates([self = shared_from_this(), quotes = std::move(quotes),
                    done = std::move(done)](std::optional<RateMap> rates) mutable {
        // When no rates can be had, the quotes go out as downloaded.
        if (rates) apply_idr_correction(quotes, *rates, self->options_.clock.unix_seconds());
        done(array_of(quotes));
    });
}

void MarketService::load_idr_rates(std::function<void(std::optional<RateMap>)> done) {
    // A fresh cached map answers at once, without a request.
    if (auto cached = rate_cache_.fresh(options_.clock.monotonic())) return done(std::move(cached));
    HttpRequest request;
    request.url = rates_url(options_.rates_base);
    request.max_body = kMarketAnswerLimit;
    options_.client().get(std::move(request),
                          [self = shared_from_this(), done = std::move(done)](const HttpResult& r) {
                              // An error status or an incomplete download gives nothing and leaves
                              // the cache as it was.
                              if (!r.complete() || (r.status >= 400 && r.status <= 599))
                                  return done(std::nullopt);
                              auto rates = parse_idr_rates(r.body);
                              // Only a usable map is stored, stamped at completion time, so an
                              // unusable answer never restarts the freshness window.
                              if (rates)
                                  self->rate_cache_.store(*rates, self->options_.clock.monotonic());
                              done(std::move(rates));
                          });
}

void register_market_commands(Dispatcher& dispatcher,
                              const std::shared_ptr<MarketService>& service) {
    dispatcher.on_task("search_symbols", [service](const Args& args, const Reply& reply) {
        service->search_symbols(args.str("query"),
                                [reply](nimbara::json hits) { reply.ok(std::move(hits)); });
    });
    dispatcher.on_task("fetch_quotes", [service](const Args& args, const Reply& reply) {
        service->fetch_quotes(args.strings("symbols"),
                              [reply](nimbara::json quotes) { reply.ok(std::move(quotes)); });
    });
}

}  // namespace nimbara::market
