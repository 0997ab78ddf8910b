#include "ai/chat.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <thread>

#include "ai/fake_credential_store.hpp"
#include "ai/secrets.hpp"
#include "fake_server.hpp"
#include "test_env.hpp"

namespace nimbara::ai {
namespace {

using namespace std::chrono_literals;
using testing::FakeServer;
using testing::MapEnv;

// One emitted event as the sink received it; tests match on payload["id"] to tell chats apart.
struct Event {
    std::string name;
    json payload;
};

// Records events from any thread; lets a test wait for a chat's end.
class Recorder final : public EventSink {
  public:
    // Stands for the page: false while it is far behind.
    std::atomic<bool> room{true};
    // Read by the service on its own threads, which is why room is atomic; a test flips it to
    // pause and resume a stream.
    bool has_room() const override { return room; }

    // Appends under the mutex and wakes every waiter, so wait_done rechecks its predicate after
    // each event of any chat.
    Status emit(std::string_view name, json payload) override {
        std::lock_guard lock(mutex_);
        events_.push_back({std::string(name), std::move(payload)});
        changed_.notify_all();
        return {};
    }

    // The events of one chat once its done event is in, checked to be the only and last one.
    std::vector<Event> wait_done(const std::string& id, std::chrono::milliseconds limit = 10s) {
        std::unique_lock lock(mutex_);
        // The predicate rescans all events on each wake-up and returns true once any done event
        // carries this id; on timeout done stays false.
        bool done = changed_.wait_for(lock, limit, [&] {
            for (const auto& e : events_)
                if (e.name == "ai://done" && e.payload["id"] == id) return true;
            return false;
        });
        // A missing done only records a failure; the events seen so far are still returned so the
        // later checks report what did arrive.
        EXPECT_TRUE(done) << "no ai://done for " << id;
        std::vector<Event> mine;
        for (const auto& e : events_)
            if (e.payload["id"] == id) mine.push_back(e);
        // A chat must end with exactly one done after its deltas: any event after done, or any
        // other name before it, fails here.
        if (!mine.empty()) {
            EXPECT_EQ(mine.back().name, "ai://done");
            for (std::size_t i = 0; i + 1 < mine.size(); ++i) EXPECT_EQ(mine[i].name, "ai://delta");
        }
        return mine;
    }

    // Polled by tests in sleep loops to learn that a chat has emitted its first event before they
    // cancel it or release its peer.
    std::size_t count(const std::string& id) {
        std::lock_guard lock(mutex_);
        std::size_t n = 0;
        for (const auto& e : events_) n += e.payload["id"] == id;
        return n;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> events_;
};

// Delta texts in arrival order, so a test can compare the exact split the stream produced.
std::vector<std::string> texts(const std::vector<Event>& events) {
    std::vector<std::string> out;
    for (const auto& e : events)
        if (e.name == "ai://delta") out.push_back(e.payload["text"]);
    return out;
}

// With no events the result is the string "no events", so a test that expects a null error fails
// visibly instead of passing.
json error_of(const std::vector<Event>& events) {
    return events.empty() ? json("no events") : events.back().payload["error"];
}

// Lowercase hex, two digits per byte, high nibble first: byte 0xC3 becomes "c3". A half of a
// multibyte character is not valid UTF-8 and cannot be dumped as a JSON string, so such bytes
// reach the fake as hex.
std::string hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) out.append({kDigits[b >> 4], kDigits[b & 15]});
    return out;
}

// The script is an array of steps; the kinds used here are raw text, hex bytes, cut, a named gate,
// and hold.
json sse(std::initializer_list<json> steps) {
    return json(steps);
}

// One SSE data event whose choices[0].delta.content holds text, ended by the blank line that
// closes an event.
std::string openai_line(const std::string& text) {
    return std::string("data: ")
        .append(json{{"choices", {{{"delta", {{"content", text}}}}}}}.dump())
        .append("\n\n");
}

// One SSE data event of type content_block_delta with a text_delta payload.
std::string anthropic_line(const std::string& text) {
    json event = {{"type", "content_block_delta"},
                  {"delta", {{"type", "text_delta"}, {"text", text}}}};
    return std::string("data: ").append(event.dump()).append("\n\n");
}

class ChatTest : public ::testing::Test {
  protected:
    // The getter hands ChatService the client only when a chat asks for it. Members are destroyed
    // in reverse order of declaration, so chats goes before the pool, the client, the store, the
    // sink and the fake that it uses.
    ChatTest() {
        MapEnv env{{{"NIMBARA_TEST_CONNECT_TO", fake.connect_to_text()},
                    {"NIMBARA_TEST_CA_FILE", fake.ca_file()}}};
        client = std::make_unique<HttpClient>(ClientConfig::from_environment(env));
        chats = ChatService::create(store, events, pool,
                                    {[this]() -> HttpClient& { return *client; }, 2000ms});
    }

