#include "tabs/tab_probe.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sys/fake_desktop.hpp"
#include "tabs/fake_accessible_tree.hpp"

namespace nimbara {
namespace {

using ::testing::ElementsAre;

constexpr std::uint32_t kOwnPid = 10;
constexpr std::uint32_t kBrowserPid = 20;
constexpr WindowHandle kBrowser = 0x200;
constexpr WindowHandle kIsland = 0x100;

// A 1920 × 1080 desktop with a browser window over its top and the island; the browser's frame
// holds one tab at x 96 to 192.
class ProbeTest : public ::testing::Test {
  public:
    FakeDesktop desktop;
    FakeAccessibleTree tree;
    ProbeApps apps;
    TabStripCell strip;
    std::vector<std::string> lines;
    std::map<std::uint32_t, std::string> exe{{kBrowserPid, "browser.exe"}, {30, "editor"}};
    TabProbe probe{{
        .desktop = desktop,
        .tree = tree,
        .apps = apps,
        .strip = strip,
        .exe_name = [this](std::uint32_t pid) { return exe[pid]; },
        .own_pid = kOwnPid,
        .island = [] { return std::optional<Rect>(rect_at(800, 0, 320, 40)); },
        .now = [this] { return tree.now(); },
        .log = [this](std::string_view l) { lines.emplace_back(l); },
    }};

    void SetUp() override {
        desktop.screens = {{.area = rect_at(0, 0, 1920, 1080), .primary = true}};
        desktop.windows[kBrowser] = {.pid = kBrowserPid, .frame = rect_at(0, 0, 1920, 1040)};
        desktop.windows[kIsland] = {.pid = kOwnPid, .frame = rect_at(800, 0, 320, 40)};
        desktop.foreground = kBrowser;
        tree.apps = std::vector<AccessibleRef>{FakeAccessibleTree::ref("/app")};
        tree.pids[FakeAccessibleTree::kBus] = kBrowserPid;
        tree.at("/app").children = std::vector<AccessibleRef>{FakeAccessibleTree::ref("/frame")};
        tree.at("/frame") = {
            .role = 22,
            .children = std::vector<AccessibleRef>{FakeAccessibleTree::ref("/tab")},
            .extents = rect_at(0, 0, 1920, 1040)};
        tree.at("/tab") = {.role = kRolePageTab, .extents = rect_at(96, 10, 96, 30)};
        set_probe_apps(apps, {"Browser.EXE"});
    }
    static TabStrip measured() { return {.left = 0.05, .right = 0.1, .known = true}; }
    static void expect_strip(const TabStrip& s, const TabStrip& want) {
        EXPECT_EQ(s.known, want.known);
        EXPECT_DOUBLE_EQ(s.left, want.left);
        EXPECT_DOUBLE_EQ(s.right, want.right);
    }
};

TEST_F(ProbeTest, AListedBrowserCoveringTheTopIsMeasuredWhateverCaseItWasListedIn) {
    EXPECT_TRUE(probe.cycle());
    expect_strip(strip.read(), measured());
    EXPECT_EQ(tree.opens, 1);
    EXPECT_THAT(lines, ElementsAre("tabs: n=1 left=0.050 right=0.100"));
    // The bus is joined once.
    EXPECT_TRUE(probe.cycle());
    EXPECT_EQ(tree.opens, 1);
}

TEST_F(ProbeTest, AnEmptyListClearsWithoutTouchingTheTree) {
    strip.write(measured());
    apps.replace({});
    EXPECT_TRUE(probe.cycle());
    expect_strip(strip.read(), {});
    EXPECT_EQ(tree.opens, 0);
    EXPECT_EQ(tree.calls, 0);
}

TEST_F(ProbeTest, NoWindowOrTheIslandInFrontKeepsTheLastStrip) {
    for (WindowHandle front : {WindowHandle{0}, kIsland}) {
        strip.write(measured());
        desktop.foreground = front;
        EXPECT_TRUE(probe.cycle());
        expect_strip(strip.read(), measured());
    }
    EXPECT_EQ(tree.calls, 0);
}

TEST_F(ProbeTest, AnUnlistedOrNotCoveringWindowClears) {
    struct Case {
        const char* why;
        std::function<void(ProbeTest&)> change;
    };
    const Case cases[] = {
        {"another program", [](ProbeTest& t) { t.desktop.windows[kBrowser].pid = 30; }},
        {"name unreadable", [](ProbeTest& t) { t.exe[kBrowserPid] = ""; }},
        {"below the top 48 pixels",
         [](ProbeTest& t) { t.desktop.windows[kBrowser].frame = rect_at(0, 49, 1920, 1000); }},
        {"a narrow window",
         [](ProbeTest& t) { t.desktop.windows[kBrowser].frame = rect_at(0, 0, 700, 1000); }},
        {"a desktop panel", [](ProbeTest& t) { t.desktop.windows[kBrowser].shell = true; }},
    };
    for (const Case& c : cases) {
        SetUp();
        strip.write(measured());
        c.change(*this);
        EXPECT_TRUE(probe.cycle()) << c.why;
        expect_strip(strip.read(), {});
    }
    EXPECT_EQ(tree.opens, 0);
}

TEST_F(ProbeTest, AFailedMeasurementClears) {
    strip.write(measured());
    tree.at("/tab").extents = rect_at(96, 500, 96, 30);
    EXPECT_TRUE(probe.cycle());
    expect_strip(strip.read(), {});
    EXPECT_THAT(lines, ElementsAre("tabs: none (candidates=1)"));
}

TEST_F(ProbeTest, WithoutAnAccessibilityBusTheProbeEndsAfterOneLine) {
    tree.available = false;
    EXPECT_FALSE(probe.cycle());
    expect_strip(strip.read(), {});
    EXPECT_THAT(lines, ElementsAre("tabs: UI Automation tidak tersedia"));
}

}  // namespace
}  // namespace nimbara
