#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/json.hpp"
#include "sys/desktop.hpp"
#include "sys/machine.hpp"
#include "sys/tab_strip.hpp"
#include "sys/volume.hpp"

namespace nimbara {

// The payload of "sys://stats".
struct SysStats {
    float cpu = 0;
    std::uint64_t ram_used = 0;
    std::uint64_t ram_total = 0;
    std::uint64_t net_down = 0;  // bytes per second
    std::uint64_t net_up = 0;
    bool has_battery = false;
    std::uint8_t battery = 0;
    bool charging = false;
    float volume = 0;
    bool muted = false;
    bool fullscreen = false;
    bool covering = false;
    std::string fg_app;
    bool tab_known = false;
    double tab_left = 0;
    double tab_right = 0;
};

json to_json(const SysStats& stats);

// One statistics cycle after another. Processor, memory, network and power are refreshed in
// cycles 0, 1, 3, 5, …: a 1 s first interval, then every 2 s; the desktop and the volume every
// cycle.
class StatsSampler {
  public:
    struct Sources {
        Desktop& desktop;
        MachineReader& machine;
        Volume& volume;
        const TabStripCell& tabs;
        std::function<std::string(std::uint32_t pid)> exe_name;
        std::uint32_t own_pid;
        ForegroundCell& last_window;
        // The island window's place, for choosing the primary monitor when the window system
        // names none.
        std::function<std::optional<Rect>()> island;
    };

    explicit StatsSampler(Sources sources) : src_(std::move(sources)) {}

    const SysStats& cycle();
    std::uint64_t cycles() const { return counter_; }

  private:
    void sample_foreground();
    void refresh_machine();

    Sources src_;
    SysStats stats_;
    std::uint64_t counter_ = 0;
    // The foreground as last seen while another process owned it; only this sampler's thread uses
    // them, so they need no lock.
    std::string last_app_;
    bool last_fullscreen_ = false;
    bool last_covering_ = false;
};

}  // namespace nimbara
