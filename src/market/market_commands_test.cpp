/*
 * Runs search_symbols and fetch_quotes end to end. A fixture wires a MarketService to a real
 * HttpClient aimed at a local fake HTTPS server under the services' own host names, registers it
 * on a Dispatcher, and drives time through two atomics. The tests check request targets, answer
 * order, deduplication, failure handling, the size cap, and the rupiah correction with its rate
 * cache. A last test forks a child that fetches thousands of quotes under a 1,024-descriptor soft
 * limit and reports descriptor counts through a pipe.
 */
#include "market/market_commands.hpp"

#include <dirent.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <future>
#include <thread>

#include "core/executor.hpp"
#include "fake_server.hpp"
#include "market/json_read.hpp"
#include "test_env.hpp"

namespace nimbara::market {
namespace {

using nimbara::testing::FakeServer;
using nimbara::testing::MapEnv;
using namespace std::chrono_literals;

// Host names the routes must match; the client is redirected to the fake for them.
constexpr const char* kYahoo = "query1.finance.yahoo.com";
constexpr const char* kGecko = "api.coingecko.com";

// search_symbols and fetch_quotes behind the real dispatcher, talking to the fake services under
// their real names, with clocks the test moves.
class MarketCommandsTest : public ::testing::Test {
  protected:
    // Members are built in declaration order, so fake exists before config() reads its address and
    // certificate file.
    MarketCommandsTest() : client(config()), dispatcher(pool) {
        MarketOptions options;
        // The service uses this fixture's client instead of the shared one.
        options.client = [this]() -> HttpClient& { return client; };
        // Both clocks read atomics that the tests move, and the completions read them from the
        // client's thread.
        options.clock = {[this] {
                             return std::chrono::steady_clock::time_point(
                                 std::chrono::seconds(monotonic_s.load()));
                         },
                         [this] { return unix_now.load(); }};
        register_market_commands(dispatcher, MarketService::create(options));
    }

    ClientConfig config() {
        ClientConfig c = ClientConfig::from_environment(
            MapEnv{{{"NIMBARA_TEST_CONNECT_TO", fake.connect_to_text()},
                    {"NIMBARA_TEST_CA_FILE", fake.ca_file()}}});
        // Short enough that the hanging routes fail well within a test run.
        c.timeout = 1500ms;
        return c;
    }

    CommandResult call(const char* name, const json& args) {
        // The promise is shared because the reply callback is copied; the call blocks until the
        // command answers.
        auto p = std::make_shared<std::promise<CommandResult>>();
        auto f = p->get_future();
        EXPECT_TRUE(dispatcher.dispatch(
            name, args, Reply([p](CommandResult r) { p->set_value(std::move(r)); })));
        return f.get();
    }

    json search(const std::string& query) {
        CommandResult r = call("search_symbols", {{"query", query}});
        EXPECT_TRUE(r.ok) << r.error;
        return r.value;
    }

    json quotes(const std::vector<std::string>& symbols) {
        CommandResult r = call("fetch_quotes", {{"symbols", symbols}});
        EXPECT_TRUE(r.ok) << r.error;
        return r.value;
    }

    // The route matches only this exact query, so it also checks the range and interval the
    // service asks for.
    void chart_route(const std::string& symbol, const std::string& file, int status = 200) {
        fake.route({{"host", kYahoo},
                    {"path", "/v8/finance/chart/" + symbol},
                    {"query", "range=1d&interval=15m"},
                    {"status", status},
                    {"body_file", "yahoo/" + file}});
    }

    void rates_route(const json& body) {
        fake.route({{"host", kGecko},
                    {"path", "/api/v3/exchange_rates"},
                    {"query", ""},
                    {"body", body.dump()}});
    }

    // Counts log entries whose target, path plus query, starts with the given text.
    int count_requests(const std::string& path) {
        int n = 0;
        for (const auto& r : fake.requests())
            if (r["target"].get<std::string>().starts_with(path)) ++n;
        return n;
    }

    static std::vector<std::string> symbols_of(const json& list) {
        std::vector<std::string> out;
        for (const auto& e : list) out.push_back(e["symbol"].get<std::string>());
        return out;
    }