    void key(const std::string& provider, const std::string& value) {
        ASSERT_TRUE(store_secret(store, "ai-" + provider, value).ok());
    }

    std::vector<Event> chat(const std::string& id, const std::string& provider,
                            const std::string& base) {
        start(id, provider, base);
        return events.wait_done(id);
    }

    void start(const std::string& id, const std::string& provider, const std::string& base) {
        // Every chat sends model "m", system "sys" and one user message "hi"; the request bodies
        // checked below depend on these.
        chats->start({id, provider, base, "m", "sys", {{"user", "hi"}}});
    }

    // The requests the fake saw for one path.
    nlohmann::json requests_to(const std::string& path) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& r : fake.requests())
            if (r["target"] == path) out.push_back(r);
        return out;
    }

    FakeServer fake;
    Recorder events;
    FakeCredentialStore store;
    std::unique_ptr<HttpClient> client;
    TaskPool pool{2};
    std::shared_ptr<ChatService> chats;
};

const std::string kAnthropicBase = "https://api.anthropic.com";
const std::string kOpenAiBase = "https://api.openai.com/v1";

// The stream is split between the two bytes of one character and is read up to message_stop; a
// delta after that stop must never reach the page.
TEST_F(ChatTest, StreamsAnAnthropicAnswerSplitAnywhere) {
    key("anthropic", "sk-ant");
    std::string both = anthropic_line("Hal\xC3\xA9") + anthropic_line("!");
    // find gives the character's first byte and +1 puts the cut between its two bytes, so the
    // first chunk ends in half a character.
    std::size_t inside = both.find("\xC3\xA9") + 1;
    fake.route({{"host", "api.anthropic.com"},
                {"path", "/v1/messages"},
                {"sse", sse({{{"raw", "event: message_start\n"}},
                             {{"hex", hex(both.substr(0, inside))}},
                             {{"hex", hex(both.substr(inside))}},
                             {{"raw", "data: {\"type\":\"message_stop\"}\n\n"}},
                             {{"raw", anthropic_line("ignored")}}})}});
    // The base carries spaces and trailing slashes, yet the request still has to land on
    // /v1/messages.
    auto got = chat("a1", "anthropic", " https://api.anthropic.com/// ");
    EXPECT_EQ(texts(got), (std::vector<std::string>{"Hal\xC3\xA9", "!"}));
    EXPECT_EQ(error_of(got), nullptr);

    auto sent = requests_to("/v1/messages");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["method"], "POST");
    // nlohmann::json dumps object keys sorted, so the expected body lists them alphabetically.
    // max_tokens 2048 comes from the service, not from the request.
    EXPECT_EQ(
        sent[0]["body"],
        R"({"max_tokens":2048,"messages":[{"content":"hi","role":"user"}],"model":"m","stream":true,"system":"sys"})");
    std::map<std::string, std::string> headers;
    for (const auto& h : sent[0]["headers"]) headers[h[0]] = h[1];
    // The map must match exactly, so any added or missing header fails, not only a wrong value.
    EXPECT_EQ(headers, (std::map<std::string, std::string>{{"Host", "api.anthropic.com"},
                                                           {"Accept", "*/*"},
                                                           {"x-api-key", "sk-ant"},
                                                           {"anthropic-version", "2023-06-01"},
                                                           {"Content-Type", "application/json"},
                                                           {"Content-Length", "104"}}));
}

