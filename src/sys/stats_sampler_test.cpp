/*
 * Drives a StatsSampler built over fakes and a temporary file tree, calling cycle() and checking
 * the record it returns. Rig wires a FakeDesktop, a FakeVolume, a TabStripCell and a MachineReader
 * pointed at proc and sys folders under a TempTree. Tests change the fakes or rewrite files
 * between cycles, so each expectation can depend on the cycles before it. The cases cover JSON key
 * order, foreground tracking, the cadence of machine refreshes, per-cycle volume and tab-strip
 * reads, and monitor choice when none is primary.
 */
#include "sys/stats_sampler.hpp"

#include <gtest/gtest.h>

#include "sys/fake_desktop.hpp"
#include "sys/fake_volume.hpp"
#include "sys/test_tree.hpp"

namespace nimbara {
namespace {

// Windows owned by this pid are the island; the steps below expect them to repeat the previous
// foreground result rather than be reported.
constexpr std::uint32_t kOwnPid = 500;

// A sampler over a fake desktop, a fake volume and a machine made of files the test rewrites.
struct Rig {
    TempTree files;
    FakeDesktop desktop;
    FakeVolume volume;
    TabStripCell tabs;
    std::atomic<WindowHandle> last_window{0};
    // Pids the exe_name lookup knows; any other pid, such as 300 below, yields an empty name.
    std::map<std::uint32_t, std::string> names{{100, "viewer.exe"}, {200, "player"}};
    std::unique_ptr<MachineReader> machine;
    std::unique_ptr<StatsSampler> sampler;

    Rig() {
        desktop.screens = {{rect_at(0, 0, 1920, 1080), true}};
        // The counter files exist before the MachineReader is built, since the reader samples on
        // construction; cycle-0 traffic is measured from these zeros.
        counters(0, 0);
        machine = std::make_unique<MachineReader>(files.root() / "proc", files.root() / "sys");
        // The lambda captures this, so the Rig must outlive the sampler; the count check keeps
        // names[pid] from inserting an entry for an unknown pid.
        sampler = std::make_unique<StatsSampler>(StatsSampler::Sources{
            .desktop = desktop,
            .machine = *machine,
            .volume = volume,
            .tabs = tabs,
            .exe_name =
                [this](std::uint32_t pid) { return names.count(pid) ? names[pid] : std::string(); },
            .own_pid = kOwnPid,
            .last_window = last_window,
            .island = nullptr,
        });
    }

    // Writes a /proc/net/dev-style file: two header lines, then eth0 with received bytes in the
    // first field and sent bytes in the ninth, plus an empty device entry for eth0 under the sys
    // tree.
    void counters(std::uint64_t received, std::uint64_t sent) {
        files.write("proc/net/dev", "Inter-|\n face |\n  eth0: " + std::to_string(received) +
                                        " 0 0 0 0 0 0 0 " + std::to_string(sent) +
                                        " 0 0 0 0 0 0 0\n");
        files.write("sys/class/net/eth0/device", "");
    }

