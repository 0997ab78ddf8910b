#include "media/linux/cover_source.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fake_mpris.hpp"
#include "fake_server.hpp"
#include "media/cover.hpp"
#include "media/linux/mpris_media.hpp"
#include "media/media_watcher.hpp"
#include "net/http_client.hpp"
#include "shell/test_support.hpp"
#include "test_env.hpp"

namespace nimbara {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kPng = std::string("\x89PNG", 4) + "cover";

struct SizeCase {
    std::string address;
    std::optional<std::size_t> size;  // of the bytes read; none when nothing is
};

// Each address gives bytes of the expected size, or nothing, and answers within the limit.
void expect_sizes(const std::vector<SizeCase>& cases, HttpClient& http,
                  std::chrono::milliseconds limit) {
    for (const SizeCase& c : cases) {
        auto start = std::chrono::steady_clock::now();
        std::optional<std::string> bytes = read_cover(c.address, http);
        EXPECT_LT(std::chrono::steady_clock::now() - start, limit) << c.address;
        EXPECT_EQ(bytes ? std::optional(bytes->size()) : std::nullopt, c.size) << c.address;
    }
}

struct CoverSourceTest : ::testing::Test {
    fs::path dir;
    CoverSourceTest() {
        std::string pattern = (fs::temp_directory_path() / "nimbara-cover-XXXXXX").string();
        dir = mkdtemp(pattern.data());
    }
    ~CoverSourceTest() override { fs::remove_all(dir); }

    std::string file(const std::string& name, std::size_t size, const std::string& start = kPng) {
        fs::path path = dir / name;
        std::ofstream(path, std::ios::binary) << start;
        fs::resize_file(path, size);
        return "file://" + path.string();
    }
};

TEST_F(CoverSourceTest, LocalFilesAreRegularAndWithinTheLimit) {
    std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string spaced = file("a cover.png", kPng.size());
    std::string spaced_escaped = "file://" + (dir / "a%20cover.png").string();
    HttpClient http{ClientConfig{}};
    expect_sizes(
        {
            {file("exact.png", kMaxCoverBytes), kMaxCoverBytes},
            {file("over.png", kMaxCoverBytes + 1), std::nullopt},
            {file("empty.png", 0, ""), std::nullopt},
            {spaced_escaped, kPng.size()},
            {"file://" + fifo, std::nullopt},  // would block a plain open
            {"file://" + dir.string(), std::nullopt},
            {"file:///dev/zero", std::nullopt},
            {"file:///nonexistent/cover.png", std::nullopt},
            {"file://elsewhere.example" + (dir / "exact.png").string(), std::nullopt},
            {"file://localhost" + (dir / "exact.png").string(), kMaxCoverBytes},
        },
        http, 2s);
}

TEST_F(CoverSourceTest, OtherSchemes) {
    HttpClient http{ClientConfig{}};
    EXPECT_EQ(read_cover("data:image/png;base64,iVBORw==", http), std::string("\x89PNG", 4));
    EXPECT_EQ(read_cover("data:image/png;base64,iVBORw=", http), std::nullopt);
    EXPECT_EQ(read_cover("ftp://example.test/cover.png", http), std::nullopt);
    EXPECT_EQ(read_cover("/tmp/cover.png", http), std::nullopt);
    EXPECT_EQ(read_cover("", http), std::nullopt);
}

TEST(CoverDownload, SuccessOnlyWithinTimeAndSize) {
    testing::FakeServer fake;
    HttpClient http(ClientConfig::from_environment(testing::MapEnv{{
        {"NIMBARA_TEST_CONNECT_TO", fake.connect_to_text()},
        {"NIMBARA_TEST_CA_FILE", fake.ca_file()},
    }}));
    fake.route(json::array({
        {{"path", "/ok.png"}, {"body_hex", "89504e470d0a"}},
        {{"path", "/missing.png"}, {"status", 404}, {"body", "not here"}},
        {{"path", "/slow.png"}, {"delay_ms", 5000}, {"body", "late"}},
        {{"path", "/huge.png"}, {"body_repeat", {{"text", "x"}, {"count", kMaxCoverBytes + 1}}}},
        {{"path", "/limit.png"}, {"body_repeat", {{"text", "x"}, {"count", kMaxCoverBytes}}}},
    }));
    expect_sizes(
        {
            {"https://fake.test/ok.png", 6},
            {"HTTP://fake.test/ok.png", 6},
            {"https://fake.test/missing.png", std::nullopt},
            {"https://fake.test/slow.png", std::nullopt},
            {"https://fake.test/huge.png", std::nullopt},
            {"https://fake.test/limit.png", kMaxCoverBytes},
        },
        http, 4500ms);
}

TEST(CoverThroughThePlayer, AMissingCoverIsAskedForSevenTimes) {
    testing::FakeServer fake;
    fake.route({{"path", "/art/404.png"}, {"status", 404}});
    fake.route({{"path", "/art/ok.png"}, {"body_hex", "89504e4701"}});
    HttpClient http(ClientConfig::from_environment(testing::MapEnv{{
        {"NIMBARA_TEST_CONNECT_TO", fake.connect_to_text()},
        {"NIMBARA_TEST_CA_FILE", fake.ca_file()},
    }}));
    testing::TestBus bus;
    CurrentPlayer current;
    auto session = make_mpris_session(bus.address(), current, http);
    MediaState state;
    RecordingEvents events;
    MediaWatcher watcher(*session, state, events);

    testing::FakePlayer p(bus, "p");
    auto metadata = [](const char* title, const char* art) {
        return nlohmann::json{"a{sv}",
                              {{"xesam:title", {"s", title}}, {"mpris:artUrl", {"s", art}}}};
    };
    p.set({{"status", "Playing"}, {"metadata", metadata("one", "https://fake.test/art/404.png")}});
    for (int i = 0; i < 10; ++i) watcher.cycle();
    EXPECT_EQ(fake.requests().size(), 7u);
    EXPECT_TRUE(events.payloads.back()["art"].is_null());

    p.set({{"metadata", metadata("two", "https://fake.test/art/ok.png")}});
    watcher.cycle();
    EXPECT_EQ(events.payloads.back()["art"], "data:image/png;base64,iVBORwE=");
    watcher.cycle();
    EXPECT_TRUE(events.payloads.back()["art"].is_null());
    EXPECT_EQ(*state.read()->art, "data:image/png;base64,iVBORwE=");
    EXPECT_EQ(fake.requests().size(), 8u);
}

}  // namespace
}  // namespace nimbara
