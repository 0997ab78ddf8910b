/*
 * Picks a monitor for a window rectangle by the largest overlap area, falling back to the smallest
 * squared gap, and primary_monitor layers its fallback order on top of that. Edges are widened to
 * 64 bits before they are subtracted or multiplied.
 */
#include "platform/geometry.hpp"

#include <algorithm>
#include <limits>

namespace nimbara {
namespace {

std::int64_t overlap_area(const Rect& a, const Rect& b) {
    return overlap_span(a.left, a.right, b.left, b.right) *
           overlap_span(a.top, a.bottom, b.top, b.bottom);
}

// Gap along one axis, 0 when the ranges touch or overlap.
std::int64_t gap(std::int64_t a_lo, std::int64_t a_hi, std::int64_t b_lo, std::int64_t b_hi) {
    // For example, gap(0, 10, 15, 20) is 5; touching ranges give 0.
    if (a_hi <= b_lo) return b_lo - a_hi;
    if (b_hi <= a_lo) return a_lo - b_hi;
    return 0;
}

bool contains(const Rect& r, std::int64_t x, std::int64_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

std::int64_t overlap_span(std::int64_t a_lo, std::int64_t a_hi, std::int64_t b_lo,
                          std::int64_t b_hi) {
    return std::max<std::int64_t>(0, std::min(a_hi, b_hi) - std::max(a_lo, b_lo));
}

std::optional<Monitor> nearest_monitor(const Rect& window, const std::vector<Monitor>& monitors) {
    const Monitor* best = nullptr;
    std::int64_t best_area = 0;
    for (const auto& m : monitors) {
        std::int64_t area = overlap_area(window, m.area);
        // Strictly greater, so the earlier monitor wins a tie, and zero overlap everywhere leaves
        // best null.
        if (area > best_area) {
            best = &m;
            best_area = area;
        }
    }
    if (best) return *best;

    std::int64_t best_distance = std::numeric_limits<std::int64_t>::max();
    for (const auto& m : monitors) {
        std::int64_t dx = gap(window.left, window.right, m.area.left, m.area.right);
        std::int64_t dy = gap(window.top, window.bottom, m.area.top, m.area.bottom);
        // For a 10 × 10 window at (5000, 100) against a monitor ending at x 4480, dx is 520 and dy
        // is 0. Ties keep the earlier monitor.
        std::int64_t d = dx * dx + dy * dy;
        if (d < best_distance) {
            best = &m;
            best_distance = d;
        }
    }
    // best is null here only for an empty list.
    if (best) return *best;
    return std::nullopt;
}

std::optional<Monitor> primary_monitor(const std::vector<Monitor>& monitors,
                                       std::optional<Rect> island) {
    if (monitors.empty()) return std::nullopt;
    for (const auto& m : monitors)
        if (m.primary) return m;
    // An island with no width or height is skipped, falling through to the origin test.
    if (island && island->right > island->left && island->bottom > island->top) {
        if (auto m = nearest_monitor(*island, monitors)) return m;
    }
    for (const auto& m : monitors)
        if (contains(m.area, 0, 0)) return m;
    return monitors.front();
}

}  // namespace nimbara