// Each case gets its own path and chat id (c0, c1, …) on one fixture, so earlier routes and events
// stay in place while later cases run.
TEST_F(ChatTest, AnswersAndFailuresEndAsThePageExpects) {
    key("openai", "sk-oa");
    // 6 + 300 + 7 = 313 characters, so the error shows only the first 240 and the cut is visible.
    std::string page = std::string("<html>").append(300, 'p').append("</html>");
    struct Case {
        std::string path;
        json route;
        std::vector<std::string> deltas;
        json error;
    } cases[] = {
        {"/v1/ok",
         {{"sse", sse({{{"raw", openai_line("a")}},
                       {{"raw", openai_line("")}},
                       {{"raw", openai_line("b")}},
                       {{"raw", "data: [DONE]\n\n"}}})}},
         {"a", "b"},
         nullptr},
        {"/v1/nodata", {{"body", R"({"choices":[]})"}}, {}, nullptr},
        {"/v1/error-line",
         {{"sse", sse({{{"raw", openai_line("x")}},
                       {{"raw", "data: {\"error\":{\"message\":\"quota\"}}\n"}}})}},
         {"x"},
         "quota"},
        {"/v1/429",
         {{"status", 429}, {"body", R"({"error":{"message":"slow down"}})"}},
         {},
         "HTTP 429: slow down"},
        {"/v1/502",
         {{"status", 502}, {"body", page}, {"headers", {{"Content-Type", "text/html"}}}},
         {},
         std::string("HTTP 502: ").append(page, 0, 240)},
        {"/v1/cut",
         {{"sse", sse({{{"raw", openai_line("one")}}, {{"cut", true}}})}},
         {"one"},
         "koneksi terputus: transfer closed with outstanding read data remaining"},
        {"/v1/307",
         {{"status", 307}, {"location", "https://fake.test/elsewhere"}, {"body", "moved away"}},
         {},
         "HTTP 307: moved away"},
    };
    // The empty delta in the first case produces no event, so only "a" and "b" arrive. A plain
    // body without data lines ends with neither text nor error. A 307 is reported with its body
    // and is not followed.
    int n = 0;
    for (auto& c : cases) {
        c.route["host"] = "api.openai.com";
        c.route["path"] = c.path + "/chat/completions";
        fake.route(c.route);
        std::string id = std::string("c").append(std::to_string(n++));
        auto got = chat(id, "openai", "https://api.openai.com" + c.path);
        EXPECT_EQ(texts(got), c.deltas) << c.path;
        EXPECT_EQ(error_of(got), c.error) << c.path;
    }
    // Proves the redirect's Location was never requested.
    EXPECT_TRUE(requests_to("/elsewhere").empty());
}

