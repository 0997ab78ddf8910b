/*
 * Exercises X11Desktop against a private X server and window manager, started once in
 * SetUpTestSuite and shared by every case. Each case gets a fresh WindowMaker client and
 * X11Desktop, brings windows forward through front or raise, which poll with eventually until the
 * manager has activated and placed them, and destroys them before moving on. Cases skip when
 * DISPLAY is unset or start() returned a reason.
 */
#include "sys/linux/x11_desktop.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "sys/fake_volume.hpp"
#include "sys/linux/x_test_server.hpp"
#include "sys/process_name.hpp"
#include "sys/stats_sampler.hpp"

namespace nimbara {
namespace {

using namespace testing_x;

// One private X server for the suite: every case maps its own windows.
class X11DesktopTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Without DISPLAY no server is started and SetUp skips every case.
        if (!std::getenv("DISPLAY")) return;
        server_ = new XServer;
        skip_reason_ = server_->start();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY";
        if (!skip_reason_.empty()) GTEST_SKIP() << skip_reason_;
        // Both clients connect to the private display, not to $DISPLAY.
        maker_ = std::make_unique<WindowMaker>(server_->display());
        desktop_ = std::make_unique<X11Desktop>(server_->display());
    }

    // Maps a window, brings it to the front and waits until the manager has placed it.
    xcb_window_t front(int x, int y, int w, int h,
                       WindowMaker::Kind kind = WindowMaker::Kind::Plain) {
        xcb_window_t win = maker_->map(x, y, w, h, kind);
        EXPECT_TRUE(raise(win)) << "never in front";
        // Only plain windows are awaited at exactly the requested rectangle; a decorated window's
        // frame is larger.
        if (kind == WindowMaker::Kind::Plain) {
            EXPECT_TRUE(eventually([&] {
                return desktop_->window_frame(win) == Rect{x, y, x + w, y + h};
            })) << "not placed at "
                << x << "," << y << " " << w << "x" << h;
        }
        return win;
    }

    // The manager ignores a request for a window it has not taken over yet: ask until it is in
    // front.
    bool raise(xcb_window_t win) {
        return eventually([&] {
            // The activation request is re-sent on every poll until the manager honours it.
            maker_->activate(win);
            return desktop_->foreground_window() == win;
        });
    }

    // Static so one server outlives every case and is shared among them.
    static inline XServer* server_ = nullptr;
    static inline std::string skip_reason_;
    std::unique_ptr<WindowMaker> maker_;
    std::unique_ptr<X11Desktop> desktop_;
};

// Each pair of cases lies one pixel either side of a covering threshold, e.g. top at 48 covers and
// top at 49 does not.
TEST_F(X11DesktopTest, CoveringAndFullScreenOfRealWindows) {
    struct Case {
        const char* what;
        int x, y, w, h;
        bool covering, fullscreen;
    };
    // 40 % of 1920 is 768.
    const Case cases[] = {
        {"top at 48", 300, 48, 1200, 600, true, false},
        {"top at 49", 300, 49, 1200, 600, false, false},
        {"bottom 120 below the top", 300, 0, 1200, 120, false, false},
        {"bottom 121 below the top", 300, 0, 1200, 121, true, false},
        {"overlap 768", 0, 0, 768, 500, true, false},
        {"overlap 767", 0, 0, 767, 500, false, false},
        {"every edge", 0, 0, 1920, 1080, true, true},
        {"maximised above a panel", 0, 0, 1920, 1040, true, false},
    };
    // Each window is destroyed before the next case, so only one is in front at a time.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        xcb_window_t win = front(c.x, c.y, c.w, c.h);
        EXPECT_EQ(is_covering_window(*desktop_, win), c.covering);
        EXPECT_EQ(is_full_screen_window(*desktop_, win), c.fullscreen);
        maker_->destroy(win);
    }
}

