/*
 * Runs fetch_picture through the real dispatcher, task pool and HTTP client against a local fake
 * server, checking that plain http and local addresses are refused without a request, that
 * redirects obey the client's rules, and that wrong types, oversized pictures, long bodies and
 * error statuses each give their error.
 */
#include "media/picture_fetch.hpp"

#include <gtest/gtest.h>

#include <future>

#include "core/executor.hpp"
#include "fake_server.hpp"
#include "media/cover.hpp"
#include "test_env.hpp"

namespace nimbara {
namespace {

using testing::FakeServer;
using testing::MapEnv;
using namespace std::chrono_literals;

// Two lowercase hex digits per byte, high half first, for the fake server's body_hex routes.
std::string hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) out.append({digits[c >> 4], digits[c & 15]});
    return out;
}

// The head of a PNG of w × h pixels: all the host reads of it.
std::string png_head(std::uint32_t w, std::uint32_t h) {
    // Big-endian: be32(96) gives the bytes 0, 0, 0, 96.
    auto be32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    // The length 13 precedes the IHDR tag and width then height follow it, the order in which the
    // error texts below report them.
    return std::string("\x89PNG\r\n\x1A\n") + be32(13) + "IHDR" + be32(w) + be32(h) +
           std::string("\x08\x02\0\0\0", 5) + "rest";
}

// fetch_picture behind the real dispatcher and task pool, on a client sent to the fake services.
class FetchPictureTest : public ::testing::Test {
  protected:
    // The environment points the client's connections at the fake server and trusts its
    // certificate file, so host names such as fake.test reach it over https.
    FetchPictureTest()
        : client(ClientConfig::from_environment(
              MapEnv{{{"NIMBARA_TEST_CONNECT_TO", fake.connect_to_text()},
                      {"NIMBARA_TEST_CA_FILE", fake.ca_file()}}})),
          dispatcher(pool) {
        // A 1500 ms time-out replaces the 30 s default here.
        register_picture_commands(dispatcher, {[this]() -> HttpClient& { return client; }, 1500ms});
    }

    CommandResult get(const std::string& url) {
        // The reply may come on another thread, so the promise is shared with the callback and the
        // test blocks on its future until done is called.
        auto p = std::make_shared<std::promise<CommandResult>>();
        auto f = p->get_future();
        EXPECT_TRUE(
            dispatcher.dispatch("fetch_picture", {{"url", url}},
                                Reply([p](CommandResult r) { p->set_value(std::move(r)); })));
        return f.get();
    }

    // fake comes first because the client's environment is built from it, and pool before
    // dispatcher because the dispatcher is built on it; members are initialised in this order.
    FakeServer fake;
    HttpClient client;
    TaskPool pool{2};
    Dispatcher dispatcher;
};

TEST_F(FetchPictureTest, NeverPlainHttpNorThisMachine) {
    fake.route({{"path", "/p.png"}, {"body_hex", hex(png_head(96, 96))}});
    std::string https = std::to_string(fake.https_port());
    struct Case {
        std::string url;
        const char* error;
    };
    // A plain http address and one with no scheme both fail the scheme rule before any connection.
    const Case cases[] = {
        {"http://fake.test/p.png", "hanya alamat https yang diizinkan"},
        {"//fake.test/p.png", "hanya alamat https yang diizinkan"},
        {"https://127.0.0.1:" + https + "/p.png", "gagal terhubung: local address refused"},
        {"https://127.1.2.3:" + https + "/p.png", "gagal terhubung: local address refused"},
        {"https://localhost/p.png", "gagal terhubung: local address refused"},
        {"https://LocalHost.:" + https + "/p.png", "gagal terhubung: local address refused"},
        {"https://[::1]:" + https + "/p.png", "gagal terhubung: local address refused"},
        {"https://0.0.0.0:" + https + "/p.png", "gagal terhubung: local address refused"},
        // Other spellings, however the address reader takes them: the peer is checked too.
        {"https://127.1:" + https + "/p.png", "gagal terhubung: local address refused"},
        {"https://2130706433:" + https + "/p.png", "gagal terhubung: local address refused"},
        {"https://0x7f.0.0.1:" + https + "/p.png", "gagal terhubung: local address refused"},
    };
    for (const Case& c : cases) {
        CommandResult r = get(c.url);
        EXPECT_FALSE(r.ok) << c.url;
        EXPECT_EQ(r.error, c.error) << c.url;
    }
    // An empty request log shows that every refusal happened before the server was reached.
    EXPECT_TRUE(fake.requests().empty()) << fake.requests().dump();
}

