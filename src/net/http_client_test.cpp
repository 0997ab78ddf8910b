/*
 * Checks the client's observable behaviour against the local fake server. Each test registers
 * routes on the fake first, builds a client from the fixture's config (real names mapped to the
 * fake, a 1.5 s time-out), hands requests over, then compares both the result and what the fake
 * logged: targets, schemes, headers, peer ports, closed connections and proxy lines. Where several
 * requests must be in flight together, they go out through get with a shared promise per request
 * instead of the blocking fetch. Routes gated by "g" hold their answer until fake.release opens
 * the gate.
 */
#include "net/http_client.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <mutex>
#include <numeric>
#include <set>

#include "http_client_fixture.hpp"

namespace nimbara {
namespace {

using testing::FakeServer;
using testing::MapEnv;
using testing_http::fetch;
using testing_http::HttpClientTest;
using Kind = HttpResult::Kind;
using namespace std::chrono_literals;

TEST_F(HttpClientTest, SendsOnlyTheTwoHeadersToTheRealHostName) {
    fake.route({{"host", "query1.finance.yahoo.com"}, {"path", "/v1/x"}, {"body", "hi"}});
    HttpClient client(config());
    // The query is kept byte for byte, an escaped caret included, as the target check below shows.
    HttpResult r = fetch(client, "https://query1.finance.yahoo.com/v1/x?a=1&b=%5E");
    ASSERT_EQ(r.kind, Kind::Complete) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "hi");

    auto log = fake.requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["target"], "/v1/x?a=1&b=%5E");
    EXPECT_EQ(log[0]["scheme"], "https");
    std::map<std::string, std::string> headers;
    for (const auto& h : log[0]["headers"])
        headers[h[0].get<std::string>()] = h[1].get<std::string>();
    // An exact map, so any header beyond Host, User-Agent and Accept fails the test.
    EXPECT_EQ(headers, (std::map<std::string, std::string>{{"Host", "query1.finance.yahoo.com"},
                                                           {"User-Agent", kUserAgent},
                                                           {"Accept", "*/*"}}));
    // Pins the length of the User-Agent constant, so any edit to that string shows up here as
    // well.
    EXPECT_EQ(std::string(kUserAgent).size(), 107u);
}

TEST_F(HttpClientTest, StatusIsPassedOnOrRejectedWithoutTheBody) {
    fake.route({{"path", "/err"}, {"status", 500}, {"body", R"({"quotes":[]})"}});
    fake.route({{"path", "/empty"}, {"status", 204}});
    HttpClient client(config());

    HttpResult plain = fetch(client, "https://fake.test/err");
    EXPECT_EQ(plain.kind, Kind::Complete);
    EXPECT_EQ(plain.status, 500);
    EXPECT_EQ(plain.body, R"({"quotes":[]})");

    // Aggregate order is url, timeout, require_success, max_body; background and public_only keep
    // their false defaults.
    HttpRequest strict{"https://fake.test/err", std::nullopt, true, std::nullopt};
    HttpResult rejected = fetch(client, strict);
    EXPECT_EQ(rejected.kind, Kind::StatusRejected);
    EXPECT_EQ(rejected.status, 500);
    EXPECT_TRUE(rejected.body.empty());

    strict.url = "https://fake.test/empty";
    HttpResult empty = fetch(client, strict);
    // A 204 is inside 200..299, so require_success lets it through with its empty body.
    EXPECT_EQ(empty.kind, Kind::Complete);
    EXPECT_EQ(empty.status, 204);
}

