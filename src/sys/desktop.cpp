/*
 * Decides from rectangles whether a window fills a monitor or reaches over the top of one. The two
 * window tests ask the Desktop for the window's frame and the monitors. They answer false for
 * handle 0, for shell windows and for windows with no frame.
 */
#include "sys/desktop.hpp"

namespace nimbara {

bool fills_monitor(const Rect& window, const Rect& monitor) {
    return window.left <= monitor.left && window.top <= monitor.top &&
           window.right >= monitor.right && window.bottom >= monitor.bottom;
}

// Widths below 2 count as 1, so a degenerate monitor never gives a zero width. The 40 % rule is
// tested in whole numbers as overlap*100 >= width*40, in 64 bits. On a 1920 px monitor, 768 px
// passes (76800 >= 76800) and 767 px fails.
bool covers_top(const Rect& r, const Rect& m) {
    std::int64_t overlap = overlap_span(r.left, r.right, m.left, m.right);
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
    // The covering test looks only at the monitor primary_monitor picks from the list and the
    // island, while the full-screen test uses the monitor nearest the frame.
    auto monitor = primary_monitor(desktop.monitors(), island);
    return monitor && covers_top(*frame, monitor->area);
}

}  // namespace nimbara