TEST_F(FetchPictureTest, RedirectsFollowTheClientsRules) {
    std::string bytes = png_head(400, 600);
    fake.route({{"path", "/p.png"}, {"body_hex", hex(bytes)}});
    fake.route({{"path", "/moved"}, {"status", 301}, {"location", "/p.png"}});
    // A permanent redirect to another host is followed and must end at the same picture.
    fake.route({{"path", "/elsewhere"},
                {"status", 308},
                {"location", "https://query1.finance.yahoo.com/p.png"}});
    fake.route({{"path", "/home"},
                {"status", 302},
                {"location", "https://127.0.0.1:" + std::to_string(fake.http_port()) + "/p.png"}});
    fake.route({{"path", "/down"}, {"status", 302}, {"location", "http://fake.test/p.png"}});

    for (const char* path : {"/p.png", "/moved", "/elsewhere"}) {
        CommandResult r = get(std::string("https://fake.test") + path);
        ASSERT_TRUE(r.ok) << path << ": " << r.error;
        // The value is the same data address the watcher would build for a cover from these bytes.
        EXPECT_EQ(r.value, *cover_data_address(bytes)) << path;
    }
    EXPECT_EQ(get("https://fake.test/home").error,
              "gagal terhubung: redirect to a local address refused");
    EXPECT_EQ(get("https://fake.test/down").error,
              "gagal terhubung: redirect from https to plain http refused");
    // Every request the server did get was https, so neither refused redirect was followed.
    for (const auto& r : fake.requests()) EXPECT_EQ(r["scheme"], "https") << r.dump();
}

TEST_F(FetchPictureTest, OnlyPicturesOfABoundedSizeAndLength) {
    fake.route({{"path", "/huge.png"}, {"body_hex", hex(png_head(20000, 20000))}});
    // A width of 4097 with a height of 1 is refused though 400 × 600 passes, so the limit is not
    // on pixel count alone.
    fake.route({{"path", "/wide.png"}, {"body_hex", hex(png_head(4097, 1))}});
    fake.route({{"path", "/p.svg"}, {"body", "<svg xmlns='http://www.w3.org/2000/svg'/>"}});
    fake.route({{"path", "/missing.png"}, {"status", 404}, {"body", "no"}});
    // The endless body grows past kMaxPictureBytes and is cut off with the 5 MB error text.
    fake.route(
        {{"path", "/endless.png"}, {"body_hex", hex(png_head(96, 96))}, {"endless", "00112233"}});
    fake.route({{"path", "/hang.png"}, {"hang", true}});
    struct Case {
        const char* path;
        const char* error;  // a prefix for the client's own descriptions
    };
    const Case cases[] = {
        {"/huge.png", "gambar terlalu besar (20000 × 20000 piksel)"},
        {"/wide.png", "gambar terlalu besar (4097 × 1 piksel)"},
        {"/p.svg", "bukan gambar PNG, JPEG, GIF atau WebP"},
        {"/missing.png", "server menjawab HTTP 404"},
        {"/endless.png", "gambar terlalu besar (maks 5 MB)"},
        {"/hang.png", "gagal terhubung: "},
    };
    for (const Case& c : cases) {
        CommandResult r = get(std::string("https://fake.test") + c.path);
        EXPECT_FALSE(r.ok) << c.path;
        EXPECT_TRUE(r.error.starts_with(c.error)) << c.path << ": " << r.error;
    }
}

}  // namespace
}  // namespace nimbara
