/*
 * Tests the cover reader on local file addresses, data and other schemes, and HTTPS downloads from
 * a fake server, then covers fetched through an MPRIS session driven by the media watcher. Most
 * checks look at two things: the size of the bytes a read returns, and that the read comes back
 * within a time limit. A slow or blocking source must never hold the caller for long. The fixture
 * makes a private temporary directory for each test and writes files of chosen sizes into it.
 */
#include "media/linux/cover_source.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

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

// A short byte prefix written at the start of each test file; resize_file pads the rest of the
// file with zeros.
const std::string kPng = std::string("\x89PNG", 4) + "cover";

// One case: an address to read and the size of the bytes expected back.
struct SizeCase {
    std::string address;
    std::optional<std::size_t> size;  // of the bytes read; none when nothing is
};

// Each address gives bytes of the expected size, or nothing, and answers within the limit.
void expect_sizes(const std::vector<SizeCase>& cases, CoverReader& covers,
                  std::chrono::milliseconds limit) {
    for (const SizeCase& c : cases) {
        auto start = std::chrono::steady_clock::now();
        std::optional<std::string> bytes = covers.read(c.address);
        // The time is measured around each read on its own, so a slow case is reported with its
        // own address.
        EXPECT_LT(std::chrono::steady_clock::now() - start, limit) << c.address;
        // Only sizes are compared, so an empty optional on one side must meet an empty optional on
        // the other.
        EXPECT_EQ(bytes ? std::optional(bytes->size()) : std::nullopt, c.size) << c.address;
    }
}

struct CoverSourceTest : ::testing::Test {
    fs::path dir;
    CoverSourceTest() {
        // mkdtemp rewrites the trailing X's in the buffer in place, which is why the pattern is a
        // mutable string.
        std::string pattern = (fs::temp_directory_path() / "nimbara-cover-XXXXXX").string();
        dir = mkdtemp(pattern.data());
    }
    // Removes the directory and everything made in it, the fifo included.
    ~CoverSourceTest() override { fs::remove_all(dir); }

    // Writes `start` and then resizes the file to `size`, truncating or padding it with zeros; an
    // empty start with size 0 gives an empty file. The returned address holds the raw path, not
    // percent-escaped.
    std::string file(const std::string& name, std::size_t size, const std::string& start = kPng) {
        fs::path path = dir / name;
        std::ofstream(path, std::ios::binary) << start;
        fs::resize_file(path, size);
        return "file://" + path.string();
    }
};

// The size boundary is exact: kMaxCoverBytes is accepted and one byte more is refused. Empty
// files, fifos, directories, device files, missing paths and any host other than empty or
// "localhost" read as nothing.
TEST_F(CoverSourceTest, LocalFilesAreRegularAndWithinTheLimit) {
    std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Creates the file whose name has a space; only the percent-escaped address to it is read
    // below, so the reader must decode %20 to find it.
    std::string spaced = file("a cover.png", kPng.size());
    std::string spaced_escaped = "file://" + (dir / "a%20cover.png").string();
    HttpClient http{ClientConfig{}};
    CoverReader covers(http);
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
        covers, 2s);
}

// A data address with valid base64 gives its decoded bytes, and one with broken padding gives
// nothing; other schemes, a bare path and the empty string give nothing.
TEST_F(CoverSourceTest, OtherSchemes) {
    HttpClient http{ClientConfig{}};
    CoverReader covers(http);
    EXPECT_EQ(covers.read("data:image/png;base64,iVBORw=="), std::string("\x89PNG", 4));
    EXPECT_EQ(covers.read("data:image/png;base64,iVBORw="), std::nullopt);
    EXPECT_EQ(covers.read("ftp://example.test/cover.png"), std::nullopt);
    EXPECT_EQ(covers.read("/tmp/cover.png"), std::nullopt);
    EXPECT_EQ(covers.read(""), std::nullopt);
}

// Builds a client whose settings come from the given map: fake.test is routed to the fake server,
// and the server's CA file is trusted.
HttpClient routed_client(const testing::FakeServer& fake) {
    return HttpClient(ClientConfig::from_environment(testing::MapEnv{{
        {"NIMBARA_TEST_CONNECT_TO", fake.connect_to_text()},
        {"NIMBARA_TEST_CA_FILE", fake.ca_file()},
    }}));
}

TEST(CoverDownload, SuccessOnlyWithinTimeAndSize) {
    testing::FakeServer fake;
    HttpClient http = routed_client(fake);
    CoverReader covers(http, 2 * kCoverDownloadTimeout);  // waits for every download's end
    fake.route(json::array({
        {{"path", "/ok.png"}, {"body_hex", "89504e470d0a"}},
        {{"path", "/missing.png"}, {"status", 404}, {"body", "not here"}},
        {{"path", "/slow.png"}, {"delay_ms", 5000}, {"body", "late"}},
        {{"path", "/huge.png"}, {"body_repeat", {{"text", "x"}, {"count", kMaxCoverBytes + 1}}}},
        {{"path", "/limit.png"}, {"body_repeat", {{"text", "x"}, {"count", kMaxCoverBytes}}}},
    }));
    // The limit of 4500 ms is below the 5000 ms delay of slow.png, so that download must be given
    // up before the server answers.
    expect_sizes(
        {
            {"https://fake.test/ok.png", 6},
            {"HTTP://fake.test/ok.png", 6},
            {"https://fake.test/missing.png", std::nullopt},
            {"https://fake.test/slow.png", std::nullopt},
            {"https://fake.test/huge.png", std::nullopt},
            {"https://fake.test/limit.png", kMaxCoverBytes},
        },
        covers, 4500ms);
}