    FakeServer fake;
    HttpClient client;
    TaskPool pool{2};
    Dispatcher dispatcher;
    std::atomic<long long> monotonic_s{1000};
    std::atomic<std::int64_t> unix_now{1800000000};
};

TEST_F(MarketCommandsTest, SearchAsksTheServiceAndPassesHitsOn) {
    fake.route({{"host", kYahoo},
                {"path", "/v1/finance/search"},
                {"body_file", "yahoo/search_bank_central.json"}});
    json hits = search("bank central");
    EXPECT_EQ(symbols_of(hits), (std::vector<std::string>{"BBCA.JK", "PBCRY", "CBC", "^JKSE"}));
    EXPECT_EQ(hits[0], (json{{"symbol", "BBCA.JK"},
                             {"name", "Bank Central Asia Tbk."},
                             {"exchange", "Jakarta"},
                             {"kind", "EQUITY"}}));

    search("^JKSE");
    search("");
    auto log = fake.requests();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0]["host"], kYahoo);
    // Spaces become '+', the caret is percent-encoded, and an empty query is still sent.
    EXPECT_EQ(log[0]["target"], "/v1/finance/search?q=bank+central&quotesCount=10&newsCount=0");
    EXPECT_EQ(log[1]["target"], "/v1/finance/search?q=%5EJKSE&quotesCount=10&newsCount=0");
    EXPECT_EQ(log[2]["target"], "/v1/finance/search?q=&quotesCount=10&newsCount=0");
}

TEST_F(MarketCommandsTest, SearchFailuresAreEmptyLists) {
    struct Case {
        const char* query;
        json route;
        std::size_t hits;
    };
    // A 500 whose body holds hits still yields them because the status is not looked at; an HTML
    // page, an object without quotes and a hang all give [].
    const Case cases[] = {
        {"html404",
         {{"status", 404},
          {"headers", {{"Content-Type", "text/html"}}},
          {"body", "<html>Not Found</html>"}},
         0},
        {"error500",
         {{"status", 500}, {"body", R"({"quotes":[{"symbol":"A"},{"symbol":"B"}]})"}},
         2},
        {"emptyobject", {{"body", "{}"}}, 0},
        {"emptyquotes", {{"body", R"({"quotes":[]})"}}, 0},
        {"hang", {{"hang", true}}, 0},
    };
    for (const auto& c : cases) {
        json route = c.route;
        route["path"] = "/v1/finance/search";
        route["query"] = std::string("q=") + c.query + "&quotesCount=10&newsCount=0";
        fake.route(route);
        json hits = search(c.query);
        EXPECT_TRUE(hits.is_array()) << c.query;
        EXPECT_EQ(hits.size(), c.hits) << c.query;
    }
}

TEST_F(MarketCommandsTest, QuotesComeInArgumentOrderWithoutFailures) {
    chart_route("BTC-USD", "chart_btc_usd.json");
    chart_route("NOPE.JK", "chart_not_found.json", 404);
    chart_route("GC=F", "chart_gc_f.json");
    chart_route("^JKSE", "chart_gc_f.json");
    // The first answer is slowest, so finishing order differs from argument order.
    fake.route({{"host", kYahoo},
                {"path", "/v8/finance/chart/SLOW"},
                {"delay_ms", 400},
                {"body_file", "yahoo/chart_gc_f.json"}});

    // NOPE.JK answers 404 and HANG has no route in this test, so both drop out, while BTC-USD,
    // listed twice, appears twice.
    json list = quotes({"SLOW", "BTC-USD", "NOPE.JK", "GC=F", "BTC-USD", "^JKSE", "HANG"});
    EXPECT_EQ(symbols_of(list),
              (std::vector<std::string>{"SLOW", "BTC-USD", "GC=F", "BTC-USD", "^JKSE"}));
    EXPECT_EQ(list[1]["name"], "Bitcoin USD");
    EXPECT_EQ(list[2]["price"], 2330.0);
    EXPECT_EQ(list[2]["spark"], (json{2326.5, 2330.0}));
    EXPECT_EQ(list[2]["ts"], 1718013539);
    EXPECT_EQ(count_requests("/v8/finance/chart/BTC-USD?range=1d&interval=15m"), 1)
        << "asked for twice, downloaded once";
    EXPECT_EQ(count_requests("/v8/finance/chart/^JKSE?range=1d&interval=15m"), 1);
    EXPECT_EQ(count_requests("/api/"), 0) << "no rupiah pair, no rates request";
}

