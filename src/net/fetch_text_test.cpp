/*
 * Exercises fetch_text through the real dispatcher, task pool and HTTP client against a local fake
 * server. It checks scheme refusal, status and redirect handling, the 5 MiB cap, text decoding,
 * time-outs, and that errors keep the address out. Each call blocks on a promise that the reply
 * fulfils, so results are read in order even though answers arrive on other threads.
 */
#include "net/fetch_text.hpp"

#include <gtest/gtest.h>

#include <future>

#include "core/executor.hpp"
#include "fake_server.hpp"
#include "test_env.hpp"

namespace nimbara {
namespace {

using testing::FakeServer;
using testing::MapEnv;
using namespace std::chrono_literals;

// The UTF-8 bytes of the replacement character U+FFFD, spliced into expected strings.
#define R "\xEF\xBF\xBD"

// fetch_text behind the real dispatcher and task pool, on a client sent to the fake services.
class FetchTextTest : public ::testing::Test {
  protected:
    // The environment map routes the client's connections to the fake server and gives it the
    // fake's CA file; the getter hands out this fixture's client with a 1500 ms time-out.
    FetchTextTest()
        : client(ClientConfig::from_environment(
              MapEnv{{{"NIMBARA_TEST_CONNECT_TO", fake.connect_to_text()},
                      {"NIMBARA_TEST_CA_FILE", fake.ca_file()}}})),
          dispatcher(pool) {
        register_net_commands(dispatcher, {[this]() -> HttpClient& { return client; }, 1500ms});
    }

    CommandResult call(const json& args) {
        // The promise is shared because the Reply may be copied and run on another thread; f.get()
        // waits for the single answer.
        auto p = std::make_shared<std::promise<CommandResult>>();
        auto f = p->get_future();
        EXPECT_TRUE(dispatcher.dispatch(
            "fetch_text", args, Reply([p](CommandResult r) { p->set_value(std::move(r)); })));
        return f.get();
    }
    CommandResult get(const std::string& url) { return call({{"url", url}}); }

