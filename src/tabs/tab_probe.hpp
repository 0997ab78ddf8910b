#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "sys/desktop.hpp"
#include "sys/tab_strip.hpp"
#include "tabs/accessible_tree.hpp"
#include "tabs/tab_walk.hpp"

namespace nimbara {

// The tab probe's cycle: when a listed application's window is in front and covers the top of the
// primary monitor, measure its tab strip; otherwise clear it. The accessibility bus is joined the
// first time a measurement is due, so a desktop where no listed browser ever covers the island
// never starts one.
class TabProbe {
  public:
    static constexpr std::chrono::milliseconds kPeriod{600};

    struct Sources {
        Desktop& desktop;
        AccessibleTree& tree;
        const ProbeApps& apps;
        TabStripCell& strip;
        std::function<std::string(std::uint32_t pid)> exe_name;
        std::uint32_t own_pid;
        // The island window's place, for choosing the primary monitor when the window system
        // names none.
        std::function<std::optional<Rect>()> island;
        SteadyNow now;
        LogLine log;
    };

    explicit TabProbe(Sources sources) : src_(std::move(sources)) {}

    // One cycle. False once the desktop turned out to have no accessibility bus: the probe ends.
    bool cycle();

  private:
    std::optional<TabStrip> measure(WindowHandle window, std::uint32_t pid);

    Sources src_;
    WindowRootFinder roots_;
    bool opened_ = false;
};

}  // namespace nimbara