// A service that cannot answer costs one wait for a symbol listed many times, not one each.
TEST_F(MarketCommandsTest, CopiesOfASymbolShareOneDownload) {
    fake.route({{"host", kYahoo}, {"path", "/v8/finance/chart/HANG"}, {"hang", true}});
    chart_route("GC=F", "chart_gc_f.json");
    // Thirty copies of HANG with three GC=F inserted at index 10. The single HANG download times
    // out once, after 1500 ms, and all three GC=F answers come back.
    std::vector<std::string> symbols(30, "HANG");
    symbols.insert(symbols.begin() + 10, 3, "GC=F");
    json list = quotes(symbols);
    EXPECT_EQ(symbols_of(list), (std::vector<std::string>(3, "GC=F")));
    EXPECT_EQ(count_requests("/v8/finance/chart/HANG"), 1);
    EXPECT_EQ(count_requests("/v8/finance/chart/GC=F"), 1);
}

// Answers are capped while they arrive: one a byte past the limit is dropped like any failure,
// one at the limit is read.
TEST_F(MarketCommandsTest, AnswersPastTheLimitAreDropped) {
    // Pads with spaces, which JSON allows after the value, to the exact byte count.
    auto padded = [](std::string body, std::size_t size) {
        body.resize(size, ' ');
        return body;
    };
    const std::string hits = R"({"quotes":[{"symbol":"A"},{"symbol":"B"}]})";
    const std::string chart = R"({"chart":{"result":[{"meta":{"regularMarketPrice":5}}]}})";
    for (const auto& [name, size] :
         {std::pair{"at", kMarketAnswerLimit}, std::pair{"over", kMarketAnswerLimit + 1}}) {
        // Two sizes for each answer kind: exactly kMarketAnswerLimit and one byte more.
        fake.route({{"path", "/v1/finance/search"},
                    {"query", std::string("q=") + name + "&quotesCount=10&newsCount=0"},
                    {"body", padded(hits, size)}});
        fake.route(
            {{"path", std::string("/v8/finance/chart/") + name}, {"body", padded(chart, size)}});
    }
    EXPECT_EQ(search("at").size(), 2u);
    EXPECT_EQ(search("over"), json::array());
    // The oversized chart drops out while the one at the limit is answered.
    EXPECT_EQ(symbols_of(quotes({"over", "at"})), std::vector<std::string>{"at"});
}

TEST_F(MarketCommandsTest, NoSymbolsNoRequests) {
    EXPECT_EQ(quotes({}), json::array());
    // A non-string entry fails the command, and no download starts.
    CommandResult bad = call("fetch_quotes", {{"symbols", {"A", 1}}});
    EXPECT_FALSE(bad.ok);
    EXPECT_TRUE(fake.requests().empty());
}

json rates_answer(double idr_per_usd) {
    // usd 1000 and idr rate × 1000 in the same unit give rate rupiah per dollar, for example
    // 16500000 / 1000 = 16500.
    return {{"rates",
             {{"btc", {{"value", 1.0}, {"type", "crypto"}}},
              {"usd", {{"value", 1000.0}, {"type", "fiat"}}},
              {"idr", {{"value", idr_per_usd * 1000.0}, {"type", "fiat"}}}}}};
}

TEST_F(MarketCommandsTest, RupiahRateCorrectedAgainstTheExchangeRateService) {
    chart_route("IDR=X", "chart_idr_x.json");
    chart_route("GC=F", "chart_gc_f.json");
    rates_route(rates_answer(16500));

    json list = quotes({"GC=F", "IDR=X"});
    ASSERT_EQ(list.size(), 2u);
    const json& idr = list[1];
    // The fixture's price 16300 and previous close 16200 are scaled by r ≈ 1.0123, and the last
    // spark point, equal to the price, becomes 16500.
    double r = 16500.0 / 16300.0;
    EXPECT_DOUBLE_EQ(idr["price"].get<double>(), 16500);
    EXPECT_DOUBLE_EQ(idr["prevClose"].get<double>(), 16200 * r);
    EXPECT_DOUBLE_EQ(idr["spark"][1].get<double>(), 16500);
    EXPECT_DOUBLE_EQ(idr["change"].get<double>(), 16500 - 16200 * r);
    // The corrected quote takes the test's wall clock.
    EXPECT_EQ(idr["ts"], 1800000000);
    EXPECT_EQ(list[0]["price"], 2330.0) << "other quotes untouched";
    // The GC=F quote is left alone, and one rates request serves the whole call.
    EXPECT_EQ(count_requests("/api/v3/exchange_rates"), 1);
}

