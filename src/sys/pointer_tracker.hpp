#pragma once

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>

#include "platform/window.hpp"
#include "sys/desktop.hpp"

namespace nimbara {

// Where the pointer is on the whole desktop, in physical pixels.
class PointerSource {
  public:
    virtual ~PointerSource() = default;
    virtual std::optional<Point> pointer_position() = 0;
};

// The payload of "cursor://pos": logical pixels relative to the main window's outer top-left.
struct CursorPos {
    double x = 0;
    double y = 0;
};

// Decides, once per 33 ms sample, whether the pointer's place is worth telling the page: on every
// move, about once a second at rest, never while the main window is hidden. The window's place is
// re-read from the watch at most every 400 ms while moving and once a second at rest.
class PointerTracker {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kPeriod{33};
    static constexpr std::chrono::milliseconds kHiddenPause{300};

    struct Step {
        std::optional<CursorPos> emit;
        std::chrono::milliseconds extra_sleep{0};
    };

    Step sample(std::optional<Point> pointer, Clock::time_point now, const WindowWatch& watch);

  private:
    static constexpr std::int32_t kNowhere = std::numeric_limits<std::int32_t>::min();
    Point last_{kNowhere, kNowhere};
    Point origin_{0, 0};
    double scale_ = 1.0;
    std::optional<Clock::time_point> refreshed_;
};

}  // namespace nimbara
