/*
 * Checks place_window against a table of cases, each run as its own parameterised test named after
 * the case. round_to_i32 is checked on its own for halves, huge values, infinity and NaN.
 */
#include "core/placement.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace nimbara {
namespace {

// One vector: a logical size, the alignment text, the monitor, and the expected value of all four
// placement fields.
struct Case {
    const char* name;
    double w, h;
    const char* align;
    Monitor monitor;
    Placement want;
};

class PlacementTest : public ::testing::TestWithParam<Case> {};

TEST_P(PlacementTest, LandsOnTheTopEdge) {
    const Case& c = GetParam();
    Placement got = place_window(c.w, c.h, c.align, c.monitor);
    EXPECT_EQ(got.width, c.want.width);
    EXPECT_EQ(got.height, c.want.height);
    EXPECT_EQ(got.x, c.want.x);
    EXPECT_EQ(got.y, c.want.y);
}

// Left, top, width, height and scale, as monitors are usually written.
Monitor monitor_at(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, double scale) {
    return Monitor{rect_at(x, y, w, h), false, scale};
}

// Shared by the three alignments and by the casing and empty-text cases, so their widths and
// heights match.
const Monitor kFullHd125 = monitor_at(0, 0, 1920, 1080, 1.25);

// At 1.25, 372 × 70 becomes 465 × 87.5, and the height rounds to 88. "right" gives 1920 − 465 =
// 1455. At 1.5 the width is 558 and (1920 − 558) / 2 = 681. offset_monitor gives 1920 + 2560 − 372
// = 4108 with y 200. A NaN width rounds to 0, so centring gives 960.
INSTANTIATE_TEST_SUITE_P(
    Vectors, PlacementTest,
    ::testing::Values(
        // The worked example: 87.5 rounds up, 727.5 truncates.
        Case{"centre_125", 372, 70, "center", kFullHd125, {465, 88, 727, 0}},
        Case{"right_125", 372, 70, "right", kFullHd125, {465, 88, 1455, 0}},
        Case{"left_125", 372, 70, "left", kFullHd125, {465, 88, 0, 0}},
        Case{"capital_right_centres", 372, 70, "Right", kFullHd125, {465, 88, 727, 0}},
        Case{"empty_centres", 372, 70, "", kFullHd125, {465, 88, 727, 0}},
        Case{"scale_1", 372, 70, "center", monitor_at(0, 0, 1920, 1080, 1.0), {372, 70, 774, 0}},
        Case{"scale_15", 372, 70, "center", monitor_at(0, 0, 1920, 1080, 1.5), {558, 105, 681, 0}},
        // A second monitor to the right and lower: its own origin counts, never the work area.
        Case{"offset_monitor",
             372,
             70,
             "right",
             monitor_at(1920, 200, 2560, 1440, 1.0),
             {372, 70, 4108, 200}},
        Case{"monitor_left_of_primary",
             100,
             40,
             "left",
             monitor_at(-1280, 0, 1280, 1024, 1.0),
             {100, 40, -1280, 0}},
        // Wider than the monitor: centring gives a negative offset.
        Case{"wider_than_monitor",
             1000,
             70,
             "center",
             monitor_at(0, 0, 800, 600, 1.0),
             {1000, 70, -100, 0}},
        Case{"nan_size",
             std::nan(""),
             70,
             "center",
             monitor_at(0, 0, 1920, 1080, 1.0),
             {0, 70, 960, 0}}),
    [](const auto& p) { return std::string(p.param.name); });

// −87.5 → −88 shows halves are rounded symmetrically, not toward +infinity. Infinity clamps the
// same way as 1e12.
TEST(RoundToI32, HalvesGoAwayFromZeroAndValuesClamp) {
    EXPECT_EQ(round_to_i32(87.5), 88);
    EXPECT_EQ(round_to_i32(-87.5), -88);
    EXPECT_EQ(round_to_i32(87.49), 87);
    EXPECT_EQ(round_to_i32(1e12), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(round_to_i32(-1e12), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(round_to_i32(std::numeric_limits<double>::infinity()),
              std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(round_to_i32(std::nan("")), 0);
}

}  // namespace
}  // namespace nimbara