// A cover server that is slow or never answers holds a read only a moment; the download goes on
// and a later read of the same address takes its result without asking again.
TEST(CoverDownload, ASlowServerHoldsAReadOnlyAMoment) {
    testing::FakeServer fake;
    // The server never answers this path; slow.png answers after 700 ms.
    fake.route({{"path", "/silent.png"}, {"hang", true}});
    fake.route({{"path", "/slow.png"}, {"delay_ms", 700}, {"body_hex", "89504e4702"}});
    HttpClient http = routed_client(fake);
    CoverReader covers(http);
    // Counts the requests the fake server received for one target.
    auto count = [&](const std::string& target) {
        int n = 0;
        for (const auto& r : fake.requests()) n += r["target"] == target;
        return n;
    };

    // Each of the four reads returns nothing within kCoverWait plus a margin, even though the
    // download never finishes.
    for (int i = 0; i < 4; ++i) {
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(covers.read("https://fake.test/silent.png"), std::nullopt);
        EXPECT_LT(std::chrono::steady_clock::now() - start, kCoverWait + 500ms);
    }
    EXPECT_EQ(count("/silent.png"), 1) << "the download still running is not asked again";

    // The first read returns before the 700 ms answer arrives, so the test relies on kCoverWait
    // being shorter than that delay.
    EXPECT_EQ(covers.read("https://fake.test/slow.png"), std::nullopt);
    std::optional<std::string> late;
    // Each retry waits at most kCoverWait, so the download finishes during these reads, and a
    // later read takes its result.
    for (int i = 0; i < 20 && !late; ++i) late = covers.read("https://fake.test/slow.png");
    EXPECT_EQ(late, std::string("\x89PNG\x02", 5));
    EXPECT_EQ(count("/slow.png"), 1);
}

// Ten cycles send only seven requests for a failing address, so the attempts for one address stop
// at seven.
TEST(CoverThroughThePlayer, AMissingCoverIsAskedForSevenTimes) {
    testing::FakeServer fake;
    fake.route({{"path", "/art/404.png"}, {"status", 404}});
    fake.route({{"path", "/art/ok.png"}, {"body_hex", "89504e4701"}});
    HttpClient http = routed_client(fake);
    testing::TestBus bus;
    CurrentPlayer current;
    // Every attempt waits for its answer here, so that a loaded machine cannot merge two.
    auto session = make_mpris_session(bus.address(), current, http, 2 * kCoverDownloadTimeout);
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
    // After the failed attempts the event carries no art.
    EXPECT_TRUE(events.payloads.back()["art"].is_null());

    p.set({{"metadata", metadata("two", "https://fake.test/art/ok.png")}});
    watcher.cycle();
    // A cover that arrives is published as a base64 data address in the event.
    EXPECT_EQ(events.payloads.back()["art"], "data:image/png;base64,iVBORwE=");
    watcher.cycle();
    // The next cycle, with the same cover, sends null art in the event, while the state still
    // holds the cover.
    EXPECT_TRUE(events.payloads.back()["art"].is_null());
    EXPECT_EQ(*state.read()->art, "data:image/png;base64,iVBORwE=");
    // Eight is the seven failed requests plus one for ok.png; the cover that succeeded is not
    // downloaded again.
    EXPECT_EQ(fake.requests().size(), 8u);
}

// A server that never answers delays each watcher cycle by at most about kCoverWait, and the
// track's other data is still published.
TEST(CoverThroughThePlayer, ASilentCoverServerHoldsEachCycleOnlyAMoment) {
    testing::FakeServer fake;
    fake.route({{"path", "/art/silent.png"}, {"hang", true}});
    HttpClient http = routed_client(fake);
    testing::TestBus bus;
    CurrentPlayer current;
    auto session = make_mpris_session(bus.address(), current, http);
    MediaState state;
    RecordingEvents events;
    MediaWatcher watcher(*session, state, events);
    testing::FakePlayer p(bus, "p");
    p.set({{"status", "Playing"},
           {"metadata",
            {"a{sv}",
             {{"xesam:title", {"s", "three"}},
              {"mpris:artUrl", {"s", "https://fake.test/art/silent.png"}}}}}});
    for (int i = 0; i < 4; ++i) {
        auto start = std::chrono::steady_clock::now();
        watcher.cycle();
        EXPECT_LT(std::chrono::steady_clock::now() - start, kCoverWait + 600ms) << i;
    }
    EXPECT_EQ(events.payloads.back()["title"], "three");
}

}  // namespace
}  // namespace nimbara