// The key and base URL are checked before any request, so none of the refusals in the first half
// may reach the fake.
TEST_F(ChatTest, KeysDecideWhetherAndHowToConnect) {
    fake.route({{"path", "/v1/chat/completions"}, {"sse", sse({{{"raw", "data: [DONE]\n"}}})}});
    const json missing = "API key belum diisi. Buka Pengaturan > AI.";
    // The empty provider gets the same missing-key message as the named ones.
    for (auto provider : {"openai", "gemini", "mistral", "anthropic", ""})
        EXPECT_EQ(error_of(chat(std::string("k-") + provider, provider, kOpenAiBase)), missing);
    EXPECT_EQ(error_of(chat("bad-url", "ollama", "localhost:11434")),
              "Base URL harus diawali http:// atau https://");
    // A key with CR LF would add a header if sent as is; the chat must fail while it is still
    // connecting.
    key("openai", "sk\r\nX-Injected: 1");
    EXPECT_EQ(error_of(chat("ctl", "openai", kOpenAiBase)),
              "gagal terhubung: API key contains a control character");
    EXPECT_TRUE(fake.requests().empty());

    struct Case {
        std::string provider, base;
        std::optional<std::string> key;
    } cases[] = {
        {"ollama", "http://localhost:11434/v1", std::nullopt},
        {"custom", "http://localhost:1234/v1", std::nullopt},
        {"ollama", "http://localhost:11434/v1", "sk-local"},
        {"custom", "http://localhost:1234/v1", "sk-custom"},
    };
    // Local providers connect over plain http with or without a key, and send a Bearer
    // Authorization header only when a key is stored.
    for (const auto& c : cases) {
        // Clears the earlier routes and requests so that sent holds only this case's request.
        fake.reset();
        fake.route({{"path", "/v1/chat/completions"}, {"sse", sse({{{"raw", "data: [DONE]\n"}}})}});
        if (c.key) key(c.provider, *c.key);
        // The key is part of the id so that the keyed and keyless runs of one provider do not
        // share events.
        EXPECT_EQ(error_of(chat("b-" + c.provider + c.key.value_or(""), c.provider, c.base)),
                  nullptr);
        auto sent = requests_to("/v1/chat/completions");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0]["scheme"], "http");
        std::optional<std::string> auth;
        for (const auto& h : sent[0]["headers"])
            if (h[0] == "Authorization") auth = h[1];
        EXPECT_EQ(auth, c.key ? std::optional("Bearer " + *c.key) : std::nullopt) << c.base;
    }
}

// Port 1 on loopback refuses the connection.
TEST_F(ChatTest, ConnectionFailuresAreReported) {
    key("openai", "sk");
    auto got = chat("closed", "openai", "https://127.0.0.1:1/v1");
    std::string error = error_of(got);
    EXPECT_TRUE(error.starts_with("gagal terhubung: ")) << error;
    // The reported error keeps the host and port out of the page.
    EXPECT_EQ(error.find("127.0.0.1:1"), std::string::npos) << "the address stays out of it";
}

// libcurl or its thread could not be set up: that chat ends with the client's words, the next one
// asks for the client again and streams.
TEST_F(ChatTest, AClientThatCannotBeBuiltFailsOnlyTheChat) {
    // The first call of the getter throws, so the test can check that a failed client is not kept
    // and that later chats ask again.
    key("openai", "sk");
    fake.route({{"path", "/v1/chat/completions"},
                {"sse", sse({{{"raw", openai_line("ok")}}, {{"raw", "data: [DONE]\n"}}})}});
    int asked = 0;
    auto flaky = ChatService::create(store, events, pool,
                                     {[&]() -> HttpClient& {
                                          if (++asked == 1)
                                              throw std::runtime_error("curl_multi_init failed");
                                          return *client;
                                      },
                                      2000ms});
    flaky->start({"no-client", "openai", kOpenAiBase, "m", "sys", {{"user", "hi"}}});
    // The exception's text becomes the done event's error as it stands.
    EXPECT_EQ(error_of(events.wait_done("no-client")), "curl_multi_init failed");
    flaky->start({"no-key", "mistral", kOpenAiBase, "m", "sys", {{"user", "hi"}}});
    EXPECT_EQ(error_of(events.wait_done("no-key")), "API key belum diisi. Buka Pengaturan > AI.");
    // Had the key been checked after the getter, asked would be 2 here and the third chat would be
    // the first to reach the client.
    EXPECT_EQ(asked, 1) << "the key is looked at before the client";
    flaky->start({"next", "openai", kOpenAiBase, "m", "sys", {{"user", "hi"}}});
    auto got = events.wait_done("next");
    EXPECT_EQ(texts(got), std::vector<std::string>{"ok"});
    EXPECT_EQ(error_of(got), nullptr);
}