// The client's default max_redirects is 10, so ten hops end at /end and the eleventh is refused.
TEST_F(HttpClientTest, FollowsTenRedirectsButNotEleven) {
    fake.route({{"path", "/end"}, {"body", "arrived"}});
    fake.route({{"path", "/ten"}, {"redirects", 10}, {"then", "/end"}});
    fake.route({{"path", "/eleven"}, {"redirects", 11}, {"then", "/end"}});
    fake.route({{"path", "/relative"}, {"status", 307}, {"location", "end"}});
    fake.route({{"path", "/ftp"}, {"status", 301}, {"location", "ftp://fake.test/file"}});
    fake.route({{"path", "/plain"}, {"status", 302}, {"location", "http://fake.test/end"}});
    fake.route(
        {{"path", "/not-followed"}, {"status", 300}, {"location", "/end"}, {"body", "choices"}});
    HttpClient client(config());

    HttpResult ten = fetch(client, "https://fake.test/ten");
    EXPECT_EQ(ten.kind, Kind::Complete) << ten.error;
    EXPECT_EQ(ten.body, "arrived");

    HttpResult eleven = fetch(client, "https://fake.test/eleven");
    EXPECT_EQ(eleven.kind, Kind::SendFailed);
    EXPECT_NE(eleven.error.find("redirects"), std::string::npos) << eleven.error;

    EXPECT_EQ(fetch(client, "https://fake.test/relative").body, "arrived");
    // A redirect to a scheme other than http or https is not followed.
    EXPECT_EQ(fetch(client, "https://fake.test/ftp").kind, Kind::SendFailed);

    // A secure request never continues in the clear; the plain address is not even asked.
    HttpResult downgraded = fetch(client, "https://fake.test/plain");
    EXPECT_EQ(downgraded.kind, Kind::SendFailed);
    EXPECT_NE(downgraded.error.find("plain http"), std::string::npos) << downgraded.error;

    HttpResult choices = fetch(client, "https://fake.test/not-followed");
    // A 300 is passed on as a final answer, its Location ignored.
    EXPECT_EQ(choices.status, 300);
    EXPECT_EQ(choices.body, "choices");

    // Eleven hops of the chain were asked for, then the chain was abandoned.
    int eleven_hops = 0;
    for (const auto& r : fake.requests()) {
        if (r["target"].get<std::string>().starts_with("/eleven")) ++eleven_hops;
        EXPECT_EQ(r["scheme"], "https") << r["target"];
    }
    // The first request plus ten followed redirects make 11 requests under /eleven; the eleventh
    // Location is never asked.
    EXPECT_EQ(eleven_hops, 11);
}

// A redirect may not turn a request for a service into one for another program on this machine;
// a request that began at a local port may move about that port only.
TEST_F(HttpClientTest, RedirectsLeadToThisMachineOnlyAtThePortAsked) {
    std::string http = std::to_string(fake.http_port());
    std::string proxy = std::to_string(fake.proxy_port());  // stands for any other local program
    fake.route({{"path", "/end"}, {"body", "arrived"}});
    fake.route({{"path", "/elsewhere"},
                {"status", 302},
                {"location", "https://query1.finance.yahoo.com/end"}});
    fake.route({{"path", "/to-name"}, {"status", 302}, {"location", "http://sneaky.test/x"}});
    // Six local spellings, each under both schemes, give twelve routes named by the path lambda,
    // such as "/https0" to "/http5".
    const std::vector<std::string> refused = {
        "127.0.0.1:" + proxy, "localhost:" + proxy, "[::1]:" + proxy,
        "0.0.0.0:" + proxy,   "127.1.2.3:" + proxy, "admin.localhost:" + proxy,
    };
    auto path = [](std::string scheme, std::size_t i) { return "/" + scheme + std::to_string(i); };
    for (const std::string scheme : {"https", "http"}) {
        for (std::size_t i = 0; i < refused.size(); ++i) {
            std::string location = scheme;
            location.append("://").append(refused[i]).append("/x");
            fake.route({{"path", path(scheme, i)}, {"status", 302}, {"location", location}});
        }
    }
    ClientConfig c = config();
    // A name that resolves to this machine is caught where it connects, before it is asked.
    c.connect_to.push_back("sneaky.test:80:127.0.0.1:" + proxy);
    HttpClient client(c);

    for (const std::string scheme : {"https", "http"}) {
        for (std::size_t i = 0; i < refused.size(); ++i) {
            std::string url = scheme + "://fake.test" + path(scheme, i);
            HttpResult res = fetch(client, url);
            EXPECT_EQ(res.kind, Kind::SendFailed) << url << " -> " << refused[i];
            EXPECT_NE(res.error.find("local address"), std::string::npos) << res.error;
        }
    }
    HttpResult named = fetch(client, "http://fake.test/to-name");
    EXPECT_EQ(named.kind, Kind::SendFailed);
    EXPECT_NE(named.error.find("local address"), std::string::npos) << named.error;
    // The proxy's port stands for the other program here, so an empty log shows that no refused
    // redirect reached it.
    EXPECT_TRUE(fake.proxy_requests().empty()) << fake.proxy_requests()[0];

    // Begun at a local port, the request may move about that port; a service may send it on to
    // another service (here both names lead to the same fake).
    fake.route(
        {{"path", "/same"}, {"status", 302}, {"location", "http://localhost:" + http + "/end"}});
    EXPECT_EQ(fetch(client, "http://127.0.0.1:" + http + "/same").body, "arrived");
    EXPECT_EQ(fetch(client, "https://fake.test/elsewhere").body, "arrived");
}