TEST_F(MarketCommandsTest, FarOffRatesLeaveTheQuoteAsDownloaded) {
    chart_route("IDR=X", "chart_idr_x.json");
    // 18000 is 10.4 % from 16300, past the bound, so both the price and the fixture's time stay.
    rates_route(rates_answer(18000));
    json idr = quotes({"IDR=X"})[0];
    EXPECT_EQ(idr["price"], 16300.0);
    EXPECT_EQ(idr["ts"], 1718013000);
}

TEST_F(MarketCommandsTest, RatesAreAskedForAtMostOnceInNinetySeconds) {
    chart_route("IDR=X", "chart_idr_x.json");
    rates_route(rates_answer(16500));
    quotes({"IDR=X"});
    // At 1030 the map stored at 1000 is 30 s old and is used; at 1130 it is 130 s old, so a second
    // request goes out.
    monotonic_s += 30;
    quotes({"IDR=X"});
    EXPECT_EQ(count_requests("/api/v3/exchange_rates"), 1);
    monotonic_s += 100;
    quotes({"IDR=X"});
    EXPECT_EQ(count_requests("/api/v3/exchange_rates"), 2);
}

TEST_F(MarketCommandsTest, UnusableRatesAnswersLeaveTheCacheAsItWas) {
    chart_route("IDR=X", "chart_idr_x.json");
    rates_route(rates_answer(16500));
    EXPECT_EQ(quotes({"IDR=X"})[0]["price"], 16500.0);  // stored at t = 1000

    const json bad_answers[] = {
        {{"rates", {{"usd", {{"value", 1000.0}, {"type", "fiat"}}}}}},
        rates_answer(0),
    };
    int expected_requests = 1;
    for (const auto& bad : bad_answers) {
        // At 1100 and again at 1200 the map from 1000 is stale, the bad answer is not stored, and
        // the quote keeps 16300.
        monotonic_s += 100;  // the stored map is stale
        rates_route(bad);
        EXPECT_EQ(quotes({"IDR=X"})[0]["price"], 16300.0) << bad.dump();
        EXPECT_EQ(count_requests("/api/v3/exchange_rates"), ++expected_requests);
    }
    // Had a bad answer refreshed the cache, this call would not ask again.
    rates_route(rates_answer(16400));
    // At 1210 the map from 1000 is still stale, so the service asks again, whereas a bad map
    // stored at 1200 would have been fresh.
    monotonic_s += 10;
    EXPECT_EQ(quotes({"IDR=X"})[0]["price"], 16400.0);
    EXPECT_EQ(count_requests("/api/v3/exchange_rates"), expected_requests + 1);

    // An error status gives no map either.
    monotonic_s += 100;
    // At 1310 a 429 status with a good body still gives no map, so the quote stays uncorrected.
    fake.route({{"host", kGecko},
                {"path", "/api/v3/exchange_rates"},
                {"status", 429},
                {"body", rates_answer(16500).dump()}});
    EXPECT_EQ(quotes({"IDR=X"})[0]["price"], 16300.0);
}

// Counts entries in /proc/self/fd, skipping . and ..; the open directory stream holds one
// descriptor of its own, which is taken off at the end.
std::size_t open_descriptors() {
    std::size_t n = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (dirent* e = readdir(dir)) n += e->d_name[0] != '.';
        closedir(dir);
    }
    return n - 1;  // the listing's own
}

struct ScaleFigures {
    // -1 marks a figure that was never measured, as when the call did not answer.
    long long quotes = -1;
    long long extra_peak = -1;   // descriptors above the start while the call ran
    long long extra_after = -1;  // and once it had answered
};