// The gate route stops after one delta until released; the hold route never ends. Cancel must end
// both with no error and close their sockets.
TEST_F(ChatTest, CancelEndsAGatedOrSilentStreamAndClosesIt) {
    key("openai", "sk");
    fake.route({{"path", "/gate/chat/completions"},
                {"sse", sse({{{"raw", openai_line("before")}},
                             {{"gate", "g"}},
                             {{"raw", openai_line("after")}},
                             {{"raw", "data: [DONE]\n"}}})}});
    fake.route({{"path", "/hold/chat/completions"},
                {"sse", sse({{{"raw", openai_line("held")}}, {{"hold", true}}})}});
    for (std::string path : {"/gate", "/hold"}) {
        std::string id = std::string("x").append(path.substr(1));
        start(id, "openai", "https://api.openai.com" + path);
        while (events.count(id) == 0) std::this_thread::sleep_for(10ms);  // the first delta
        chats->cancel(id);
        // A second cancel of the same id must not leave an entry behind in cancelled().
        chats->cancel(id);  // both entries go when the chat ends
        auto got = events.wait_done(id, 3s);
        EXPECT_EQ(error_of(got), nullptr) << path;
        EXPECT_EQ(texts(got).size(), 1u) << path;
        auto sent = requests_to(path + "/chat/completions");
        ASSERT_EQ(sent.size(), 1u);
        // peer_port names this request's connection at the fake, which reports whether the service
        // closed it within 2 s.
        EXPECT_TRUE(fake.closed_within(sent[0]["peer_port"], 2s)) << path;
        EXPECT_FALSE(chats->cancelled().contains(id));
    }
    // Opening the gate after the cancel would let "after" out if the stream were still read; 200
    // ms later the count must still be one delta plus done.
    fake.release("g");
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(events.count("xgate"), 2u) << "nothing after done";
}

// Both streams wait at their gates; cancelling one and releasing the other must not mix their
// deltas or ends.
TEST_F(ChatTest, ConcurrentChatsKeepTheirOwnStreams) {
    key("openai", "sk");
    for (std::string name : {"one", "two"})
        fake.route({{"path", "/" + name + "/chat/completions"},
                    {"sse", sse({{{"raw", openai_line(name + "1")}},
                                 {{"gate", name}},
                                 {{"raw", openai_line(name + "2")}},
                                 {{"raw", openai_line(name + "3")}},
                                 {{"raw", "data: [DONE]\n"}}})}});
    start("one", "openai", "https://api.openai.com/one");
    start("two", "openai", "https://api.openai.com/two");
    while (events.count("one") == 0 || events.count("two") == 0) std::this_thread::sleep_for(10ms);
    chats->cancel("one");
    fake.release("two");
    auto two = events.wait_done("two");
    EXPECT_EQ(texts(two), (std::vector<std::string>{"two1", "two2", "two3"}));
    EXPECT_EQ(error_of(two), nullptr);
    auto one = events.wait_done("one", 3s);
    EXPECT_EQ(texts(one), std::vector<std::string>{"one1"});
    EXPECT_EQ(error_of(one), nullptr);
}