TEST_F(HttpClientTest, AnAnswerInACodingNotAskedForOrOfUnclearLengthIsAReadFailure) {
    struct Case {
        const char* name;
        const char* header;
        const char* value;
        const char* fault;  // a word of the error, or null when the answer reads
    };
    // The fake adds the body's own length (10) after the route's headers.
    const Case cases[] = {
        {"gzip", "Content-Encoding", "gzip", "coding"},
        {"upper", "Content-Encoding", "GZIP", "coding"},
        {"brotli", "Content-Encoding", "br", "coding"},
        {"stacked", "Content-Encoding", "identity, deflate", "coding"},
        {"folded", "Content-Encoding", "identity\r\n gzip", "coding"},
        {"folded-onto-empty", "Content-Encoding", "\r\n\tgzip", "coding"},
        {"identity", "Content-Encoding", "identity", nullptr},
        {"empty", "Content-Encoding", "", nullptr},
        {"folded-identity", "Content-Encoding", "\r\n identity", nullptr},
        {"two-lengths", "Content-Length", "3", "lengths"},
        {"two-lengths-listed", "Content-Length", "10, 3", "lengths"},
        {"length-folded", "Content-Length", "10\r\n 3", "lengths"},
        {"same-length-twice", "Content-Length", "10", nullptr},
        {"one-length-listed", "Content-Length", "10 , 010", nullptr},
    };
    // Every case shares one 10-byte body; only the added header differs.
    for (const Case& c : cases)
        fake.route({{"path", std::string("/") + c.name},
                    {"headers", {{c.header, c.value}}},
                    {"body_hex", "1f8b08000000000000ff"}});
    // A redirect's own body is skipped, so its coding does not matter.
    fake.route({{"path", "/moved"},
                {"status", 301},
                {"headers", {{"Content-Encoding", "gzip"}}},
                {"location", "/identity"}});
    HttpClient client(config());
    // The redirect carries a gzip coding but lands on /identity, whose answer reads.
    EXPECT_EQ(fetch(client, "https://fake.test/moved").kind, Kind::Complete);
    for (const Case& c : cases) {
        HttpResult r = fetch(client, std::string("https://fake.test/") + c.name);
        EXPECT_EQ(r.kind, c.fault ? Kind::ReadFailed : Kind::Complete) << c.name;
        // A failing case yields no body at all, not the bytes that came before the fault.
        EXPECT_EQ(r.body.size(), c.fault ? 0u : 10u) << c.name;
        if (c.fault) {
            EXPECT_NE(r.error.find(c.fault), std::string::npos) << c.name << ": " << r.error;
        }
    }
}

