// The AT-SPI backend against a real GTK 3 notebook on a private bus and a private display (its
// window must not take the focus from other display tests), with the toolkit's accessibility
// bridge on: the test desktop's NO_AT_BRIDGE is removed for the notebook only.
#include "tabs/linux/atspi_tree.hpp"

#include <gio/gio.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <thread>

#include "child_process.hpp"
#include "fake_mpris.hpp"
#include "sys/fake_desktop.hpp"
#include "sys/linux/x_test_server.hpp"
#include "sys/test_tree.hpp"
#include "tabs/tab_probe.hpp"
#include "tabs/tab_walk.hpp"
#include "test_env.hpp"

namespace nimbara {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using ::testing::ElementsAre;
using testing::MapEnv;
using testing::TestBus;

// One 1920x1080 primary monitor; expect_strip_over divides pixel edges by 1920 to match it.
const Monitor kScreen{.area = rect_at(0, 0, 1920, 1080), .primary = true};

Rect rect_of(const nlohmann::json& j) {
    // The fixture prints rectangles as [l,t,r,b], and they are brace-initialised into Rect in that
    // order.
    return {j[0], j[1], j[2], j[3]};
}

// The notebook fixture on `bus`, and what it printed about itself.
struct Notebook {
    std::unique_ptr<ChildProcess> child;
    ProbedWindow window;
    std::vector<Rect> tabs;

