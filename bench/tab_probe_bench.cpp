// One tab-strip measurement of a GTK 3 notebook through the real accessibility bus, as the probe
// makes it every 600 ms while a listed browser covers the top: notebooks of 20, 200 and 1,000
// tabs, then the 1,000-tab one stopped with SIGSTOP. Prints wall milliseconds and D-Bus calls per
// measurement (median of the runs) and the ratio to the 700 ms walking cap. Goals: at most 0.05,
// 0.3 and 1.0 of the cap, and the stopped notebook at most 950/700.
//
//   scripts/with-desktop build-dir/src/tabs/tab_probe_bench [runs]

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "child_process.hpp"
#include "fake_mpris.hpp"
#include "tabs/linux/atspi_tree.hpp"
#include "tabs/tab_walk.hpp"
#include "test_env.hpp"

namespace {

using namespace nimbara;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// One primary 1920x1080 monitor, the screen every measurement is made against.
const Monitor kScreen{.area = rect_at(0, 0, 1920, 1080), .primary = true};

// One measurement: wall milliseconds, the tree calls made during it, and whether a tab strip was
// found.
struct Figure {
    double ms = 0;
    std::uint64_t calls = 0;
    bool known = false;
};

// Takes the fixture's four-number JSON array, in its order, as the Rect's four fields.
Rect rect_of(const nlohmann::json& j) {
    return {j[0], j[1], j[2], j[3]};
}

// Counts calls as the difference of tree.calls() before and after, so only this measurement's
// calls on this tree are counted. The clock is real time and log lines are dropped.
Figure measure_once(AtspiTree& tree, WindowRootFinder& roots, const ProbedWindow& window) {
    std::uint64_t before = tree.calls();
    auto start = Clock::now();
    TabStrip s = tab_strip_geometry(
        tree, roots, window, kScreen, [] { return Clock::now(); }, [](std::string_view) {});
    return {std::chrono::duration<double, std::milli>(Clock::now() - start).count(),
            tree.calls() - before, s.known};
}

// Sorts by milliseconds only, so calls and known come from that same middle run; with 7 runs it is
// index 3.
Figure median(std::vector<Figure> runs) {
    std::sort(runs.begin(), runs.end(), [](auto& a, auto& b) { return a.ms < b.ms; });
    return runs[runs.size() / 2];
}

void print(const char* what, const Figure& f, double goal) {
    // The cap is 700 ms; the stopped case's goal 950/700 is about 1.357 of it.
    double ratio = f.ms / 700.0;
    std::printf("%-26s %8.1f ms %6llu calls  %.3f of the 700 ms cap (goal <= %.3f) %s%s\n", what,
                f.ms, static_cast<unsigned long long>(f.calls), ratio, goal,
                ratio <= goal ? "ok" : "OVER", f.known ? "" : "  (no strip)");
}

}  // namespace

int main(int argc, char** argv) {
    // A count below one, or one that does not parse, still gives one run.
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "needs a display: run it under scripts/with-desktop\n");
        return 1;
    }
    // A private session bus; each fixture is started with DBUS_SESSION_BUS_ADDRESS set to it, and
    // the tree connects through it.
    nimbara::testing::TestBus bus;
    std::printf("tab-strip measurement, median of %d runs; the probe's own calls only\n", runs);
    struct Size {
        int tabs;
        double goal;
    };
    // Each size gets its own fixture process, tree and root finder, so nothing found for one
    // notebook carries over to the next.
    for (Size size : {Size{20, 0.05}, Size{200, 0.3}, Size{1000, 1.0}}) {
        // env -u drops NO_AT_BRIDGE and AT_SPI_BUS_ADDRESS, so neither value from this process
        // reaches the fixture.
        std::vector<std::string> argv_fixture{"/usr/bin/env",
                                              "-u",
                                              "NO_AT_BRIDGE",
                                              "-u",
                                              "AT_SPI_BUS_ADDRESS",
                                              "DBUS_SESSION_BUS_ADDRESS=" + bus.address(),
                                              NIMBARA_TAB_FIXTURE,
                                              "--tabs",
                                              std::to_string(size.tabs),
                                              "--width",
                                              "1280",
                                              "--scrollable"};
        nimbara::testing::ChildProcess fixture(argv_fixture);
        // The fixture's first line is JSON carrying its pid and frame; this waits up to 60 s for
        // it.
        auto line = nlohmann::json::parse(fixture.read_line(60s));
        ProbedWindow window{.pid = line["pid"], .frame = rect_of(line["frame"])};

        AtspiTree tree({.session_address = bus.address(), .env = nimbara::testing::MapEnv{}});
        if (!tree.open()) {
            std::fprintf(stderr, "no accessibility bus\n");
            return 1;
        }
        WindowRootFinder roots;
        auto until = Clock::now() + 30s;
        // Polls every 100 ms until the notebook's root is found, giving up after 30 s.
        while (!roots.find(tree, window.pid, window.frame)) {
            if (Clock::now() > until) {
                std::fprintf(stderr, "the notebook never joined the accessibility bus\n");
                return 1;
            }
            std::this_thread::sleep_for(100ms);
        }
        std::vector<Figure> figures;
        // Every run reuses the same tree and root finder.
        for (int i = 0; i < runs; ++i) figures.push_back(measure_once(tree, roots, window));
        std::string what = std::to_string(size.tabs) + " tabs";
        print(what.c_str(), median(figures), size.goal);

        // Only the largest notebook is stopped. It is continued right after the single
        // measurement, so fixture.stop meets a running process.
        if (size.tabs == 1000) {
            ::kill(static_cast<pid_t>(window.pid), SIGSTOP);
            Figure stopped = measure_once(tree, roots, window);
            ::kill(static_cast<pid_t>(window.pid), SIGCONT);
            print("1000 tabs, stopped", stopped, 950.0 / 700.0);
        }
        fixture.stop();
    }
    return 0;
}
