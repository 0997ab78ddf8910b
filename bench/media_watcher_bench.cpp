// The media watcher's cost per cycle on a private bus with fake MPRIS players (the players run in
// their own processes, so only the watcher's side is counted). Prints processor time per cycle
// with three players beside one (goal: at most 2x) and as a share of the 900 ms period; with a
// cached 8,000,000-byte cover beside none (goal: at most 1.2x); and the cycle that reads and
// encodes that cover.
//
//   build-dir/src/media/media_watcher_bench [cycles]

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fake_mpris.hpp"
#include "media/cover.hpp"
#include "media/linux/mpris_media.hpp"
#include "media/media_watcher.hpp"
#include "net/http_client.hpp"

namespace {

using namespace nimbara;
using nlohmann::json;
namespace fs = std::filesystem;

// Builds the record as the program does and drops it, as the page's side is not measured here.
class DroppingEvents final : public EventSink {
  public:
    Status emit(std::string_view, nimbara::json) override { return {}; }
};

double cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

json song(const std::string& title, const std::string& art = {}) {
    json metadata = {{"xesam:title", {"s", title}},
                     {"xesam:artist", {"as", {"Artist"}}},
                     {"xesam:album", {"s", "Album"}},
                     {"mpris:length", {"x", 200'000'000}},
                     {"mpris:trackid", {"o", "/org/example/track/1"}}};
    if (!art.empty()) metadata["mpris:artUrl"] = {"s", art};
    return {"a{sv}", metadata};
}

// A watcher of its own on one bus.
struct Watcher {
    CurrentPlayer current;
    HttpClient http{ClientConfig{}};
    MediaState state;
    DroppingEvents events;
    std::unique_ptr<MediaSession> session;
    std::unique_ptr<MediaWatcher> watcher;

    explicit Watcher(const testing::TestBus& bus)
        : session(make_mpris_session(bus.address(), current, http)),
          watcher(std::make_unique<MediaWatcher>(*session, state, events)) {}

    // Processor seconds per cycle over `cycles` cycles.
    double run(int cycles) {
        double start = cpu_seconds();
        for (int i = 0; i < cycles; ++i) watcher->cycle();
        return (cpu_seconds() - start) / cycles;
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int cycles = argc > 1 ? std::atoi(argv[1]) : 50;
    if (cycles < 1) cycles = 1;

    fs::path picture = fs::temp_directory_path() / "nimbara-bench-cover.jpg";
    {
        std::ofstream out(picture, std::ios::binary);
        std::string block(1 << 20, '\x5a');
        block[0] = '\xff';
        for (std::size_t written = 0; written < kMaxCoverBytes; written += block.size())
            out.write(block.data(), static_cast<std::streamsize>(
                                        std::min(block.size(), kMaxCoverBytes - written)));
    }

    // Three buses side by side, measured in turns, so that other work on the machine weighs on
    // each alike; each figure is the median of the rounds.
    testing::TestBus one_bus, three_bus, cover_bus;
    testing::FakePlayer one_player(one_bus, "main");
    one_player.set({{"status", "Playing"}, {"metadata", song("Main")}, {"identity", "Main"}});
    testing::FakePlayer three_player(three_bus, "main");
    three_player.set({{"status", "Playing"}, {"metadata", song("Main")}, {"identity", "Main"}});
    testing::FakePlayer second(three_bus, "second");
    second.set({{"status", "Paused"}, {"metadata", song("Second")}});
    testing::FakePlayer third(three_bus, "third");
    third.set({{"status", "Stopped"}, {"metadata", song("Third")}});
    testing::FakePlayer cover_player(cover_bus, "main");
    cover_player.set({{"status", "Playing"},
                      {"metadata", song("Main", "file://" + picture.string())},
                      {"identity", "Main"}});

    Watcher one(one_bus), three(three_bus);
    one.watcher->cycle();
    three.watcher->cycle();
    Watcher covered(cover_bus);
    auto wall = std::chrono::steady_clock::now();
    double cpu = cpu_seconds();
    covered.watcher->cycle();
    double first_cpu = cpu_seconds() - cpu;
    double first_wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    fs::remove(picture);

    std::vector<double> ones, threes, covers;
    for (int round = 0; round < 9; ++round) {
        ones.push_back(one.run(cycles));
        threes.push_back(three.run(cycles));
        covers.push_back(covered.run(cycles));
    }
    const double base = median(ones), many = median(threes), cached = median(covers);

    const double period = 0.9;
    std::printf(
        "media watcher, median of 9 rounds of %d cycles (processor time of the watcher's "
        "process)\n",
        cycles);
    std::printf(
        "  one player:          %8.1f us per cycle  (%.3f %% of the 900 ms period)  baseline\n",
        base * 1e6, base / period * 100);
    std::printf(
        "  three players:       %8.1f us per cycle  (%.3f %% of 900 ms)  %.2fx  goal <= 2x\n",
        many * 1e6, many / period * 100, many / base);
    std::printf("  cached 8 MB cover:   %8.1f us per cycle  %.2fx beside none  goal <= 1.2x\n",
                cached * 1e6, cached / base);
    std::printf("  cycle reading it:    %8.1f ms processor, %.1f ms wall\n", first_cpu * 1e3,
                first_wall * 1e3);
    return 0;
}