// With the fixture's 1500 ms time-out, /hang never sends a head, while /trickle sends one and then
// a byte every 400 ms, about 4 s for ten bytes.
TEST_F(HttpClientTest, TimeOutBeforeTheHeadIsASendFailureAfterItAReadFailure) {
    fake.route({{"path", "/hang"}, {"hang", true}});
    fake.route({{"path", "/trickle"},
                {"body", "0123456789"},
                {"trickle", {{"interval_ms", 400}, {"chunk", 1}}}});
    HttpClient client(config());

    HttpResult hang = fetch(client, "https://fake.test/hang");
    EXPECT_EQ(hang.kind, Kind::SendFailed);
    EXPECT_FALSE(hang.error.empty());

    HttpResult trickle = fetch(client, "https://fake.test/trickle");
    EXPECT_EQ(trickle.kind, Kind::ReadFailed);
    EXPECT_NE(trickle.error.find("timed out"), std::string::npos) << trickle.error;

    // A request's own time-out replaces the client's.
    HttpRequest patient{"https://fake.test/trickle", 6s, false, std::nullopt};
    // Six seconds covers the roughly 4 s trickle, so the whole body arrives.
    EXPECT_EQ(fetch(client, patient).body, "0123456789");
}

TEST_F(HttpClientTest, BodyLimitStopsAtTheFirstByteTooMany) {
    fake.route({{"path", "/exact"}, {"body_repeat", {{"text", "x"}, {"count", 1000}}}});
    fake.route({{"path", "/over"}, {"body_repeat", {{"text", "x"}, {"count", 1001}}}});
    HttpClient client(config());
    // A max_body of 1000: exactly 1000 bytes pass, and 1001 is one byte too many.
    HttpRequest r{"https://fake.test/exact", std::nullopt, false, 1000};
    EXPECT_EQ(fetch(client, r).body.size(), 1000u);
    r.url = "https://fake.test/over";
    EXPECT_EQ(fetch(client, r).kind, Kind::TooLarge);
}

TEST_F(HttpClientTest, CertificatesAreVerified) {
    fake.route({{"path", "/x"}, {"body", "secret"}});
    ClientConfig untrusting = config();
    // The request fails during the TLS handshake, so the fake never logs it.
    untrusting.ca_file.clear();  // the system's authorities do not know the test one
    HttpClient client(untrusting);
    HttpResult r = fetch(client, "https://fake.test/x");
    EXPECT_EQ(r.kind, Kind::SendFailed);
    EXPECT_TRUE(r.body.empty());
    EXPECT_TRUE(fake.requests().empty());
}

TEST_F(HttpClientTest, ErrorsNeverQuoteTheAddress) {
    HttpClient client(config());
    // No mapping for this port and no name service: the connection itself fails.
    HttpResult r = fetch(client, "https://fake.test:1/cal/private-token.ics?key=hunter2");
    EXPECT_EQ(r.kind, Kind::SendFailed);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(r.error.find("private-token"), std::string::npos) << r.error;
    EXPECT_EQ(r.error.find("hunter2"), std::string::npos) << r.error;
}

// Under the default caps, 32 per host and 48 in all, all 24 slow requests fit at once, each on its
// own connection with a distinct peer port.
TEST_F(HttpClientTest, ManyRequestsRunTogetherOnPooledConnections) {
    fake.route({{"path", "/slow"}, {"delay_ms", 300}, {"body", "done"}});
    fake.route({{"path", "/fast"}, {"body", "ok"}});
    HttpClient client(config());

    std::vector<std::future<HttpResult>> pending;
    for (int i = 0; i < 24; ++i) {
        auto p = std::make_shared<std::promise<HttpResult>>();
        pending.push_back(p->get_future());
        client.get({"https://query1.finance.yahoo.com/slow?i=" + std::to_string(i), std::nullopt,
                    false, std::nullopt},
                   [p](HttpResult r) { p->set_value(std::move(r)); });
    }
    for (auto& f : pending) EXPECT_EQ(f.get().body, "done");

    // Requests one after another reuse the connection.
    fetch(client, "https://fake.test/fast");
    fetch(client, "https://fake.test/fast");
    std::set<int> slow_ports;
    std::vector<int> fast_ports;
    for (const auto& r : fake.requests()) {
        if (r["target"].get<std::string>().starts_with("/slow"))
            slow_ports.insert(r["peer_port"].get<int>());
        else
            fast_ports.push_back(r["peer_port"].get<int>());
    }
    EXPECT_EQ(slow_ports.size(), 24u) << "all 24 were in flight at once, one connection each";
    ASSERT_EQ(fast_ports.size(), 2u);
    EXPECT_EQ(fast_ports[0], fast_ports[1]);
}