// Runs in a child with the usual soft limit of 1,024 descriptors, so whatever happens cannot
// take the test with it; writes its figures to `out` and ends.
[[noreturn]] void scale_child(const FakeServer& fake, const std::vector<std::string>& symbols,
                              int out) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // Soft limit 1024, or the hard limit when that is lower; the hard limit itself is left
    // unchanged.
    limit.rlim_cur = std::min<rlim_t>(1024, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
    ScaleFigures f;
    {
        // Apart from the redirection this is the default configuration, so the connection cap is
        // the production one.
        HttpClient client(ClientConfig::from_environment(
            MapEnv{{{"NIMBARA_TEST_CONNECT_TO", fake.connect_to_text()},
                    {"NIMBARA_TEST_CA_FILE", fake.ca_file()}}}));  // production caps and time-out
        MarketOptions options;
        options.client = [&client]() -> HttpClient& { return client; };
        auto service = MarketService::create(options);
        // Descriptors open before the call; a sampler thread records the highest count every 5 ms
        // while the call runs.
        auto start = static_cast<long long>(open_descriptors());
        std::atomic<long long> peak{start};
        std::atomic<bool> running{true};
        std::thread sampler([&] {
            while (running) {
                peak = std::max(peak.load(), static_cast<long long>(open_descriptors()));
                std::this_thread::sleep_for(5ms);
            }
        });
        auto answer = std::make_shared<std::promise<json>>();
        auto list = answer->get_future();
        service->fetch_quotes(symbols, [answer](json quotes) { answer->set_value(quotes); });
        // Waits up to 120 s; without an answer, the quote count and the after-figure stay -1.
        if (list.wait_for(120s) == std::future_status::ready) {
            f.quotes = static_cast<long long>(list.get().size());
            f.extra_after = static_cast<long long>(open_descriptors()) - start;
        }
        running = false;
        sampler.join();
        f.extra_peak = peak - start;
    }
    std::string line = std::to_string(f.quotes) + " " + std::to_string(f.extra_peak) + " " +
                       std::to_string(f.extra_after) + "\n";
    (void)!write(out, line.data(), line.size());
    // _exit ends the child without atexit handlers or static destructors, so nothing of the test
    // framework runs again in it.
    _exit(0);
}

// A watch list of any length: thousands of symbols share a few dozen connections, the call
// answers, and what stays open afterwards is the pool, not a socket per symbol.
TEST(FetchQuotesAtScale, ThousandsOfSymbolsUnderTheUsualDescriptorLimit) {
    FakeServer fake;
    // One prefix route answers every chart path with the same fixture.
    fake.route({{"host", kYahoo},
                {"path_prefix", "/v8/finance/chart/"},
                {"body_file", "yahoo/chart_gc_f.json"}});
    std::vector<std::string> symbols;
    // 5,000 distinct symbols, so no download is shared.
    for (int i = 0; i < 5000; ++i) symbols.push_back(std::to_string(i) + ".JK");

    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipe_ends[0]);
        scale_child(fake, symbols, pipe_ends[1]);
    }
    // The parent keeps only the read end, so end of file arrives once the child's write end
    // closes.
    close(pipe_ends[1]);
    std::string line;
    pollfd p{pipe_ends[0], POLLIN, 0};
    char buffer[128];
    // Reads until end of file, an error, or 180 s without data.
    while (poll(&p, 1, 180'000) > 0) {
        ssize_t n = read(pipe_ends[0], buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipe_ends[0]);
    int status = 0;
    // With no line the child is killed, so waitpid cannot block forever.
    if (line.empty()) kill(child, SIGKILL);
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child died: " << status;

    ScaleFigures f;
    // All three figures must be read from the line.
    ASSERT_EQ(std::sscanf(line.c_str(), "%lld %lld %lld", &f.quotes, &f.extra_peak, &f.extra_after),
              3)
        << line;
    // The default connection cap: the peak may exceed it by a few descriptors for other uses, and
    // what stays open afterwards must not exceed it.
    const auto cap = static_cast<long long>(ClientConfig{}.max_connections);
    std::printf("quotes %lld of %zu, descriptors at most %lld above the start, %lld after\n",
                f.quotes, symbols.size(), f.extra_peak, f.extra_after);
    EXPECT_GT(f.quotes, 0) << "answered";
    EXPECT_LE(f.extra_peak, cap + 8);
    EXPECT_GE(f.extra_after, 0);
    EXPECT_LE(f.extra_after, cap);
}

}  // namespace
}  // namespace nimbara::market