TEST_F(X11DesktopTest, DocksAndTheDesktopAreShellWindows) {
    using K = WindowMaker::Kind;
    // Dock and desktop windows are only awaited until they have a frame and must count as neither
    // covering nor full screen, though they fill the screen.
    for (K kind : {K::Dock, K::Desktop}) {
        xcb_window_t win = maker_->map(0, 0, 1920, 1080, kind);
        ASSERT_TRUE(eventually([&] { return desktop_->window_frame(win).has_value(); }));
        EXPECT_TRUE(desktop_->is_shell_window(win));
        EXPECT_FALSE(is_covering_window(*desktop_, win));
        EXPECT_FALSE(is_full_screen_window(*desktop_, win));
        maker_->destroy(win);
    }
    // A plain window of the same size is the contrast case.
    xcb_window_t plain = front(0, 0, 1920, 1080);
    EXPECT_FALSE(desktop_->is_shell_window(plain));
    maker_->destroy(plain);
}

TEST_F(X11DesktopTest, FrameIncludesTheManagersDecorations) {
    xcb_window_t win = maker_->map(200, 150, 800, 600, WindowMaker::Kind::Decorated);
    ASSERT_TRUE(raise(win));
    std::optional<Rect> frame;
    // Polls until openbox's title bar and border have widened the frame beyond 800×600.
    ASSERT_TRUE(eventually([&] {
        frame = desktop_->window_frame(win);
        return frame && frame->right - frame->left > 800 && frame->bottom - frame->top > 600;
    })) << "no title bar or border counted";
    // The outer corner sits where the window asked to be.
    EXPECT_EQ(frame->left, 200);
    EXPECT_EQ(frame->top, 150);
    maker_->destroy(win);
}

TEST_F(X11DesktopTest, ProcessOfTheWindowComesFromTheServer) {
    xcb_window_t win = front(100, 100, 400, 300);
    // The server knows the real process; a property claiming another one does not override it.
    maker_->set_pid_property(win, 1);
    // The process that owns the WindowMaker connection, and therefore the window, is this test
    // itself.
    EXPECT_EQ(desktop_->window_process(win), static_cast<std::uint32_t>(::getpid()));
    maker_->destroy(win);
}

TEST_F(X11DesktopTest, AWindowThatClosedAnswersNothing) {
    xcb_window_t win = front(100, 100, 400, 300);
    // destroy waits for a round trip, so the window is gone before the queries run.
    maker_->destroy(win);
    EXPECT_FALSE(desktop_->window_frame(win));
    EXPECT_FALSE(desktop_->window_process(win));
    EXPECT_FALSE(desktop_->is_shell_window(win));
    EXPECT_FALSE(is_covering_window(*desktop_, win));
    EXPECT_FALSE(is_full_screen_window(*desktop_, win));
    // The connection survived the errors.
    EXPECT_EQ(desktop_->monitors().size(), 1u);
    // A fresh full-screen window proves the queries still work after the errors.
    xcb_window_t next = front(0, 0, 1920, 1080);
    EXPECT_TRUE(is_full_screen_window(*desktop_, next));
    maker_->destroy(next);
}

TEST_F(X11DesktopTest, MonitorsAndPointer) {
    auto monitors = desktop_->monitors();
    ASSERT_EQ(monitors.size(), 1u);
    EXPECT_EQ(monitors[0].area, (Rect{0, 0, 1920, 1080}));
    // xdotool moves the pointer on the private display and must exit with 0.
    ASSERT_EQ(server_->run("xdotool mousemove 640 360"), 0);
    EXPECT_TRUE(eventually([&] { return desktop_->pointer_position() == Point{640, 360}; }));
}

TEST_F(X11DesktopTest, SamplerReportsTheApplicationInFront) {
    FakeVolume volume;
    TabStripCell tabs;
    std::atomic<WindowHandle> last{0};
    MachineReader machine;
    StatsSampler sampler(
        {*desktop_, machine, volume, tabs, [](std::uint32_t pid) { return process_exe_name(pid); },
         0,  // the windows belong to this test, which plays another application here
         last, nullptr});
    xcb_window_t win = front(0, 0, 1920, 1080);
    const SysStats& s = sampler.cycle();
    EXPECT_TRUE(s.fullscreen);
    EXPECT_TRUE(s.covering);
    // The foreground process is this test binary, whose executable name is sys_display_tests.
    EXPECT_EQ(s.fg_app, "sys_display_tests");
    // The sampler records the handle of the window in front in last.
    EXPECT_EQ(last.load(), win);
    maker_->destroy(win);
}

}  // namespace
}  // namespace nimbara