// Past the caps requests wait their turn, each host on its own: a long list for one service
// neither opens a connection per request nor holds up a request for another.
TEST_F(HttpClientTest, CapsKeepConnectionsFewAndHostsFromStarvingEachOther) {
    fake.route({{"path", "/held"}, {"sse", {{{"gate", "g"}}, {{"raw", "done"}}}}});
    fake.route({{"path", "/other"}, {"body", "other"}});
    ClientConfig c = config();
    c.max_host_connections = 3;
    c.max_connections = 4;
    c.timeout = 20s;
    HttpClient client(c);
    auto send = [&](const std::string& url) {
        // The promise sits behind a shared_ptr because std::function needs a copyable callback and
        // a promise cannot be copied.
        auto p = std::make_shared<std::promise<HttpResult>>();
        client.get({url, std::nullopt, false, std::nullopt},
                   [p](HttpResult r) { p->set_value(std::move(r)); });
        return p->get_future();
    };
    auto held = [&] {
        std::size_t n = 0;
        // Counts every request except /other, that is, the held ones the fake has received.
        for (const auto& r : fake.requests()) n += r["target"].get<std::string>() != "/other";
        return n;
    };

    std::vector<std::future<HttpResult>> pending;
    for (int i = 0; i < 8; ++i)
        pending.push_back(send("https://fake.test/held?i=" + std::to_string(i)));
    // Waits up to 250 × 20 ms for the first three, then 300 ms more so a wrongly admitted fourth
    // would have time to show.
    for (int i = 0; i < 250 && held() < 3; ++i) std::this_thread::sleep_for(20ms);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(held(), 3u) << "three in flight to the host, the rest waiting";

    std::future<HttpResult> other = send("https://query1.finance.yahoo.com/other");
    // The request to the other host takes the fourth total slot at once instead of queueing behind
    // the five waiting held requests.
    ASSERT_EQ(other.wait_for(5s), std::future_status::ready) << "not stuck behind the others";
    EXPECT_EQ(other.get().body, "other");

    fake.release("g");
    // Opening the gate frees slots one by one until all eight have been sent.
    for (auto& f : pending) EXPECT_EQ(f.get().body, "done");
    EXPECT_EQ(held(), 8u);
}

// A refresh's many downloads never hold up a request someone waits on: it takes the host's next
// free connection, ahead of every background one that came before it.
TEST_F(HttpClientTest, ARequestGoesAheadOfBackgroundDownloadsToItsHost) {
    fake.route({{"path", "/held"}, {"sse", {{{"gate", "g"}}, {{"raw", "done"}}}}});
    fake.route({{"path_prefix", "/t"}, {"body", "ok"}});
    ClientConfig c = config();
    // One connection per host: while /held occupies it, every later request waits in the host's
    // queue.
    c.max_host_connections = 1;
    c.timeout = 20s;
    HttpClient client(c);
    std::vector<std::future<HttpResult>> pending;
    auto send = [&](const std::string& path, bool background) {
        auto p = std::make_shared<std::promise<HttpResult>>();
        pending.push_back(p->get_future());
        HttpRequest request{"https://fake.test" + path, std::nullopt, false, std::nullopt};
        request.background = background;
        client.get(std::move(request), [p](HttpResult r) { p->set_value(std::move(r)); });
    };
    send("/held", false);
    // Waits until /held is really on the connection, so none of the four below can take it.
    for (int i = 0; i < 250 && fake.requests().empty(); ++i) std::this_thread::sleep_for(20ms);
    send("/t/background-1", true);
    send("/t/asked-1", false);
    send("/t/background-2", true);
    // Each request someone waits on is placed before the first background one: [bg1], then [a1,
    // bg1], then [a1, bg1, bg2], then [a1, a2, bg1, bg2].
    send("/t/asked-2", false);
    fake.release("g");
    for (auto& f : pending) EXPECT_EQ(f.get().kind, Kind::Complete);
    std::vector<std::string> order;
    for (const auto& r : fake.requests()) order.push_back(r["target"].get<std::string>());
    EXPECT_EQ(order, (std::vector<std::string>{"/held", "/t/asked-1", "/t/asked-2",
                                               "/t/background-1", "/t/background-2"}));
}

