#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.hpp"
#include "sys/tab_strip.hpp"
#include "tabs/accessible_tree.hpp"

namespace nimbara {

using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;
using LogLine = std::function<void(std::string_view line)>;

// Bounds of one measurement: a browser with many tabs or a slow accessibility provider is cut off
// here rather than stalling the probe.
struct WalkLimits {
    int max_elements = 700;
    std::chrono::milliseconds max_time{700};
    int max_depth = 10;
};

// Tab rectangles below `root`, depth first. Documents are never entered (page content is not the
// strip), nor are tabs (their children are the pages). Children are pushed in order, so the last
// one is looked at first.
std::vector<Rect> collect_tab_rects(AccessibleTree& tree, const AccessibleRef& root,
                                    const SteadyNow& now, const WalkLimits& limits = {});

// The tabs that can belong to the strip: a height, a top edge at most 90 pixels below the window's
// and some overlap with the window. Tabs scrolled out of view are reported far off-screen.
std::vector<Rect> strip_candidates(const std::vector<Rect>& tabs, const Rect& window);

// Finds the accessible object of a top-level window: among the applications served by the
// window's process, the child whose screen rectangle overlaps the window most. Bus names are
// unique for the life of a bus, so their processes are remembered.
class WindowRootFinder {
  public:
    std::optional<AccessibleRef> find(AccessibleTree& tree, std::uint32_t pid, const Rect& window);

  private:
    std::map<std::string, std::uint32_t> pids_;
    std::uint64_t generation_ = 0;
};

struct ProbedWindow {
    std::uint32_t pid = 0;
    Rect frame;
};

// One measurement of a window's tab strip against the primary monitor. Writes one line to `log`
// when it gets as far as counting tabs.
TabStrip tab_strip_geometry(AccessibleTree& tree, WindowRootFinder& roots,
                            const ProbedWindow& window, const std::optional<Monitor>& primary,
                            const SteadyNow& now, const LogLine& log);

}  // namespace nimbara
