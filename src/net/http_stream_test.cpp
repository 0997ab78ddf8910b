#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <map>
#include <thread>

#include "child_process.hpp"
#include "fake_server.hpp"
#include "net/http_client.hpp"
#include "test_env.hpp"

namespace nimbara {
namespace {

using testing::FakeServer;
using testing::MapEnv;
using Kind = StreamEnd::Kind;
using namespace std::chrono_literals;

// What one stream delivered; filled on the client's thread, read once `end` is set.
struct Seen {
    std::vector<long> heads;
    std::string body;
    std::atomic<int> polls{0};
    std::promise<StreamEnd> end;
};

StreamHandlers handlers(std::shared_ptr<Seen> seen, std::function<bool()> poll = {},
                        std::function<bool(std::string_view)> chunk = {}) {
    StreamHandlers h;
    h.head = [seen](long status) { seen->heads.push_back(status); };
    h.chunk = [seen, chunk](std::string_view bytes) {
        seen->body.append(bytes);
        return chunk ? chunk(bytes) : true;
    };
    h.poll = [seen, poll] {
        ++seen->polls;
        return poll ? poll() : true;
    };
    h.end = [seen](StreamEnd e) { seen->end.set_value(std::move(e)); };
    return h;
}

std::map<std::string, std::string> headers_of(const nlohmann::json& request) {
    std::map<std::string, std::string> out;
    for (const auto& h : request["headers"]) out[h[0]] = h[1];
    return out;
}

class HttpStreamTest : public ::testing::Test {
  protected:
    HttpStreamTest()
        : client(ClientConfig::from_environment(
              MapEnv{{{"NIMBARA_TEST_CONNECT_TO", fake.connect_to_text()},
                      {"NIMBARA_TEST_CA_FILE", fake.ca_file()}}})) {}

    StreamEnd post(StreamRequest request, std::shared_ptr<Seen> seen,
                   std::function<bool()> poll = {},
                   std::function<bool(std::string_view)> chunk = {}) {
        auto end = seen->end.get_future();
        client.post_stream(std::move(request), handlers(seen, std::move(poll), std::move(chunk)));
        EXPECT_EQ(end.wait_for(10s), std::future_status::ready);
        return end.get();
    }

    FakeServer fake;
    HttpClient client;
};

TEST_F(HttpStreamTest, PostsOnAFreshConnectionWithOnlyItsOwnHeaders) {
    fake.route({{"path", "/s"}, {"sse", {{{"raw", "data: 1\n"}}, {{"raw", "data: 2\n"}}}}});
    StreamRequest request{"https://fake.test/s", {"Content-Type: application/json"}, "{\"a\":1}"};
    for (int round = 0; round < 2; ++round) {
        auto seen = std::make_shared<Seen>();
        StreamEnd end = post(request, seen);
        EXPECT_EQ(end.kind, Kind::Finished) << end.error;
        EXPECT_EQ(seen->heads, std::vector<long>{200});
        EXPECT_EQ(seen->body, "data: 1\ndata: 2\n");
    }
    auto log = fake.requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0]["method"], "POST");
    EXPECT_EQ(log[0]["body"], "{\"a\":1}");
    EXPECT_EQ(headers_of(log[0]),
              (std::map<std::string, std::string>{{"Host", "fake.test"},
                                                  {"Accept", "*/*"},
                                                  {"Content-Type", "application/json"},
                                                  {"Content-Length", "7"}}));
    EXPECT_NE(log[0]["peer_port"], log[1]["peer_port"]) << "a stream never reuses a connection";
    EXPECT_TRUE(fake.closed_within(log[0]["peer_port"], 2s));
}

TEST_F(HttpStreamTest, ErrorStatusesEndWithTheirBodyAndNoRedirectIsFollowed) {
    fake.route({{"path", "/401"}, {"status", 401}, {"body", R"({"error":{"message":"no"}})"}});
    fake.route({{"path", "/307"},
                {"status", 307},
                {"location", "https://fake.test/there"},
                {"body", "moved"}});
    fake.route({{"path", "/there"}, {"body", "followed"}});
    fake.route(
        {{"path", "/big"}, {"status", 500}, {"body_repeat", {{"text", "e"}, {"count", 5000}}}});
    struct Case {
        std::string path;
        long status;
        std::string body;
    } cases[] = {{"/401", 401, R"({"error":{"message":"no"}})"},
                 {"/307", 307, "moved"},
                 {"/big", 500, std::string(1000, 'e')}};
    for (const auto& c : cases) {
        auto seen = std::make_shared<Seen>();
        StreamRequest request{"https://fake.test" + c.path, {}, ""};
        request.max_error_body = 1000;
        StreamEnd end = post(request, seen);
        EXPECT_EQ(end.kind, Kind::ErrorStatus) << c.path;
        EXPECT_EQ(end.status, c.status);
        EXPECT_EQ(end.body, c.body);
        EXPECT_TRUE(seen->heads.empty() && seen->body.empty()) << "error bodies are not chunks";
    }
    for (const auto& r : fake.requests()) EXPECT_NE(r["target"], "/there");
}

