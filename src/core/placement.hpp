#pragma once

#include <cstdint>
#include <string_view>

#include "platform/geometry.hpp"

namespace nimbara {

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
Placement place_window(double w, double h, std::string_view align, const Monitor& monitor);

}  // namespace nimbara
