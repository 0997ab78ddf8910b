/*
 * Turns a logical window size into physical pixels using the monitor scale and picks x within the
 * monitor's area from the alignment. y is always the area's top.
 */
#include "core/placement.hpp"

#include <cmath>
#include <limits>

namespace nimbara {
namespace {

// Signed 32-bit arithmetic that wraps instead of overflowing (overflow of int is undefined).
std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
    // Adding as unsigned wraps modulo 2^32, and since C++20 the conversion back to int32 is
    // modular too, so no step is undefined.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t wrap_sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

}  // namespace

std::int32_t round_to_i32(double value) {
    if (std::isnan(value)) return 0;
    double r = std::round(value);  // halves away from zero
    if (r <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (r >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(r);
}

Placement place_window(double w, double h, std::string_view align, const Monitor& monitor) {
    std::int32_t pw = round_to_i32(w * monitor.scale);
    std::int32_t ph = round_to_i32(h * monitor.scale);
    std::int32_t left = monitor.area.left;
    std::int32_t mw = wrap_sub(monitor.area.right, left);

    std::int32_t x;
    if (align == "right") {
        x = wrap_sub(wrap_add(left, mw), pw);
    } else if (align == "left") {
        x = left;
    } else {
        // With mw 1920 and pw 465, (1920 − 465) / 2 = 727.5 truncates to 727. A negative
        // difference also truncates toward zero: (800 − 1000) / 2 = −100.
        x = wrap_add(left, wrap_sub(mw, pw) / 2);  // '/' truncates toward zero
    }
    return Placement{static_cast<std::uint32_t>(pw), static_cast<std::uint32_t>(ph), x,
                     monitor.area.top};
}

}  // namespace nimbara
