#include "sys/pointer_tracker.hpp"

#include <cmath>

namespace nimbara {

PointerTracker::Step PointerTracker::sample(std::optional<Point> pointer, Clock::time_point now,
                                            const WindowWatch& watch) {
    using namespace std::chrono_literals;
    if (!pointer) return {};

    auto since_refresh = refreshed_ ? now - *refreshed_ : Clock::duration::max();
    if (*pointer == last_ && since_refresh < 1s) return {};

    if (since_refresh > 400ms) {
        WindowSnapshot w = watch.read();
        // Hidden: poll the visibility about three times a second and keep the refresh time old, so
        // the first sample after the window shows refreshes and emits at once.
        if (!w.visible) return {std::nullopt, kHiddenPause};
        origin_ = {w.place.left, w.place.top};
        scale_ = std::isfinite(w.scale) && w.scale > 0 ? w.scale : 1.0;
        refreshed_ = now;
    }

    last_ = *pointer;
    // Differences of 32-bit screen positions fit in 64 bits; the page wants CSS pixels.
    double dx = static_cast<double>(std::int64_t{pointer->x} - origin_.x);
    double dy = static_cast<double>(std::int64_t{pointer->y} - origin_.y);
    return {CursorPos{dx / scale_, dy / scale_}, 0ms};
}

}  // namespace nimbara
