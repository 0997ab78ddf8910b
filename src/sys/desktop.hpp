#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/geometry.hpp"

namespace nimbara {

// A top-level window of the window system; 0 means none. One machine word, so it can be shared
// through a plain atomic.
using WindowHandle = std::uint64_t;

// The most recent foreground window of another process, for the key sender to bring back before it
// types. Written by the statistics thread only.
using ForegroundCell = std::atomic<WindowHandle>;

// What the sensing threads ask of the window system. Every query answers "nothing" rather than
// failing: a window may close between two questions.
class Desktop {
  public:
    virtual ~Desktop() = default;

    virtual WindowHandle foreground_window() = 0;
    virtual std::optional<std::uint32_t> window_process(WindowHandle window) = 0;
    // The desktop background and panels or docks: never full-screen or covering.
    virtual bool is_shell_window(WindowHandle window) = 0;
    // The outer rectangle, decorations included.
    virtual std::optional<Rect> window_frame(WindowHandle window) = 0;
    virtual std::vector<Monitor> monitors() = 0;
};

// The window's rectangle holds the whole monitor.
bool fills_monitor(const Rect& window, const Rect& monitor);

// The window reaches into the top 48 pixels of the monitor, extends more than 120 pixels below its
// top edge and spans at least 40 % of its width.
bool covers_top(const Rect& window, const Rect& monitor);

// The two desktop tests of the statistics sampler, also used by the tab probe.
bool is_full_screen_window(Desktop& desktop, WindowHandle window);
bool is_covering_window(Desktop& desktop, WindowHandle window,
                        std::optional<Rect> island = std::nullopt);

}  // namespace nimbara
