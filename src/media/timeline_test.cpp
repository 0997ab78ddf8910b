/*
 * Checks timeline_ms against hand-worked cases in 100 ns ticks and in microseconds, and checks the
 * saturating helpers and seek_target at the ends of the 64-bit range. Timelines are
 * brace-initialised in field order: start, end, position, units per ms, last update, now.
 */
#include "media/timeline.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace nimbara {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kTick = 10'000;  // 100 ns ticks per millisecond
constexpr std::int64_t kNow = 133'000'000'000'000'000;

TEST(Timeline, TicksWithExtrapolation) {
    struct Case {
        const char* what;
        Timeline t;
        bool playing;
        std::int64_t position_ms, duration_ms;
    };
    // Worked through: 30 s plus 10 s elapsed gives 40000; eight hours elapsed is clamped to
    // 21,600,000 ms, giving 21,630,000 on the long track and the 200000 duration on the short one;
    // end equal to start gives duration 0 and an uncapped 90000 - 5 = 89995; 10000 - 50000 is
    // raised to 0; 9999 and 19999 ticks divide to 0 and 1; at the extremes both differences
    // saturate at kMax, so both results are kMax / kTick.
    const Case cases[] = {
        {"updated 10 s ago",
         {0, 600'000 * kTick, 30'000 * kTick, kTick, kNow - 10'000 * kTick, kNow},
         true,
         40'000,
         600'000},
        {"paused: no extrapolation",
         {0, 600'000 * kTick, 30'000 * kTick, kTick, kNow - 10'000 * kTick, kNow},
         false,
         30'000,
         600'000},
        {"8 h ago: at most 6 h, then the duration",
         {0, 100'000'000 * kTick, 30'000 * kTick, kTick, kNow - 28'800'000 * kTick, kNow},
         true,
         21'630'000,
         100'000'000},
        {"8 h ago, short track",
         {0, 200'000 * kTick, 30'000 * kTick, kTick, kNow - 28'800'000 * kTick, kNow},
         true,
         200'000,
         200'000},
        {"update in the future",
         {0, 200'000 * kTick, 30'000 * kTick, kTick, kNow + 5'000 * kTick, kNow},
         true,
         30'000,
         200'000},
        {"no update time",
         {0, 200'000 * kTick, 30'000 * kTick, kTick, std::nullopt, kNow},
         true,
         30'000,
         200'000},
        {"end equals start",
         {5 * kTick, 5 * kTick, 90'000 * kTick, kTick, std::nullopt, 0},
         false,
         89'995,
         0},
        {"before the start",
         {50'000 * kTick, 90'000 * kTick, 10'000 * kTick, kTick, std::nullopt, 0},
         false,
         0,
         40'000},
        {"start offsets",
         {10'000 * kTick, 70'000 * kTick, 25'000 * kTick, kTick, std::nullopt, 0},
         false,
         15'000,
         60'000},
        {"truncated toward zero", {0, 19'999, 9'999, kTick, std::nullopt, 0}, false, 0, 1},
        {"extreme values saturate",
         {kMin, kMax, kMax, kTick, 1, kMax},
         true,
         kMax / kTick,
         kMax / kTick},
    };
    for (const Case& c : cases) {
        TimelineMs got = timeline_ms(c.t, c.playing);
        EXPECT_EQ(got.position_ms, c.position_ms) << c.what;
        EXPECT_EQ(got.duration_ms, c.duration_ms) << c.what;
    }
}

TEST(Timeline, MicrosecondsReportedAsOfNow) {
    struct Case {
        std::int64_t length_us, position_us;
        std::int64_t position_ms, duration_ms;
    };
    // Last update equals now, so nothing is extrapolated; at 1000 units a millisecond, a 999 us
    // length is below one unit, so the 5 ms position stays uncapped.
    const Case cases[] = {
        {200'000'000, 83'000'000, 83'000, 200'000},
        {200'000'000, 250'000'000, 200'000, 200'000},  // lowered to the length
        {0, 83'000'000, 83'000, 0},                    // no length: not lowered
        {-5'000'000, 1'000, 1, 0},                     // a negative length reads 0
        {200'000'000, -500'000, 0, 200'000},           // a negative position reads 0
        {999, 5'000, 5, 0},                            // under 1 ms: not lowered
    };
    for (const Case& c : cases) {
        Timeline t{0, c.length_us, c.position_us, 1000, kNow, kNow};
        TimelineMs got = timeline_ms(t, true);
        EXPECT_EQ(got.position_ms, c.position_ms) << c.position_us;
        EXPECT_EQ(got.duration_ms, c.duration_ms) << c.length_us;
    }
}

TEST(Timeline, SaturatingArithmetic) {
    // Negative positions become 0 before the multiply; kMax / 1000 + 1 times 1000 overflows and
    // stops at kMax, and kMin times -1, which has no positive counterpart, saturates to kMax.
    EXPECT_EQ(seek_target(83'000, 1000), 83'000'000);
    EXPECT_EQ(seek_target(-500, 1000), 0);
    EXPECT_EQ(seek_target(kMax, 1000), kMax);
    EXPECT_EQ(seek_target(kMax / 1000 + 1, 1000), kMax);
    EXPECT_EQ(saturating_sub(kMax, -1), kMax);
    EXPECT_EQ(saturating_sub(kMin, 1), kMin);
    EXPECT_EQ(saturating_sub(0, kMin), kMax);
    EXPECT_EQ(saturating_sub(83'000'000, 10'000'000), 73'000'000);
    EXPECT_EQ(saturating_add(kMax, 1), kMax);
    EXPECT_EQ(saturating_add(kMin, -1), kMin);
    EXPECT_EQ(saturating_mul(kMin, 2), kMin);
    EXPECT_EQ(saturating_mul(kMin, -1), kMax);
}

}  // namespace
}  // namespace nimbara
