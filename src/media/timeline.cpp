/*
 * Converts a player's position and length from its own units into milliseconds, and milliseconds
 * back into units for a seek. Every step uses saturating 64-bit arithmetic, so extreme reported
 * values clamp instead of wrapping.
 */
#include "media/timeline.hpp"

#include <algorithm>
#include <limits>

namespace nimbara {
namespace {

using Limits = std::numeric_limits<std::int64_t>;
constexpr std::int64_t kMaxExtrapolationMs = std::int64_t{6} * 60 * 60 * 1000;

}  // namespace

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
    std::int64_t out;
    if (!__builtin_add_overflow(a, b, &out)) return out;
    // Addition can only overflow in b's direction, so the sign of b picks the end.
    return b > 0 ? Limits::max() : Limits::min();
}

std::int64_t saturating_sub(std::int64_t a, std::int64_t b) {
    std::int64_t out;
    if (!__builtin_sub_overflow(a, b, &out)) return out;
    return b < 0 ? Limits::max() : Limits::min();
}

std::int64_t saturating_mul(std::int64_t a, std::int64_t b) {
    std::int64_t out;
    if (!__builtin_mul_overflow(a, b, &out)) return out;
    return (a < 0) == (b < 0) ? Limits::max() : Limits::min();
}

TimelineMs timeline_ms(const Timeline& t, bool playing) {
    // A zero or negative unit count is treated as 1, so the divisions are always defined.
    const std::int64_t unit = std::max<std::int64_t>(t.units_per_ms, 1);
    const std::int64_t length = saturating_sub(t.end, t.start);
    TimelineMs out;
    out.duration_ms = length / unit;
    out.position_ms = saturating_sub(t.position, t.start) / unit;
    if (playing && t.last_updated && *t.last_updated > 0) {
        // A last update later than now gives a negative elapsed time, which the clamp turns into
        // 0.
        std::int64_t elapsed = saturating_sub(t.now, *t.last_updated) / unit;
        out.position_ms = saturating_add(out.position_ms,
                                         std::clamp<std::int64_t>(elapsed, 0, kMaxExtrapolationMs));
    }
    // The position is capped only when the length reaches one unit; a shorter or zero length
    // leaves it as reported.
    if (length >= unit) out.position_ms = std::min(out.position_ms, out.duration_ms);
    out.position_ms = std::max<std::int64_t>(out.position_ms, 0);
    out.duration_ms = std::max<std::int64_t>(out.duration_ms, 0);
    return out;
}

std::int64_t seek_target(std::int64_t position_ms, std::int64_t units_per_ms) {
    return saturating_mul(std::max<std::int64_t>(position_ms, 0), units_per_ms);
}

}  // namespace nimbara
