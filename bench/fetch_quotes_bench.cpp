// fetch_quotes of 27 symbols against the local fake services, each chart answered after 200 ms.
// Prints the wall time as a ratio to one answer's 200 ms (goal: at most 1.2) and the host's
// thread count while the call runs. Then one call for a watch list of 5,000 symbols answered at
// once: wall time, quotes, and the most descriptors open above the start (goal: within the
// client's 48 connections) while it runs. Last, three refreshes of a watch list of 2,000 symbols
// answered after 200 ms each, more than one refresh downloads within a request's time-out: the
// symbols quoted by each refresh and by all so far (goal: all 2,000 by the third), and a symbol
// search made while the first refresh runs (goal: about one answer's 200 ms).
//
//   build-dir/src/market/fetch_quotes_bench [rounds]

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/dispatcher.hpp"
#include "core/executor.hpp"
#include "fake_server.hpp"
#include "market/market_commands.hpp"

namespace {

using namespace std::chrono_literals;
using nimbara::testing::FakeServer;

constexpr auto kAnswerDelay = 200ms;

int descriptor_count() {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

int thread_count() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
    return -1;
}

const std::vector<std::string> kSymbols = {
    "BBCA.JK",  "BBRI.JK",  "BMRI.JK", "TLKM.JK", "ASII.JK", "UNVR.JK", "GOTO.JK",
    "^JKSE",    "AAPL",     "MSFT",    "NVDA",    "GOOGL",   "AMZN",    "TSLA",
    "^GSPC",    "^IXIC",    "BTC-USD", "ETH-USD", "SOL-USD", "BNB-USD", "EURIDR=X",
    "SGDIDR=X", "JPYIDR=X", "CL=F",    "IDR=X",   "GC=F",    "SI=F",
};

nimbara::CommandResult call(nimbara::Dispatcher& dispatcher, const std::string& command,
                            nimbara::json args) {
    auto promise = std::make_shared<std::promise<nimbara::CommandResult>>();
    auto answer = promise->get_future();
    dispatcher.dispatch(command, args, nimbara::Reply([promise](nimbara::CommandResult r) {
                            promise->set_value(std::move(r));
                        }));
    return answer.get();
}

void long_list_refreshes(FakeServer& fake, nimbara::Dispatcher& dispatcher) {
    fake.route({{"host", "query1.finance.yahoo.com"},
                {"path_prefix", "/v8/finance/chart/W"},
                {"delay_ms", kAnswerDelay.count()},
                {"body_file", "yahoo/chart_gc_f.json"}});
    fake.route({{"host", "query1.finance.yahoo.com"},
                {"path", "/v1/finance/search"},
                {"delay_ms", kAnswerDelay.count()},
                {"body_file", "yahoo/search_bbni.json"}});
    std::vector<std::string> list;
    for (int i = 0; i < 2000; ++i) {
        std::string symbol = "W";
        symbol += std::to_string(i);
        list.push_back(symbol + ".JK");
    }
    std::printf("\n%zu symbols, each chart answered after %lld ms, three refreshes\n", list.size(),
                static_cast<long long>(kAnswerDelay.count()));
    std::printf("%-8s %10s %8s %10s %10s\n", "refresh", "wall ms", "quoted", "all so far",
                "search ms");
    std::set<std::string> ever;
    for (int refresh = 1; refresh <= 3; ++refresh) {
        auto start = std::chrono::steady_clock::now();
        auto quotes = std::async(std::launch::async, [&] {
            return call(dispatcher, "fetch_quotes", {{"symbols", list}});
        });
        double search_ms = -1;
        if (refresh == 1) {
            // Well into the refresh: its downloads fill every connection to the host.
            std::this_thread::sleep_for(1s);
            auto asked = std::chrono::steady_clock::now();
            call(dispatcher, "search_symbols", {{"query", "bbni"}});
            search_ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked)
                    .count();
        }
        nimbara::CommandResult result = quotes.get();
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        std::size_t quoted = 0;
        if (result.ok) {
            quoted = result.value.size();
            for (const auto& q : result.value) ever.insert(q["symbol"].get<std::string>());
        }
        if (search_ms >= 0) {
            std::printf("%-8d %10.0f %8zu %10zu %10.0f\n", refresh, ms, quoted, ever.size(),
                        search_ms);
        } else {
            std::printf("%-8d %10.0f %8zu %10zu %10s\n", refresh, ms, quoted, ever.size(), "-");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    if (rounds < 1) rounds = 1;

    FakeServer fake;
    // Every chart path answers the same body after the delay; the rates answer comes at once.
    for (const auto& symbol : kSymbols)
        fake.route({{"host", "query1.finance.yahoo.com"},
                    {"path", "/v8/finance/chart/" + symbol},
                    {"delay_ms", kAnswerDelay.count()},
                    {"body_file", "yahoo/chart_btc_usd.json"}});
    fake.route({{"host", "api.coingecko.com"},
                {"path", "/api/v3/exchange_rates"},
                {"body_file", "coingecko/exchange_rates.json"}});

    setenv("NIMBARA_TEST_CONNECT_TO", fake.connect_to_text().c_str(), 1);
    setenv("NIMBARA_TEST_CA_FILE", fake.ca_file().c_str(), 1);

    nimbara::TaskPool pool(4);
    nimbara::Dispatcher dispatcher(pool);
    nimbara::register_market_commands(dispatcher);  // the production service on the shared client

    std::printf("fetch_quotes: %zu symbols, each chart answered after %lld ms\n", kSymbols.size(),
                static_cast<long long>(kAnswerDelay.count()));
    std::printf("threads before the first call: %d\n", thread_count());
    std::printf("%-6s %10s %8s %8s %8s\n", "round", "wall ms", "ratio", "quotes", "threads");

    for (int round = 1; round <= rounds; ++round) {
        std::atomic<bool> running{true};
        std::atomic<int> peak{0};
        std::thread sampler([&] {
            while (running) {
                int n = thread_count() - 1;  // not counting the sampler itself
                if (n > peak) peak = n;
                std::this_thread::sleep_for(2ms);
            }
        });

        auto promise = std::make_shared<std::promise<nimbara::CommandResult>>();
        auto answer = promise->get_future();
        auto start = std::chrono::steady_clock::now();
        dispatcher.dispatch("fetch_quotes", {{"symbols", kSymbols}},
                            nimbara::Reply([promise](nimbara::CommandResult r) {
                                promise->set_value(std::move(r));
                            }));
        nimbara::CommandResult result = answer.get();
        auto wall = std::chrono::steady_clock::now() - start;
        running = false;
        sampler.join();

        double ms = std::chrono::duration<double, std::milli>(wall).count();
        std::printf("%-6d %10.1f %8.2f %8zu %8d%s\n", round, ms,
                    ms / static_cast<double>(kAnswerDelay.count()),
                    result.ok ? result.value.size() : 0, peak.load(),
                    round == 1 ? "  (new connections)" : "  (pooled connections)");
    }

    // A long watch list: every chart path answers at once.
    fake.route({{"host", "query1.finance.yahoo.com"},
                {"path_prefix", "/v8/finance/chart/"},
                {"body_file", "yahoo/chart_gc_f.json"}});
    std::vector<std::string> many;
    for (int i = 0; i < 5000; ++i) many.push_back(std::to_string(i) + ".JK");
    int start_fds = descriptor_count();
    std::atomic<bool> running{true};
    std::atomic<int> peak{start_fds};
    std::thread sampler([&] {
        while (running) {
            int n = descriptor_count();
            if (n > peak) peak = n;
            std::this_thread::sleep_for(2ms);
        }
    });
    auto promise = std::make_shared<std::promise<nimbara::CommandResult>>();
    auto answer = promise->get_future();
    auto start = std::chrono::steady_clock::now();
    dispatcher.dispatch(
        "fetch_quotes", {{"symbols", many}},
        nimbara::Reply([promise](nimbara::CommandResult r) { promise->set_value(std::move(r)); }));
    nimbara::CommandResult result = answer.get();
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    running = false;
    sampler.join();
    std::printf(
        "\n%zu symbols at once: %.0f ms, %zu quotes, at most %d descriptors above the "
        "start, %d after\n",
        many.size(), ms, result.ok ? result.value.size() : 0, peak.load() - start_fds,
        descriptor_count() - start_fds);

    long_list_refreshes(fake, dispatcher);
    return 0;
}
