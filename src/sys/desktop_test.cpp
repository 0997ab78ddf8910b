/*
 * Table tests of the two rectangle tests at each threshold. A FakeDesktop check confirms that the
 * window tests reject shell windows, closed windows and unknown handles, and that covering looks
 * only at the primary monitor.
 */
#include "sys/desktop.hpp"

#include <gtest/gtest.h>

#include "sys/fake_desktop.hpp"

namespace nimbara {
namespace {

const Rect kFullHd = rect_at(0, 0, 1920, 1080);

TEST(Desktop, CoveringTheTopOfTheMonitor) {
    struct Case {
        const char* what;
        Rect window;
        bool covering;
    };
    // 40 % of 1920 is 768.
    const Case cases[] = {
        {"maximised", rect_at(0, 0, 1920, 1040), true},
        {"top at 48", rect_at(0, 48, 1000, 600), true},
        {"top at 49", rect_at(0, 49, 1000, 600), false},
        {"top above the monitor", rect_at(0, -30, 1000, 600), true},
        {"bottom exactly 120 below the top", rect_at(0, 0, 1000, 120), false},
        {"bottom 121 below the top", rect_at(0, 0, 1000, 121), true},
        {"overlap 768", rect_at(0, 0, 768, 600), true},
        {"overlap 767", rect_at(0, 0, 767, 600), false},
        {"overlap 768 hanging off the right edge", rect_at(1152, 0, 2000, 600), true},
        {"overlap 767 hanging off the left edge", rect_at(-1233, 0, 2000, 600), false},
        {"beside the monitor", rect_at(1920, 0, 1920, 1080), false},
    };
    // In the hanging cases only the on-screen part counts: 1152 to 1920 is 768 px, and -1233 plus
    // 2000 ends 767 px into the monitor.
    for (const auto& c : cases) EXPECT_EQ(covers_top(c.window, kFullHd), c.covering) << c.what;

    // The strip is measured from the monitor's own top edge.
    const Rect lower = rect_at(0, 200, 1920, 1080);
    // With the monitor's top at 200, the strip ends at 248 and the bottom must pass 320.
    EXPECT_TRUE(covers_top(rect_at(0, 248, 1920, 400), lower));
    EXPECT_FALSE(covers_top(rect_at(0, 249, 1920, 400), lower));
    // This window reaches down to exactly 320 and not past it, so it fails on the bottom rule
    // alone.
    EXPECT_FALSE(covers_top(rect_at(0, 0, 1920, 320), lower));
    // A degenerate monitor divides nothing by zero.
    EXPECT_TRUE(covers_top(rect_at(0, 0, 1, 200), rect_at(0, 0, 1, 1)));
}

TEST(Desktop, FillingTheMonitor) {
    EXPECT_TRUE(fills_monitor(kFullHd, kFullHd));
    EXPECT_TRUE(
        fills_monitor(rect_at(-8, -8, 1936, 1096), kFullHd));  // frame hanging over the edges
    EXPECT_FALSE(fills_monitor(rect_at(0, 0, 1920, 1040), kFullHd));  // stops at a panel
    // Starting one pixel in from the left edge is enough to fail.
    EXPECT_FALSE(fills_monitor(rect_at(1, 0, 1919, 1080), kFullHd));
}

TEST(Desktop, WindowTestsAskTheDesktop) {
    FakeDesktop d;
    d.screens = {{rect_at(0, 0, 1920, 1080), true}, {rect_at(1920, 0, 1920, 1080), false}};
    d.windows[1] = {42, rect_at(0, 0, 1920, 1080), false};     // full-screen on the primary
    d.windows[2] = {42, rect_at(1920, 0, 1920, 1080), false};  // full-screen on the other monitor
    d.windows[3] = {42, rect_at(0, 0, 1920, 1080), true};      // the desktop background
    d.windows[4] = {42, std::nullopt, false};                  // closed while asked
    // Spanning 1400 to 2600 puts 520 px on the primary, under its 768 px threshold.
    d.windows[5] = {42, rect_at(1400, 0, 1200, 800), false};   // across both, 520 px on the primary

    EXPECT_TRUE(is_full_screen_window(d, 1));
    EXPECT_TRUE(is_covering_window(d, 1));
    EXPECT_TRUE(is_full_screen_window(d, 2));
    // Full-screen on the secondary monitor still counts as full-screen, but covering is judged on
    // the primary only.
    EXPECT_FALSE(is_covering_window(d, 2));
    EXPECT_FALSE(is_full_screen_window(d, 3));
    EXPECT_FALSE(is_covering_window(d, 3));
    EXPECT_FALSE(is_full_screen_window(d, 4));
    EXPECT_FALSE(is_covering_window(d, 4));
    EXPECT_FALSE(is_covering_window(d, 5));
    EXPECT_FALSE(is_full_screen_window(d, 0));
    // Handle 99 is not in the map, so the fake reports no frame and the test stops there.
    EXPECT_FALSE(is_covering_window(d, 99));
}

}  // namespace
}  // namespace nimbara