    // Declared in construction order: the client is built from the fake's settings, and the
    // dispatcher takes the pool.
    FakeServer fake;
    HttpClient client;
    TaskPool pool{2};
    Dispatcher dispatcher;
};

TEST_F(FetchTextTest, OnlyHttpsAddressesLeaveTheHost) {
    for (const char* url : {"http://fake.test/a", "HTTPS://fake.test/a", "Https://fake.test/a",
                            "webcal://fake.test/a.ics", "https:/", "", " https://fake.test/a"}) {
        CommandResult r = get(url);
        EXPECT_FALSE(r.ok) << url;
        EXPECT_EQ(r.error, "hanya alamat https yang diizinkan") << url;
    }
    EXPECT_TRUE(fake.requests().empty());

    CommandResult bare = get("https://");
    EXPECT_FALSE(bare.ok);
    EXPECT_TRUE(bare.error.starts_with("gagal terhubung: ")) << bare.error;
    EXPECT_GT(bare.error.size(), std::string("gagal terhubung: ").size());
}

TEST_F(FetchTextTest, AnswersBodiesAndStatusFailures) {
    fake.route({{"path", "/feed.ics"},
                {"query", "k=1"},
                {"body", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"}});
    fake.route({{"path", "/empty"}, {"status", 204}});
    fake.route({{"path", "/boom"}, {"status", 500}, {"body", "{\"error\":\"details\"}"}});
    fake.route({{"path", "/missing"},
                {"status", 404},
                {"headers", {{"Content-Type", "text/html"}}},
                {"body", "<html><body>Not Found</body></html>"}});
    fake.route({{"path", "/moved"}, {"status", 301}, {"location", "/feed.ics?k=1"}});
    fake.route({{"path", "/ten"}, {"redirects", 10}, {"then", "/feed.ics?k=1"}});
    fake.route({{"path", "/eleven"}, {"redirects", 11}, {"then", "/feed.ics?k=1"}});
    fake.route({{"path", "/down"}, {"status", 302}, {"location", "http://fake.test/feed.ics?k=1"}});
    fake.route({{"path", "/packed"},
                {"headers", {{"Content-Encoding", "gzip"}}},
                {"body_hex", "1f8b0800000000000003"}});

    struct Case {
        const char* path;
        bool ok;
        std::string text;  // the body, or the error (a prefix for client descriptions)
    };
    // Up to ten redirects are followed; an eleventh, or a downgrade to http, fails as a connection
    // error; a 204 answers with an empty body; the gzip body fails as a read error whose text
    // comes from the client alone.
    const Case cases[] = {
        {"/feed.ics?k=1", true, "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"},
        {"/empty", true, ""},
        {"/boom", false, "server menjawab HTTP 500"},
        {"/missing", false, "server menjawab HTTP 404"},
        {"/moved", true, "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"},
        {"/ten", true, "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"},
        {"/eleven", false, "gagal terhubung: "},
        {"/down", false, "gagal terhubung: redirect from https to plain http refused"},
        {"/packed", false, "the server sent its answer in a coding that was not asked for"},
    };
    for (const auto& c : cases) {
        CommandResult r = get(std::string("https://fake.test") + c.path);
        EXPECT_EQ(r.ok, c.ok) << c.path << ": " << r.error;
        if (c.ok)
            EXPECT_EQ(r.value, c.text) << c.path;
        else if (c.text.ends_with(": "))
            EXPECT_TRUE(r.error.starts_with(c.text) && r.error.size() > c.text.size())
                << c.path << ": " << r.error;
        else
            EXPECT_EQ(r.error, c.text) << c.path;
    }
}

TEST_F(FetchTextTest, FiveMebibytesPassOneByteMoreDoesNot) {
    // 5,242,880 bytes is exactly kFetchTextLimit; one byte more gives the too-large text.
    fake.route({{"path", "/limit"}, {"body_repeat", {{"text", "a"}, {"count", 5'242'880}}}});
    fake.route({{"path", "/over"}, {"body_repeat", {{"text", "a"}, {"count", 5'242'881}}}});
    CommandResult at = get("https://fake.test/limit");
    ASSERT_TRUE(at.ok) << at.error;
    EXPECT_EQ(at.value.get_ref<const std::string&>().size(), 5'242'880u);
    CommandResult over = get("https://fake.test/over");
    EXPECT_FALSE(over.ok);
    EXPECT_EQ(over.error, "data terlalu besar (maks 5 MB)");
}

TEST_F(FetchTextTest, OtherEncodingsArriveWithReplacementCharacters) {
    fake.route({{"path", "/latin1"},
                {"headers", {{"Content-Type", "text/plain; charset=ISO-8859-1"}}},
                {"body_file", "text/latin1.txt"}});
    fake.route({{"path", "/broken"}, {"body_file", "text/invalid_utf8.txt"}});
    // A byte-order mark is no part of the text.
    fake.route({{"path", "/marked"}, {"body_hex", "efbbbf7b2261223a317d"}});
    // Bytes that are not valid UTF-8 come out as replacement characters, even when the header
    // names another charset.
    EXPECT_EQ(get("https://fake.test/latin1").value, "Caf" R " cr" R "me br" R "l" R "e\n");
    EXPECT_EQ(get("https://fake.test/broken").value, "ok " R R " end " R " \xF0\x9F\x98\x80\n");
    EXPECT_EQ(get("https://fake.test/marked").value, "{\"a\":1}");
}

TEST_F(FetchTextTest, SlowServersRunIntoTheTimeOut) {
    fake.route({{"path", "/hang"}, {"hang", true}});
    fake.route({{"path", "/trickle"},
                {"body", "abcdefghij"},
                {"trickle", {{"interval_ms", 400}, {"chunk", 1}}}});

    // The hang route never answers, so the time-out arrives before any head and carries the
    // connection prefix.
    CommandResult hang = get("https://fake.test/hang");
    EXPECT_FALSE(hang.ok);
    EXPECT_TRUE(hang.error.starts_with("gagal terhubung: ")) << hang.error;

    // The head came at once, so this is a body error: the client's text alone.
    CommandResult trickle = get("https://fake.test/trickle");
    EXPECT_FALSE(trickle.ok);
    EXPECT_FALSE(trickle.error.empty());
    EXPECT_FALSE(trickle.error.starts_with("gagal terhubung")) << trickle.error;
    // Ten one-byte chunks 400 ms apart take about 4 s, well past the 1500 ms time-out.
    EXPECT_NE(trickle.error.find("timed out"), std::string::npos) << trickle.error;
}

TEST_F(FetchTextTest, ConnectionErrorsDoNotRevealTheAddress) {
    // A name under .invalid cannot resolve; the error must carry the prefix but not the path.
    CommandResult r = get("https://calendar.invalid/private/basic-secret123.ics");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.starts_with("gagal terhubung: ")) << r.error;
    EXPECT_EQ(r.error.find("secret123"), std::string::npos) << r.error;
}

TEST_F(FetchTextTest, MissingUrlIsRefusedByTheArgumentCheck) {
    CommandResult r = call(json::object());
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("url"), std::string::npos);
    EXPECT_TRUE(fake.requests().empty());
}

}  // namespace
}  // namespace nimbara
