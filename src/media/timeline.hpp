#pragma once

#include <cstdint>
#include <optional>

namespace nimbara {

// A player's timeline in its own units (100 ns ticks, microseconds, ...).
struct Timeline {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int64_t position = 0;
    std::int64_t units_per_ms = 1;
    // When the player last reported its position, on the same clock and in the same units as
    // now; none (or not above 0) when unknown. A source that reports the position as of now
    // passes now here, so nothing is extrapolated.
    std::optional<std::int64_t> last_updated;
    std::int64_t now = 0;
};

struct TimelineMs {
    std::int64_t position_ms = 0;
    std::int64_t duration_ms = 0;
};

// Position and duration in milliseconds: the position extrapolated by at most six hours while
// playing, kept within a duration of at least 1 ms, and neither below 0.
TimelineMs timeline_ms(const Timeline& timeline, bool playing);

// Arithmetic that stops at the ends of the 64-bit range instead of wrapping.
std::int64_t saturating_add(std::int64_t a, std::int64_t b);
std::int64_t saturating_sub(std::int64_t a, std::int64_t b);
std::int64_t saturating_mul(std::int64_t a, std::int64_t b);

// The seek target for a page position in milliseconds: never before the start.
std::int64_t seek_target(std::int64_t position_ms, std::int64_t units_per_ms);

}  // namespace nimbara