    // `env`: NAME=value entries added to the test's own environment.
    Notebook(const std::vector<std::string>& env, std::vector<std::string> options) {
        // env -u strips NO_AT_BRIDGE and AT_SPI_BUS_ADDRESS from the inherited environment, so the
        // child's accessibility bridge starts and finds its bus through the test session bus given
        // in env.
        std::vector<std::string> argv{"/usr/bin/env", "-u", "NO_AT_BRIDGE", "-u",
                                      "AT_SPI_BUS_ADDRESS"};
        argv.insert(argv.end(), env.begin(), env.end());
        argv.push_back(NIMBARA_TAB_FIXTURE);
        argv.insert(argv.end(), options.begin(), options.end());
        child = std::make_unique<ChildProcess>(argv);
        // Waits up to 20 s for the single JSON line that the fixture prints once it has drawn
        // itself.
        auto line = nlohmann::json::parse(child->read_line(20s));
        window = {.pid = line["pid"], .frame = rect_of(line["frame"])};
        for (const auto& t : line["tabs"]) tabs.push_back(rect_of(t));
    }
};

// The accessibility bus that `bus` starts on demand puts its socket in
// $XDG_RUNTIME_DIR/at-spi/: each test gives it a folder of its own, or tests running side by side
// remove each other's sockets.
void set_activation_environment(const TestBus& bus, const std::string& runtime,
                                const std::string& display) {
    GDBusConnection* c = g_dbus_connection_new_for_address_sync(
        bus.address().c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    ASSERT_NE(c, nullptr);
    GVariantBuilder vars;
    g_variant_builder_init(&vars, G_VARIANT_TYPE("a{ss}"));
    // UpdateActivationEnvironment makes services that the test bus starts on demand, the
    // accessibility bus among them, use this test's runtime folder and display.
    g_variant_builder_add(&vars, "{ss}", "XDG_RUNTIME_DIR", runtime.c_str());
    g_variant_builder_add(&vars, "{ss}", "DISPLAY", display.c_str());
    GVariant* reply = g_dbus_connection_call_sync(
        c, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "UpdateActivationEnvironment", g_variant_new("(a{ss})", &vars), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    EXPECT_NE(reply, nullptr);
    if (reply) g_variant_unref(reply);
    g_dbus_connection_close_sync(c, nullptr, nullptr);
    g_object_unref(c);
}

class AtspiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Without an X server the test is skipped rather than failed.
        if (std::string why = screen.start(); !why.empty()) GTEST_SKIP() << why;
        bus = std::make_unique<TestBus>();
        set_activation_environment(*bus, runtime.root().string(), screen.display());
        // An empty MapEnv hides any AT_SPI_BUS_ADDRESS the host has, so the tree asks org.a11y.Bus
        // on the test bus for its address.
        tree = std::make_unique<AtspiTree>(
            AtspiTree::Options{.session_address = bus->address(), .env = MapEnv{}});
    }

    std::vector<std::string> notebook_env() const {
        return {"DBUS_SESSION_BUS_ADDRESS=" + bus->address(), "DISPLAY=" + screen.display(),
                "XDG_RUNTIME_DIR=" + runtime.root().string()};
    }

    // Waits for the notebook's window to appear in the tree, then measures it.
    TabStrip measure(const Notebook& nb) {
        // The notebook registers on the accessibility bus some time after it prints, so the root
        // is looked for every 100 ms for up to 15 s before measuring.
        EXPECT_TRUE(tree->open());
        auto until = std::chrono::steady_clock::now() + 15s;
        while (!roots.find(*tree, nb.window.pid, nb.window.frame)) {
            if (std::chrono::steady_clock::now() > until) {
                ADD_FAILURE() << "the notebook never joined the accessibility bus";
                return {};
            }
            std::this_thread::sleep_for(100ms);
        }
        // The real clock is passed as now, and each log line is collected in lines for
        // expect_strip_over to check.
        return tab_strip_geometry(
            *tree, roots, nb.window, kScreen, [] { return std::chrono::steady_clock::now(); },
            [this](std::string_view l) { lines.emplace_back(l); });
    }

    // The strip spans exactly the tabs the notebook drew, and the one line counts them.
    void expect_strip_over(const TabStrip& s, const std::vector<Rect>& drawn) {
        ASSERT_TRUE(s.known);
        std::int32_t left = drawn.front().left, right = drawn.front().right;
        for (const Rect& r : drawn) {
            left = std::min(left, r.left);
            right = std::max(right, r.right);
        }
        // Edges are fractions of the 1920-pixel width: for example, tabs spanning pixels 0 to 900
        // give left 0 and right 0.46875.
        EXPECT_DOUBLE_EQ(s.left, left / 1920.0);
        EXPECT_DOUBLE_EQ(s.right, right / 1920.0);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_THAT(lines[0],
                    ::testing::StartsWith("tabs: n=" + std::to_string(drawn.size()) + " "));
    }

    testing_x::XServer screen;
    TempTree runtime;
    std::unique_ptr<TestBus> bus;
    std::unique_ptr<AtspiTree> tree;
    WindowRootFinder roots;
    std::vector<std::string> lines;
};

TEST_F(AtspiTest, TabsOnTopAreWhereTheNotebookDrewThem) {
    // Eight tabs are expected to fit in 900 px, so the fixture reports all eight and the strip
    // must span them.
    Notebook nb(notebook_env(), {"--tabs", "8", "--width", "900"});
    ASSERT_EQ(nb.tabs.size(), 8u);
    expect_strip_over(measure(nb), nb.tabs);
}

TEST_F(AtspiTest, TabsAtTheBottomAreNotAStrip) {
    Notebook nb(notebook_env(), {"--tabs", "5", "--bottom"});
    // Tabs along the bottom still count as five candidates but form no strip, and the single log
    // line says so.
    EXPECT_FALSE(measure(nb).known);
    EXPECT_THAT(lines, ElementsAre("tabs: none (candidates=5)"));
}

TEST_F(AtspiTest, TabsScrolledOutOfViewAreLeftOut) {
    // Sixty tabs in 600 px with scrolling leave some labels unmapped; the fixture reports only the
    // visible ones, and the strip must match those rather than all sixty.
    Notebook nb(notebook_env(), {"--tabs", "60", "--width", "600", "--scrollable"});
    ASSERT_GT(nb.tabs.size(), 0u);
    ASSERT_LT(nb.tabs.size(), 60u);
    expect_strip_over(measure(nb), nb.tabs);
}

TEST_F(AtspiTest, AStoppedApplicationIsAFailedReadThatEndsWithTheTimeOut) {
    Notebook nb(notebook_env(), {"--tabs", "3"});
    ASSERT_TRUE(measure(nb).known);
    std::optional<AccessibleRef> root = roots.find(*tree, nb.window.pid, nb.window.frame);
    ASSERT_TRUE(root);
    auto pid = static_cast<pid_t>(nb.window.pid);
    ::kill(pid, SIGSTOP);
    // A stopped process cannot answer, so this read ends at the 250 ms call timeout with nullopt;
    // after SIGCONT the same connection must serve the next read.
    std::optional<std::uint32_t> stopped = tree->role(*root);
    ::kill(pid, SIGCONT);
    EXPECT_FALSE(stopped);
    EXPECT_TRUE(tree->role(*root));
}

TEST(AtspiReconnect, ABusThatClosedIsJoinedAgain) {
    std::string address;
    AtspiTree tree({.session_address = "",
                    .env = [&address](const char* name) -> std::optional<std::string> {
                        if (std::string_view(name) != "AT_SPI_BUS_ADDRESS") return std::nullopt;
                        return address;
                    },
                    .call_timeout = std::chrono::milliseconds(250)});
    auto first = std::make_unique<TestBus>();
    address = first->address();
    ASSERT_TRUE(tree.open());
    EXPECT_TRUE(tree.bus_pid("org.freedesktop.DBus"));
    std::uint64_t generation = tree.generation();

    // Destroying the first bus closes the tree's connection; the hook now names the second bus.
    first.reset();
    TestBus second;
    address = second.address();
    // A closed connection is made again at most every 2 s.
    auto until = std::chrono::steady_clock::now() + 10s;
    std::optional<std::uint32_t> pid;
    // Reads fail until 2 s have passed since the last connection attempt, so the loop polls for up
    // to 10 s.
    while (!(pid = tree.bus_pid("org.freedesktop.DBus")) &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(pid);
    // A connection made again must show up as a changed generation.
    EXPECT_NE(tree.generation(), generation);
}

TEST(AtspiDeadBus, ADeadAccessibilityAddressEndsTheProbeWithOneLine) {
    // AT_SPI_BUS_ADDRESS names a socket that does not exist, and because it is set, the tree never
    // falls back to the session bus.
    AtspiTree tree({.session_address = "",
                    .env = MapEnv{{{"AT_SPI_BUS_ADDRESS", "unix:path=/nonexistent/nimbara-a11y"}}},
                    .call_timeout = std::chrono::milliseconds(250)});
    FakeDesktop desktop;
    desktop.screens = {kScreen};
    desktop.windows[1] = {.pid = 77, .frame = rect_at(0, 0, 1920, 1000)};
    desktop.foreground = 1;
    ProbeApps apps;
    // browser is listed and exe_name names every pid browser, so the foreground window qualifies
    // and the probe tries to open the tree.
    apps.replace({"browser"});
    TabStripCell strip;
    std::vector<std::string> lines;
    TabProbe probe({
        .desktop = desktop,
        .tree = tree,
        .apps = apps,
        .strip = strip,
        .exe_name = [](std::uint32_t) { return std::string("browser"); },
        .own_pid = 1,
        .island = {},
        .now = [] { return std::chrono::steady_clock::now(); },
        .log = [&lines](std::string_view l) { lines.emplace_back(l); },
    });
    // open fails, so cycle returns false, the strip stays unknown, exactly one line is logged and
    // not a single D-Bus call is counted.
    EXPECT_FALSE(probe.cycle());
    EXPECT_FALSE(strip.read().known);
    EXPECT_THAT(lines, ElementsAre("tabs: UI Automation tidak tersedia"));
    EXPECT_EQ(tree.calls(), 0u);
}

}  // namespace
}  // namespace nimbara