TEST_F(HttpStreamTest, HandlersStopAStreamAtAChunkOrAQuietPoll) {
    fake.route({{"path", "/hold"}, {"sse", {{{"raw", "first\n"}}, {{"hold", true}}}}});
    auto polled = std::make_shared<Seen>();
    auto t0 = std::chrono::steady_clock::now();
    StreamEnd quiet = post({"https://fake.test/hold", {}, ""}, polled, [] { return false; });
    EXPECT_EQ(quiet.kind, Kind::Stopped);
    EXPECT_EQ(polled->body, "first\n");
    EXPECT_EQ(polled->polls, 1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 3s);

    // A stop while an error body trickles in still ends with the error status. The rest of the
    // body is held back until the client leaves, so only the quiet poll can end this one.
    fake.route(
        {{"path", "/slow-error"}, {"status", 503}, {"sse", {{{"raw", "busy"}}, {{"hold", true}}}}});
    StreamEnd error = post({"https://fake.test/slow-error", {}, ""}, std::make_shared<Seen>(),
                           [] { return false; });
    EXPECT_EQ(error.kind, Kind::ErrorStatus);
    EXPECT_EQ(error.status, 503);
    EXPECT_EQ(error.body, "busy");

    auto chunked = std::make_shared<Seen>();
    StreamEnd stopped = post({"https://fake.test/hold", {}, ""}, chunked, {},
                             [](std::string_view) { return false; });
    EXPECT_EQ(stopped.kind, Kind::Stopped);
    auto log = fake.requests();
    ASSERT_EQ(log.size(), 3u);
    for (const auto& r : log) EXPECT_TRUE(fake.closed_within(r["peer_port"], 2s));
}

// A caller that cannot take chunks pauses the transfer, not the client: a download on the same
// client is answered meanwhile, a poll can still stop the stream, and once ready it gets every
// byte.
TEST_F(HttpStreamTest, ACallerNotReadyPausesTheTransferAndLosesNothing) {
    fake.route({{"path", "/steps"},
                {"sse", {{{"raw", "one\n"}}, {{"raw", "two\n"}}, {{"raw", "three\n"}}}}});
    fake.route({{"path", "/other"}, {"body", "other"}});
    auto ready = std::make_shared<std::atomic<bool>>(false);
    auto seen = std::make_shared<Seen>();
    auto end = seen->end.get_future();
    StreamHandlers h = handlers(seen);
    h.ready = [ready] { return ready->load(); };
    client.post_stream({"https://fake.test/steps", {}, ""}, std::move(h));

    auto other = std::make_shared<std::promise<HttpResult>>();
    auto answered = other->get_future();
    client.get({"https://fake.test/other", std::nullopt, false, std::nullopt},
               [other](HttpResult r) { other->set_value(std::move(r)); });
    ASSERT_EQ(answered.wait_for(3s), std::future_status::ready);
    EXPECT_EQ(answered.get().body, "other");
    EXPECT_EQ(end.wait_for(300ms), std::future_status::timeout) << "held while not ready";
    *ready = true;
    ASSERT_EQ(end.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(end.get().kind, Kind::Finished);
    EXPECT_EQ(seen->body, "one\ntwo\nthree\n");

    // Paused, a quiet poll still ends it.
    auto stopped = std::make_shared<Seen>();
    auto stopped_end = stopped->end.get_future();
    StreamHandlers never = handlers(stopped, [] { return false; });
    never.ready = [] { return false; };
    client.post_stream({"https://fake.test/steps", {}, ""}, std::move(never));
    ASSERT_EQ(stopped_end.wait_for(3s), std::future_status::ready);
    EXPECT_EQ(stopped_end.get().kind, Kind::Stopped);
    EXPECT_EQ(stopped->body, "");
}

// The web engine starts its processes while the host's connections are open; a stopped stream
// must still end at the server rather than live on in a child that inherited its socket.
TEST_F(HttpStreamTest, AStreamStoppedAfterAProgramStartedEndsAtTheServer) {
    fake.route({{"path", "/hold"}, {"sse", {{{"raw", "first\n"}}, {{"hold", true}}}}});
    auto seen = std::make_shared<Seen>();
    auto end = seen->end.get_future();
    std::atomic<bool> stop{false};
    std::promise<void> first;
    // Plain HTTP: over TLS the client's closing words would tell the server even then.
    client.post_stream({"http://fake.test/hold", {}, ""}, handlers(
                                                              seen, [&stop] { return !stop; },
                                                              [&first](std::string_view) {
                                                                  first.set_value();
                                                                  return true;
                                                              }));
    ASSERT_EQ(first.get_future().wait_for(10s), std::future_status::ready);
    testing::ChildProcess child({"/bin/cat"});
    stop = true;
    ASSERT_EQ(end.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(end.get().kind, Kind::Stopped);
    auto log = fake.requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(fake.closed_within(log[0]["peer_port"], 2s));
    child.stop();
}

TEST_F(HttpStreamTest, FailuresBeforeAndAfterTheHead) {
    fake.route({{"path", "/cut"}, {"sse", {{{"raw", "part\n"}}, {{"cut", true}}}}});
    auto cut = std::make_shared<Seen>();
    StreamEnd read = post({"https://fake.test/cut", {}, ""}, cut);
    EXPECT_EQ(read.kind, Kind::ReadFailed);
    EXPECT_EQ(cut->body, "part\n");
    EXPECT_FALSE(read.error.empty());

    StreamEnd send = post({"https://127.0.0.1:1/x", {}, ""}, std::make_shared<Seen>());
    EXPECT_EQ(send.kind, Kind::SendFailed);
    EXPECT_EQ(send.error.find("127.0.0.1:1"), std::string::npos);
}

}  // namespace
}  // namespace nimbara