    // Adds or replaces the window under handle h; a missing pid means no owning process is known.
    void window(WindowHandle h, std::optional<std::uint32_t> pid, Rect frame, bool shell = false) {
        desktop.windows[h] = {pid, frame, shell};
    }
};

TEST(StatsSampler, TheRecordBeforeAndAfterACycle) {
    // The page reads the keys in the order they are written.
    EXPECT_EQ(to_json(SysStats{}).dump(),
              R"({"cpu":0.0,"ramUsed":0,"ramTotal":0,"netDown":0,"netUp":0,"hasBattery":false,)"
              R"("battery":0,"charging":false,"volume":0.0,"muted":false,"fullscreen":false,)"
              R"("covering":false,"fgApp":"","tabKnown":false,"tabLeft":0.0,"tabRight":0.0})");
    SysStats s;
    s.cpu = 12.3f;
    s.volume = 0.35f;
    s.battery = 100;
    json j = to_json(s);
    // 32-bit samples keep the digits they have.
    EXPECT_EQ(j["cpu"].dump(), "12.3");
    EXPECT_EQ(j["volume"].dump(), "0.35");
    EXPECT_EQ(j["battery"].get<int>(), 100);
}

// The steps share one Rig and run in order, so each depends on earlier cycles: after the viewer
// fills the 1920x1080 monitor, the island and an empty foreground keep the name viewer.exe. Window
// 3 (1200x800 from the origin) covers without being full-screen, while window 5, starting 300 px
// down, does neither.
TEST(StatsSampler, ForegroundAcrossCycles) {
    Rig r;
    r.window(1, 100, rect_at(0, 0, 1920, 1080));     // full-screen viewer
    r.window(2, kOwnPid, rect_at(774, 0, 372, 70));  // the island
    r.window(3, 300, rect_at(0, 0, 1200, 800));      // a process whose name cannot be read
    r.window(4, std::nullopt, rect_at(0, 0, 1920, 1080), true);  // the desktop background
    r.window(5, 200, rect_at(0, 300, 800, 600));                 // a small window lower down

    struct Step {
        const char* what;
        WindowHandle foreground;
        bool fullscreen, covering;
        const char* fg_app;
        WindowHandle last_window;
    };
    const Step steps[] = {
        {"no window before any was seen", 0, false, false, "", 0},
        {"the island before any other window", 2, false, false, "", 0},
        {"a full-screen application", 1, true, true, "viewer.exe", 1},
        {"the island repeats what was in front", 2, true, true, "viewer.exe", 1},
        {"no window: last name, nothing covers", 0, false, false, "viewer.exe", 1},
        {"unreadable name: results still computed", 3, false, true, "", 3},
        {"the island after it", 2, false, true, "viewer.exe", 3},
        {"the desktop spans the monitor but never counts", 4, false, false, "", 4},
        {"an ordinary window", 5, false, false, "player", 5},
    };
    for (const auto& s : steps) {
        r.desktop.foreground = s.foreground;
        const SysStats& out = r.sampler->cycle();
        EXPECT_EQ(out.fullscreen, s.fullscreen) << s.what;
        EXPECT_EQ(out.covering, s.covering) << s.what;
        EXPECT_EQ(out.fg_app, s.fg_app) << s.what;
        EXPECT_EQ(r.last_window.load(), s.last_window) << s.what;
    }
}

// Trace: the reader starts from 0, so cycle 0 sees 2,000 received and reports 1,000; cycle 1 sees
// 4,000 - 2,000 and reports 1,000; cycle 3 sees 8,000 - 4,000 and reports 2,000. Sent is three
// tenths of received, so net_up follows at 300 and 600.
TEST(StatsSampler, MachineRefreshesInCyclesZeroAndOdd) {
    Rig r;
    // The byte counters grow by 2,000 received and 600 sent before every cycle.
    const std::uint64_t expected_down[] = {1000, 1000, 1000, 2000, 2000, 2000, 2000};
    std::uint64_t total = 0;
    for (std::size_t cycle = 0; cycle < std::size(expected_down); ++cycle) {
        total += 2000;
        r.counters(total, total * 3 / 10);
        const SysStats& s = r.sampler->cycle();
        // Refreshes in cycles 0, 1, 3, 5 see 2,000 (1 s) then 4,000 (2 s) bytes; all are halved.
        // Cycles 2, 4, 6 repeat the previous refresh.
        EXPECT_EQ(s.net_down, expected_down[cycle]) << "cycle " << cycle;
        EXPECT_EQ(s.net_up, expected_down[cycle] * 3 / 10) << "cycle " << cycle;
    }
    // cycles() counts every call, refreshing or not: seven here.
    EXPECT_EQ(r.sampler->cycles(), std::size(expected_down));
}

TEST(StatsSampler, VolumeAndTabStripEveryCycle) {
    Rig r;
    r.volume.level = {0.35f, true};
    r.tabs.write({0.031, 0.812, true});
    const SysStats& s = r.sampler->cycle();
    EXPECT_FLOAT_EQ(s.volume, 0.35f);
    EXPECT_TRUE(s.muted);
    EXPECT_TRUE(s.tab_known);
    EXPECT_DOUBLE_EQ(s.tab_left, 0.031);
    EXPECT_DOUBLE_EQ(s.tab_right, 0.812);

    // The device disappears and the probe clears the strip: both show in the very next cycle.
    r.volume.present = false;
    r.tabs.clear();
    const SysStats& t = r.sampler->cycle();
    EXPECT_FLOAT_EQ(t.volume, 0.0f);
    EXPECT_FALSE(t.muted);
    EXPECT_FALSE(t.tab_known);
}

// Both monitors have the primary flag off and window 7 fills the top 600 px of the right one;
// without an island reader nothing is covered.
TEST(StatsSampler, CoveringUsesTheIslandsMonitorWithoutAPrimary) {
    Rig r;
    r.desktop.screens = {{rect_at(0, 0, 1920, 1080), false}, {rect_at(1920, 0, 1920, 1080), false}};
    r.window(7, 100, rect_at(1920, 0, 1920, 600));
    r.desktop.foreground = 7;
    EXPECT_FALSE(r.sampler->cycle().covering);  // the monitor at the origin

    // Built by position in Sources' field order; the island reader puts the island at x 2694,
    // inside the right monitor's 1920 to 3840, so window 7 now covers.
    StatsSampler on_right({r.desktop, *r.machine, r.volume, r.tabs,
                           [](std::uint32_t) { return std::string(); }, kOwnPid, r.last_window,
                           [] { return std::optional<Rect>(rect_at(2694, 0, 372, 70)); }});
    EXPECT_TRUE(on_right.cycle().covering);
}

}  // namespace
}  // namespace nimbara
