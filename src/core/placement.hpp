#pragma once

#include <cstdint>
#include <string_view>

namespace nimbara {

// A monitor as the window system reports it, in physical pixels.
struct MonitorInfo {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    double scale = 1.0;
};

struct Placement {
    std::uint32_t width;  // physical pixels
    std::uint32_t height;
    std::int32_t x;
    std::int32_t y;
};

// Nearest integer with halves away from zero, clamped to 32 bits; NaN gives 0.
std::int32_t round_to_i32(double value);

// Where the island window of w × h logical pixels lands on a monitor: on its top edge (not the work
// area), at the left, the right ("left"/"right" exactly) or centred (anything else).
Placement place_window(double w, double h, std::string_view align, const MonitorInfo& monitor);

}  // namespace nimbara
