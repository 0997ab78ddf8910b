/*
 * Drives the window commands through a real Dispatcher with a fake main window. It checks monitor
 * choice, size limits, which calls happen when a step fails, visibility and quit. The two monitors
 * sit side by side, and the left one's scale of 1.25 is what the expected pixel sizes multiply by.
 */
#include "core/window_commands.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "platform/fake_window.hpp"

namespace nimbara {
namespace {

class ImmediateExecutor final : public Executor {
  public:
    // Runs posted work at once, so the reply is set before dispatch returns.
    void post(std::function<void()> work) override { work(); }
};

struct Harness {
    ImmediateExecutor tasks;
    Dispatcher dispatcher{tasks};
    FakeMainWindow window;
    std::vector<int> exits;
    Harness() {
        register_window_commands(dispatcher, window, [this](int code) { exits.push_back(code); });
    }
    // Dispatches by name and returns whatever the reply was given; args default to an empty
    // object.
    CommandResult call(std::string_view name, json args = json::object()) {
        CommandResult out;
        dispatcher.dispatch(name, std::move(args),
                            Reply([&](CommandResult r) { out = std::move(r); }));
        return out;
    }
};

const Rect kLeftArea = rect_at(0, 0, 1920, 1080);
const Rect kRightArea = rect_at(1920, 0, 1280, 1024);
// Left: 1920x1080 pixels at 1.25, so 1536x864 logical. Right: 1280x1024 at 1.
const Monitor kLeft{kLeftArea, false, 1.25};
const Monitor kRight{kRightArea, false, 1.0};

TEST(SetWindowSize, PrefersThePrimaryMonitor) {
    Harness h;
    Monitor primary = kLeft;
    primary.primary = true;
    h.window.screens = std::vector<Monitor>{kRight, primary};
    h.window.outer = rect_at(2000, 0, 372, 70);  // the island sits on the other monitor
    auto r = h.call("set_window_size", {{"w", 372}, {"h", 70}, {"align", "right"}});
    // The primary left monitor wins. 372 x 1.25 = 465 and 70 x 1.25 = 87.5, so 88; right-aligned,
    // x = 1920 - 465 = 1455.
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(h.window.width, 465u);
    EXPECT_EQ(h.window.height, 88u);
    EXPECT_EQ(h.window.x, 1455);
    EXPECT_EQ(h.window.y, 0);
}

TEST(SetWindowSize, FallsBackToTheIslandsMonitorThenTheOriginsThenFails) {
    Harness h;
    h.window.screens = std::vector<Monitor>{kLeft, kRight};
    h.window.outer = rect_at(2000, 0, 372, 70);
    // With no primary, the frame at x 2000 lies in the right area, so left alignment puts x at its
    // edge, 1920.
    ASSERT_TRUE(h.call("set_window_size", {{"w", 100}, {"h", 50}, {"align", "left"}}).ok);
    EXPECT_EQ(h.window.x, 1920);

    Harness unplaced;  // no frame yet: the monitor at the origin
    unplaced.window.screens = std::vector<Monitor>{kRight, kLeft};
    // With no frame set, the monitor at the origin is used even though it is listed second; 100 x
    // 1.25 = 125.
    ASSERT_TRUE(unplaced.call("set_window_size", {{"w", 100}, {"h", 50}, {"align", "left"}}).ok);
    EXPECT_EQ(unplaced.window.x, 0);
    EXPECT_EQ(unplaced.window.width, 125u);

    Harness none;
    // No monitors at all fails before any window call.
    auto r = none.call("set_window_size", {{"w", 100}, {"h", 50}, {"align", "left"}});
    EXPECT_EQ(r.error, "monitor tidak ditemukan");
    EXPECT_TRUE(none.window.calls.empty());
}

TEST(SetWindowSize, FailuresLeaveTheWindowAsTheyFindIt) {
    Harness h;
    // The monitors error text is passed through unchanged.
    h.window.screens = Outcome<std::vector<Monitor>>::failure("no display");
    auto r = h.call("set_window_size", {{"w", 372}, {"h", 70}, {"align", "center"}});
    EXPECT_EQ(r.error, "no display");
    EXPECT_TRUE(h.window.calls.empty()) << "the window must not move";

    Harness resize;
    resize.window.screens = std::vector<Monitor>{kLeft};
    resize.window.resize_error = "resize refused";
    EXPECT_EQ(resize.call("set_window_size", {{"w", 1}, {"h", 1}, {"align", ""}}).error,
              "resize refused");
    // A resize failure stops before the move.
    EXPECT_EQ(resize.window.calls, std::vector<std::string>{"resize"});

    Harness move;
    move.window.screens = std::vector<Monitor>{kLeft};
    move.window.move_error = "move refused";
    EXPECT_EQ(move.call("set_window_size", {{"w", 372}, {"h", 70}, {"align", ""}}).error,
              "move refused");
    // A move failure comes after the resize, so the window keeps its new size.
    EXPECT_EQ(move.window.width, 465u) << "the new size stays";
}

// Up to what the monitor shows, and no further: the window's memory grows with its area.
TEST(SetWindowSize, SizesAreHeldToTheMonitorAndWhatIsNoSizeIsRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double w, h;
        std::uint32_t width, height;  // what the window is given, in pixels
        std::string error;            // empty when the size is applied
    } cases[] = {
        {1536, 864, 1920, 1080, ""},  // the whole monitor
        {1537, 38, 1920, 48, ""},
        {10000, 10000, 1920, 1080, ""},
        {1e300, 38, 1920, 48, ""},
        {0.3, 38, 0, 0, "ukuran jendela tidak valid: 0.3 \xC3\x97 38"},
        {372, -70, 0, 0, "ukuran jendela tidak valid: 372 \xC3\x97 -70"},
        {nan, 38, 0, 0, "ukuran jendela tidak valid: nan \xC3\x97 38"},
    };
    // Expected pixels are the logical size times 1.25, capped at the monitor. 1537 caps to 1536,
    // giving 1920, and 38 gives 47.5, so 48. 0.3 gives 0.375, which rounds to 0 and is refused, as
    // are negative and NaN sizes.
    for (const Case& c : cases) {
        Harness h;
        h.window.screens = std::vector<Monitor>{kLeft};
        auto r = h.call("set_window_size", {{"w", c.w}, {"h", c.h}, {"align", "center"}});
        EXPECT_EQ(r.error, c.error) << c.w << " x " << c.h;
        if (c.error.empty()) {
            EXPECT_EQ(h.window.width, c.width) << c.w << " x " << c.h;
            EXPECT_EQ(h.window.height, c.height) << c.w << " x " << c.h;
        } else {
            EXPECT_TRUE(h.window.calls.empty()) << "the window must not change";
        }
    }
}

TEST(Visibility, OnlySetVisibleReassertsAlwaysOnTop) {
    Harness h;
    EXPECT_TRUE(h.call("set_visible", {{"visible", true}}).ok);
    // Showing reasserts always-on-top; focus_window shows and focuses but does not.
    EXPECT_EQ(h.window.calls, (std::vector<std::string>{"show", "on_top"}));
    h.window.calls.clear();
    EXPECT_TRUE(h.call("set_visible", {{"visible", false}}).ok);
    EXPECT_TRUE(h.call("focus_window").ok);
    EXPECT_EQ(h.window.calls, (std::vector<std::string>{"hide", "show", "focus"}));
    EXPECT_TRUE(h.window.visible);

    h.window.calls.clear();
    show_main_window(h.window);
    EXPECT_EQ(h.window.calls, (std::vector<std::string>{"show", "focus"}));
    // A window marked gone leaves show_main_window nothing to act on, and the call must not fail.
    h.window.gone = true;
    show_main_window(h.window);  // nothing to show, no error
}

TEST(QuitApp, RequestsExitZeroAndAnswersNull) {
    Harness h;
    // Extra arguments are ignored; the answer is a null value, and exit is requested with code 0.
    auto r = h.call("quit_app", {{"ignored", 1}});
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.value.is_null());
    EXPECT_EQ(h.exits, std::vector<int>{0});
}

}  // namespace
}  // namespace nimbara
