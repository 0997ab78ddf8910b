/*
 * Replays sequences of endings against a RestartBackoff capped at 1000 ms and four in a row,
 * advancing a fake clock by each lifetime and each wait.
 */
#include "core/restart_backoff.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace nimbara {
namespace {

using namespace std::chrono_literals;
using Clock = RestartBackoff::Clock;

// Each step: how long the restarted thing lived before ending again, and the wait expected
// (-1: it stays down).
struct Step {
    std::chrono::milliseconds lived;
    long long wait_ms;
};

TEST(RestartBackoff, WaitsLongerEachTimeInARowThenStaysDownUnlessItSettled) {
    const RestartBackoff::Options options{
        .first = 250ms, .longest = 1000ms, .most_in_a_row = 4, .settled = 60s};
    // In the first case the fifth ending meets four in a row and gives up, and a later ten-minute
    // life still stays down. In the second, a 60 s life resets the row, so the wait drops back to
    // 250 ms.
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"ending at once each time",
         {{0ms, 250}, {100ms, 500}, {100ms, 1000}, {100ms, 1000}, {100ms, -1}, {10min, -1}}},
        {"a restart that settles starts a new row",
         {{0ms, 250}, {100ms, 500}, {60s, 250}, {1s, 500}, {59s, 1000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RestartBackoff backoff(options);
        Clock::time_point now{};
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            now += c.steps[i].lived;
            auto wait = backoff.ended(now);
            if (c.steps[i].wait_ms < 0) {
                EXPECT_FALSE(wait.has_value()) << "step " << i;
                continue;
            }
            ASSERT_TRUE(wait.has_value()) << "step " << i;
            EXPECT_EQ(wait->count(), c.steps[i].wait_ms) << "step " << i;
            // The restart happens once the wait is over, so the next lifetime counts from then.
            now += *wait;
            backoff.restarted(now);
        }
    }
}

}  // namespace
}  // namespace nimbara
