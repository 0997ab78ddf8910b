#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/dispatcher.hpp"
#include "market/chart.hpp"
#include "market/idr_rates.hpp"
#include "market/quote_order.hpp"
#include "market/search.hpp"
#include "net/http_client.hpp"

namespace nimbara::market {

// The clocks the rupiah correction reads; tests move them by hand.
struct MarketClock {
    std::function<std::chrono::steady_clock::time_point()> monotonic;
    std::function<std::int64_t()> unix_seconds;
    static MarketClock system();
};

struct MarketOptions {
    // Looked up on the first request, so the client is built only when first needed.
    std::function<HttpClient&()> client = shared_http_client;
    MarketClock clock = MarketClock::system();
    std::string quote_base = kQuoteServiceBase;
    std::string rates_base = kRatesServiceBase;
};

// Symbol search and quote download. Nothing here waits on the network: each step hands its
// requests to the HTTP client and carries on in the completion, on the client's thread.
class MarketService : public std::enable_shared_from_this<MarketService> {
  public:
    static std::shared_ptr<MarketService> create(MarketOptions options = {});

    // Answers a JSON array of hits; [] for every failure.
    void search_symbols(const std::string& query, std::function<void(nimbara::json)> done);
    // Answers a JSON array of quotes in the order asked, without the symbols that failed.
    void fetch_quotes(std::vector<std::string> symbols, std::function<void(nimbara::json)> done);
    // `background` for one of a refresh's downloads, which gives way to a search.
    void fetch_chart_quote(const std::string& symbol,
                           std::function<void(std::optional<Quote>)> done, bool background = false);
    // The cached map while it is fresh, else a new download; nothing when that fails.
    void load_idr_rates(std::function<void(std::optional<RateMap>)> done);

  private:
    explicit MarketService(MarketOptions options) : options_(std::move(options)) {}
    void finish_quotes(std::vector<Quote> quotes, std::function<void(nimbara::json)> done);

    MarketOptions options_;
    RateCache rate_cache_;
    QuoteOrder quote_order_;
};

// Registers search_symbols and fetch_quotes on the service (the production one by default).
void register_market_commands(
    Dispatcher& dispatcher,
    const std::shared_ptr<MarketService>& service = MarketService::create());

}  // namespace nimbara::market

namespace nimbara {
using market::register_market_commands;
}  // namespace nimbara
