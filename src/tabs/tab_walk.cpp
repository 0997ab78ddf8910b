#include "tabs/tab_walk.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

namespace nimbara {
namespace {

std::int32_t clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int64_t overlap_area(const Rect& a, const Rect& b) {
    return overlap_span(a.left, a.right, b.left, b.right) *
           overlap_span(a.top, a.bottom, b.top, b.bottom);
}

constexpr std::int64_t kTopBand = 90;

}  // namespace

Rect rect_from_extents(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) {
    return {clamp32(x), clamp32(y), clamp32(x + width), clamp32(y + height)};
}

std::vector<Rect> collect_tab_rects(AccessibleTree& tree, const AccessibleRef& root,
                                    const SteadyNow& now, const WalkLimits& limits) {
    std::vector<Rect> tabs;
    auto start = now();
    std::vector<std::pair<AccessibleRef, int>> stack{{root, 0}};
    int examined = 0;
    while (!stack.empty()) {
        auto [node, depth] = std::move(stack.back());
        stack.pop_back();
        if (examined >= limits.max_elements || now() - start > limits.max_time) break;
        ++examined;
        std::optional<std::uint32_t> role = tree.role(node);
        if (role == kRolePageTab) {
            if (auto r = tree.extents(node)) tabs.push_back(*r);
            continue;
        }
        if (depth >= limits.max_depth || (role && is_document_role(*role))) continue;
        std::optional<std::vector<AccessibleRef>> children = tree.children(node);
        if (!children) continue;
        for (AccessibleRef& child : *children) {
            // A child the application could not produce ends the list, as a failed read would.
            if (child.path == kNullAccessiblePath) break;
            stack.emplace_back(std::move(child), depth + 1);
        }
    }
    return tabs;
}

std::vector<Rect> strip_candidates(const std::vector<Rect>& tabs, const Rect& window) {
    std::vector<Rect> kept;
    for (const Rect& r : tabs) {
        if (std::int64_t{r.top} > std::int64_t{window.top} + kTopBand) continue;
        if (r.bottom <= r.top) continue;
        if (overlap_area(r, window) <= 0) continue;
        kept.push_back(r);
    }
    return kept;
}

std::optional<AccessibleRef> WindowRootFinder::find(AccessibleTree& tree, std::uint32_t pid,
                                                    const Rect& window) {
    std::optional<std::vector<AccessibleRef>> apps = tree.applications();
    if (!apps) return std::nullopt;
    if (tree.generation() != generation_) {
        pids_.clear();
        generation_ = tree.generation();
    }
    // Only the names still registered are remembered, so the table stays as small as the desktop.
    std::map<std::string, std::uint32_t> seen;
    std::optional<AccessibleRef> best;
    std::int64_t best_area = 0;
    for (const AccessibleRef& app : *apps) {
        std::optional<std::uint32_t> owner;
        if (auto it = pids_.find(app.bus); it != pids_.end())
            owner = it->second;
        else
            owner = tree.bus_pid(app.bus);
        if (!owner) continue;
        seen[app.bus] = *owner;
        if (*owner != pid) continue;
        std::optional<std::vector<AccessibleRef>> frames = tree.children(app);
        if (!frames) continue;
        for (const AccessibleRef& frame : *frames) {
            if (frame.path == kNullAccessiblePath) continue;
            std::optional<Rect> place = tree.extents(frame);
            if (!place) continue;
            std::int64_t area = overlap_area(*place, window);
            if (area > best_area) {
                best_area = area;
                best = frame;
            }
        }
    }
    pids_ = std::move(seen);
    return best;
}

TabStrip tab_strip_geometry(AccessibleTree& tree, WindowRootFinder& roots,
                            const ProbedWindow& window, const std::optional<Monitor>& primary,
                            const SteadyNow& now, const LogLine& log) {
    std::optional<AccessibleRef> root = roots.find(tree, window.pid, window.frame);
    if (!root) return {};
    std::vector<Rect> tabs = collect_tab_rects(tree, *root, now);
    std::vector<Rect> kept = strip_candidates(tabs, window.frame);
    if (kept.empty() || !primary) {
        log("tabs: none (candidates=" + std::to_string(tabs.size()) + ")");
        return {};
    }
    const Rect& m = primary->area;
    std::int64_t width = std::int64_t{m.right} - m.left;
    if (width < 2) width = 1;
    std::int32_t left = kept.front().left;
    std::int32_t right = kept.front().right;
    for (const Rect& r : kept) {
        left = std::min(left, r.left);
        right = std::max(right, r.right);
    }
    TabStrip strip{
        .left = static_cast<double>(std::int64_t{left} - m.left) / static_cast<double>(width),
        .right = static_cast<double>(std::int64_t{right} - m.left) / static_cast<double>(width),
        .known = true,
    };
    char line[96];
    std::snprintf(line, sizeof line, "tabs: n=%zu left=%.3f right=%.3f", kept.size(), strip.left,
                  strip.right);
    log(line);
    return strip;
}

}  // namespace nimbara