// The time-out counts from the hand-over: a request that waits for a slot is not kept longer.
TEST_F(HttpClientTest, WaitingForASlotCountsAgainstTheTimeOut) {
    fake.route({{"path", "/slow"}, {"delay_ms", 600}, {"body", "done"}});
    ClientConfig c = config();
    c.max_host_connections = 1;
    c.timeout = 1000ms;
    HttpClient client(c);
    std::vector<std::future<HttpResult>> pending;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) {
        auto p = std::make_shared<std::promise<HttpResult>>();
        pending.push_back(p->get_future());
        client.get(
            {"https://fake.test/slow?i=" + std::to_string(i), std::nullopt, false, std::nullopt},
            [p](HttpResult r) { p->set_value(std::move(r)); });
    }
    EXPECT_EQ(pending[0].get().body, "done");
    for (std::size_t i = 1; i < pending.size(); ++i) {
        HttpResult r = pending[i].get();
        EXPECT_EQ(r.kind, Kind::SendFailed) << i;
        EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
    }
    // A generous bound: every answer is due by about 1000 ms after hand-over.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
    // Only the first two reached the fake; the third failed without ever being sent.
    EXPECT_EQ(fake.requests().size(), 2u) << "the third never had a slot in time";
}

TEST_F(HttpClientTest, AnIdleClientClosesItsConnections) {
    fake.route({{"path", "/fast"}, {"body", "ok"}});
    ClientConfig c = config();
    // After one idle second the client's loop replaces its multi handle, which closes every pooled
    // connection.
    c.idle_seconds = 1;
    HttpClient client(c);
    fetch(client, "https://fake.test/fast");
    int port = fake.requests()[0]["peer_port"].get<int>();
    auto closed = [&] {
        for (int p : fake.closed_connections())
            if (p == port) return true;
        return false;
    };
    // Checked right after the fetch, before the idle second has passed.
    EXPECT_FALSE(closed()) << "kept open for reuse";
    // Polls for up to 100 × 50 ms, five seconds, for the fake to see the close.
    for (int i = 0; i < 100 && !closed(); ++i) std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(closed()) << "closed by the client after its idle time";
}

TEST_F(HttpClientTest, ShuttingDownAnswersWhatIsStillInFlight) {
    fake.route({{"path", "/hang"}, {"hang", true}});
    auto client = std::make_unique<HttpClient>(config());
    auto p = std::make_shared<std::promise<HttpResult>>();
    auto f = p->get_future();
    // A 60 s time-out, so only the shutdown can end this request.
    client->get({"https://fake.test/hang", 60s, false, std::nullopt},
                [p](HttpResult r) { p->set_value(std::move(r)); });
    while (fake.requests().empty()) std::this_thread::sleep_for(10ms);
    // The destructor stops the loop, which removes the active transfer and answers it as failed
    // before the thread is joined.
    client.reset();
    HttpResult r = f.get();
    EXPECT_EQ(r.kind, Kind::SendFailed);
}

TEST_F(HttpClientTest, AnUnparseableAddressIsASendFailure) {
    HttpClient client(config());
    // The URL is malformed: empty host, a space in the name, or no scheme at all. Each still gets
    // exactly one failed answer rather than an exception.
    for (const char* url : {"https://", "https://exa mple.com/", "not an address"})
        EXPECT_EQ(fetch(client, url).kind, Kind::SendFailed) << url;
}

}  // namespace
}  // namespace nimbara
