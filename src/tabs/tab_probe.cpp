/*
 * Decides on each cycle from the app list, the foreground window and whether that window covers
 * the island whether a tab strip should be measured. Otherwise it clears the stored strip or keeps
 * it as it is. The accessibility tree is opened on the first measurement that is due; if that
 * fails, one line is logged and cycle returns false.
 */
#include "tabs/tab_probe.hpp"

#include <algorithm>
#include <vector>

namespace nimbara {

std::optional<TabStrip> TabProbe::measure(WindowHandle window, std::uint32_t pid) {
    if (!opened_) {
        if (!src_.tree.open()) {
            src_.log("tabs: UI Automation tidak tersedia");
            return std::nullopt;
        }
        opened_ = true;
    }
    std::optional<Rect> frame = src_.desktop.window_frame(window);
    // A window whose frame cannot be read gives a default TabStrip, which cycle stores like any
    // other result rather than treating it as a failure.
    if (!frame) return TabStrip{};
    std::optional<Rect> island = src_.island ? src_.island() : std::nullopt;
    std::optional<Monitor> primary = primary_monitor(src_.desktop.monitors(), island);
    return tab_strip_geometry(src_.tree, roots_, {.pid = pid, .frame = *frame}, primary, src_.now,
                              src_.log);
}

bool TabProbe::cycle() {
    std::vector<std::string> apps = src_.apps.read();
    if (apps.empty()) {
        src_.strip.clear();
        return true;
    }
    WindowHandle window = src_.desktop.foreground_window();
    // With no foreground window the stored strip is left as it is.
    if (window == 0) return true;
    std::optional<std::uint32_t> pid = src_.desktop.window_process(window);
    // The island's own window, or a moment with nothing in front, keeps the last measurement.
    if (pid && *pid == src_.own_pid) return true;
    std::string name = pid ? src_.exe_name(*pid) : std::string();
    bool listed = !name.empty() && std::find(apps.begin(), apps.end(), name) != apps.end();
    std::optional<Rect> island = src_.island ? src_.island() : std::nullopt;
    if (!listed || !is_covering_window(src_.desktop, window, island)) {
        src_.strip.clear();
        return true;
    }
    // The walk runs without the strip's lock; only the result is stored under it.
    std::optional<TabStrip> measured = measure(window, *pid);
    if (!measured) return false;
    src_.strip.write(*measured);
    return true;
}

}  // namespace nimbara
