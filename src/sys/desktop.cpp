#include "sys/desktop.hpp"

#include <algorithm>
#include <limits>

namespace nimbara {
namespace {

std::int64_t span(std::int64_t a_lo, std::int64_t a_hi, std::int64_t b_lo, std::int64_t b_hi) {
    return std::max<std::int64_t>(0, std::min(a_hi, b_hi) - std::max(a_lo, b_lo));
}

std::int64_t overlap_area(const Rect& a, const Rect& b) {
    return span(a.left, a.right, b.left, b.right) * span(a.top, a.bottom, b.top, b.bottom);
}

// Gap along one axis, 0 when the ranges touch or overlap.
std::int64_t gap(std::int64_t a_lo, std::int64_t a_hi, std::int64_t b_lo, std::int64_t b_hi) {
    if (a_hi <= b_lo) return b_lo - a_hi;
    if (b_hi <= a_lo) return a_lo - b_hi;
    return 0;
}

bool contains(const Rect& r, std::int64_t x, std::int64_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

std::optional<Monitor> nearest_monitor(const Rect& window, const std::vector<Monitor>& monitors) {
    const Monitor* best = nullptr;
    std::int64_t best_area = 0;
    for (const auto& m : monitors) {
        std::int64_t area = overlap_area(window, m.area);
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
        std::int64_t d = dx * dx + dy * dy;
        if (d < best_distance) {
            best = &m;
            best_distance = d;
        }
    }
    if (best) return *best;
    return std::nullopt;
}

std::optional<Monitor> primary_monitor(const std::vector<Monitor>& monitors,
                                       std::optional<Rect> island) {
    if (monitors.empty()) return std::nullopt;
    for (const auto& m : monitors)
        if (m.primary) return m;
    if (island && island->right > island->left && island->bottom > island->top) {
        if (auto m = nearest_monitor(*island, monitors)) return m;
    }
    for (const auto& m : monitors)
        if (contains(m.area, 0, 0)) return m;
    return monitors.front();
}

bool fills_monitor(const Rect& window, const Rect& monitor) {
    return window.left <= monitor.left && window.top <= monitor.top &&
           window.right >= monitor.right && window.bottom >= monitor.bottom;
}

bool covers_top(const Rect& r, const Rect& m) {
    std::int64_t overlap = span(r.left, r.right, m.left, m.right);
    std::int64_t width = std::int64_t{m.right} - m.left;
    if (width < 2) width = 1;
    std::int64_t top = m.top;
    return r.top <= top + 48 && r.bottom > top + 120 && overlap * 100 >= width * 40;
}

bool is_full_screen_window(Desktop& desktop, WindowHandle window) {
    if (window == 0 || desktop.is_shell_window(window)) return false;
    auto frame = desktop.window_frame(window);
    if (!frame) return false;
    auto monitor = nearest_monitor(*frame, desktop.monitors());
    return monitor && fills_monitor(*frame, monitor->area);
}

bool is_covering_window(Desktop& desktop, WindowHandle window, std::optional<Rect> island) {
    if (window == 0 || desktop.is_shell_window(window)) return false;
    auto frame = desktop.window_frame(window);
    if (!frame) return false;
    auto monitor = primary_monitor(desktop.monitors(), island);
    return monitor && covers_top(*frame, monitor->area);
}

}  // namespace nimbara