// The page is not the only party that ends an answer at its cap: one it cannot take in (it is
// busy) ends all the same, and its server is let go.
TEST_F(ChatTest, AnAnswerEndsAtTheCapInTheHost) {
    // 16 × 62,499 = 999,984 x's, plus 15 more gives 999,999 units. The four-byte character counts
    // as two units and would make 1,000,001, over the 1,000,000 cap, so it and the "y" never
    // appear.
    key("openai", "sk");
    json steps = json::array();
    for (int i = 0; i < 16; ++i) steps.push_back({{"raw", openai_line(std::string(62'499, 'x'))}});
    // 999,999 units, then a character of two that does not fit.
    steps.push_back({{"raw", openai_line(std::string(15, 'x') + "\xF0\x9F\x98\x80y")}});
    // The server never ends on its own, so the done event and the closed connection can come only
    // from the cap.
    steps.push_back({{"hold", true}});
    fake.route({{"path", "/flood/chat/completions"}, {"sse", steps}});
    auto got = chat("flood", "openai", "https://api.openai.com/flood");
    std::string answer;
    for (const auto& text : texts(got)) answer += text;
    EXPECT_EQ(answer, std::string(999'999, 'x'));
    EXPECT_EQ(error_of(got), "Jawaban dihentikan: lebih dari 1.000.000 karakter.");
    auto sent = requests_to("/flood/chat/completions");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(fake.closed_within(sent[0]["peer_port"], 2s));
}

// While the page is far behind, a stream waits without holding the client's thread, which goes on
// with everything else; it resumes with nothing lost once there is room.
TEST_F(ChatTest, APageFarBehindPausesTheStreamNotTheClient) {
    key("openai", "sk");
    fake.route({{"path", "/slow/chat/completions"},
                {"sse", sse({{{"raw", openai_line("a")}},
                             {{"raw", openai_line("b")}},
                             {{"raw", "data: [DONE]\n"}}})}});
    fake.route({{"path", "/other"}, {"body", "other"}});
    // With room false from the start, the service must hold the stream without emitting and
    // without blocking the client's thread.
    events.room = false;
    start("held", "openai", "https://api.openai.com/slow");
    while (requests_to("/slow/chat/completions").empty()) std::this_thread::sleep_for(10ms);

    auto other = std::make_shared<std::promise<HttpResult>>();
    auto answered = other->get_future();
    // A second request through the same client must complete while the chat is paused; a promise
    // carries its result back to this thread.
    client->get({"https://fake.test/other", std::nullopt, false, std::nullopt},
                [other](HttpResult r) { other->set_value(std::move(r)); });
    ASSERT_EQ(answered.wait_for(3s), std::future_status::ready);
    EXPECT_EQ(answered.get().body, "other");
    // Waits a little longer so that a stream that ignored room would have emitted by now.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(events.count("held"), 0u) << "nothing taken while there is no room";

    events.room = true;
    auto got = events.wait_done("held");
    EXPECT_EQ(texts(got), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(error_of(got), nullptr);
}

// cancel_all must reach every chat that is still running, leave no mark on one that already ended,
// and not cancel one started later.
TEST_F(ChatTest, CancelAllEndsEveryRunningChatAndSparesLaterOnes) {
    key("openai", "sk");
    fake.route({{"path", "/held/chat/completions"},
                {"sse", sse({{{"raw", openai_line("held")}}, {{"hold", true}}})}});
    fake.route({{"path", "/quick/chat/completions"},
                {"sse", sse({{{"raw", openai_line("quick")}}, {{"raw", "data: [DONE]\n"}}})}});
    start("a", "openai", "https://api.openai.com/held");
    start("b", "openai", "https://api.openai.com/held");
    start("done-before", "openai", "https://api.openai.com/quick");
    // Waiting for done-before first makes sure it is finished before cancel_all runs.
    events.wait_done("done-before");
    while (events.count("a") == 0 || events.count("b") == 0) std::this_thread::sleep_for(10ms);
    chats->cancel_all();
    for (const char* id : {"a", "b"}) EXPECT_EQ(error_of(events.wait_done(id, 3s)), nullptr) << id;
    for (const auto& sent : requests_to("/held/chat/completions"))
        EXPECT_TRUE(fake.closed_within(sent["peer_port"], 2s));
    // A chat that ended before, or starts after, is not on any list.
    EXPECT_FALSE(chats->cancelled().contains("done-before"));
    start("after", "openai", "https://api.openai.com/quick");
    EXPECT_EQ(texts(events.wait_done("after")), std::vector<std::string>{"quick"});
}

}  // namespace
}  // namespace nimbara::ai
