#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace nimbara {

// Edges in physical pixels of the virtual screen; right and bottom are exclusive.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    friend bool operator==(const Rect&, const Rect&) = default;
};

// The rectangle of w × h pixels with its top-left corner at (x, y).
inline Rect rect_at(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    return {x, y, x + w, y + h};
}

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

// A monitor as the window system reports it.
struct Monitor {
    Rect area;
    bool primary = false;  // the window system's own choice, when it names one
    double scale = 1.0;    // physical pixels per logical pixel
};

// Length of the overlap of the ranges [a_lo, a_hi) and [b_lo, b_hi); 0 when they do not meet.
std::int64_t overlap_span(std::int64_t a_lo, std::int64_t a_hi, std::int64_t b_lo,
                          std::int64_t b_hi);

// The monitor a window belongs to: the one it overlaps most, else the closest one.
std::optional<Monitor> nearest_monitor(const Rect& window, const std::vector<Monitor>& monitors);

// The monitor the island is placed on and measured against: the window system's primary; without
// one, the monitor holding the island window; then the one at the origin; then the first.
std::optional<Monitor> primary_monitor(const std::vector<Monitor>& monitors,
                                       std::optional<Rect> island = std::nullopt);

}  // namespace nimbara
