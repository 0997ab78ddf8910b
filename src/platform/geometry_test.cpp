/*
 * Checks monitor choice on two side-by-side monitors, a 1920 × 1080 one at the origin and a 2560 ×
 * 1440 one to its right, and the overlap length of half-open ranges.
 */
#include "platform/geometry.hpp"

#include <gtest/gtest.h>

namespace nimbara {
namespace {

const Rect kFullHd = rect_at(0, 0, 1920, 1080);

TEST(Geometry, NearestAndPrimaryMonitor) {
    const Monitor left{rect_at(0, 0, 1920, 1080), false};
    const Monitor right{rect_at(1920, 0, 2560, 1440), false};
    const std::vector<Monitor> both{left, right};

    // Spanning x 1800 to 2200, the window overlaps 120 columns on the left and 280 on the right.
    EXPECT_EQ(nearest_monitor(rect_at(1800, 0, 400, 300), both)->area,
              right.area);  // more on the right
    // Spanning 1700 to 2100, it overlaps 220 columns on the left and 180 on the right.
    EXPECT_EQ(nearest_monitor(rect_at(1700, 0, 400, 300), both)->area, left.area);
    EXPECT_EQ(nearest_monitor(rect_at(5000, 100, 10, 10), both)->area,
              right.area);  // off every monitor
    EXPECT_FALSE(nearest_monitor(kFullHd, {}));

    // The window system's primary first, then the monitor holding the island, then the origin's.
    std::vector<Monitor> flagged{left, right};
    flagged[1].primary = true;
    EXPECT_EQ(primary_monitor(flagged, rect_at(800, 0, 372, 70))->area, right.area);
    // Nothing is flagged primary, so the island at x 2900 picks the right monitor.
    EXPECT_EQ(primary_monitor(both, rect_at(2900, 0, 372, 70))->area, right.area);
    EXPECT_EQ(primary_monitor(both)->area, left.area);
    // With no flag or island, the monitor holding the origin wins even when listed second.
    EXPECT_EQ(primary_monitor({right, left})->area, left.area);
    EXPECT_EQ(primary_monitor({right})->area, right.area);
    EXPECT_FALSE(primary_monitor({}));
}

TEST(Geometry, OverlapOfRanges) {
    EXPECT_EQ(overlap_span(0, 10, 5, 20), 5);
    // The ranges touch at 10 but share no pixel, since the ends are exclusive.
    EXPECT_EQ(overlap_span(0, 10, 10, 20), 0);
    EXPECT_EQ(overlap_span(0, 10, 20, 30), 0);
    EXPECT_EQ(overlap_span(-5, 100, 0, 10), 10);
}

}  // namespace
}  // namespace nimbara
