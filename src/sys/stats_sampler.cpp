/*
 * Builds the statistics payload and refills one SysStats cycle by cycle. cycle() samples the
 * foreground window, the tab strip and the volume every time, and calls refresh_machine only on
 * the cycles the counter selects, so machine figures carry over in between. sample_foreground
 * keeps the foreground last seen while another process owned it, so focusing this process reuses
 * that state and having no foreground window reuses the last app name. to_json passes both floats
 * through shortest so the page gets short decimals.
 */
#include "sys/stats_sampler.hpp"

#include <charconv>
#include <cstdlib>

namespace nimbara {
namespace {

// A 32-bit sample written with the digits it really has (0.35, not 0.3499999940395355).
double shortest(float value) {
    char buffer[32];
    // One byte is left for the terminator. If to_chars fails, the float is widened unchanged.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
    if (ec != std::errc()) return value;
    *end = '\0';
    // strtod of the shortest digits gives the double nearest them, e.g. 0.35 rather than the
    // float's exact binary value.
    return std::strtod(buffer, nullptr);
}

}  // namespace

json to_json(const SysStats& s) {
    json j = json::object();
    j["cpu"] = shortest(s.cpu);
    j["ramUsed"] = s.ram_used;
    j["ramTotal"] = s.ram_total;
    j["netDown"] = s.net_down;
    j["netUp"] = s.net_up;
    j["hasBattery"] = s.has_battery;
    j["battery"] = s.battery;
    j["charging"] = s.charging;
    j["volume"] = shortest(s.volume);
    j["muted"] = s.muted;
    j["fullscreen"] = s.fullscreen;
    j["covering"] = s.covering;
    j["fgApp"] = s.fg_app;
    j["tabKnown"] = s.tab_known;
    j["tabLeft"] = s.tab_left;
    j["tabRight"] = s.tab_right;
    return j;
}

void StatsSampler::sample_foreground() {
    WindowHandle window = src_.desktop.foreground_window();
    // With no foreground window, fullscreen and covering read false and the app name stays the
    // last known one.
    if (window == 0) {
        stats_.fullscreen = false;
        stats_.covering = false;
        stats_.fg_app = last_app_;
        return;
    }
    std::optional<std::uint32_t> pid = src_.desktop.window_process(window);
    if (pid && *pid == src_.own_pid) {
        // Focusing the island changes nothing: it reports what was in front before it.
        stats_.fullscreen = last_fullscreen_;
        stats_.covering = last_covering_;
        stats_.fg_app = last_app_;
        return;
    }
    std::optional<Rect> island = src_.island ? src_.island() : std::nullopt;
    last_fullscreen_ = is_full_screen_window(src_.desktop, window);
    last_covering_ = is_covering_window(src_.desktop, window, island);
    std::string name = pid ? src_.exe_name(*pid) : std::string();
    // An empty name never replaces last_app_, though this cycle still reports it.
    if (!name.empty()) last_app_ = name;
    // Only windows of other processes are stored.
    src_.last_window.store(window);
    stats_.fullscreen = last_fullscreen_;
    stats_.covering = last_covering_;
    stats_.fg_app = std::move(name);
}

void StatsSampler::refresh_machine() {
    MachineReader::Sample m = src_.machine.refresh();
    stats_.cpu = m.cpu;
    if (m.memory) {
        stats_.ram_total = m.memory->total;
        // read_memory caps available at total, so the subtraction never underflows; without a
        // memory reading the previous figures stay.
        stats_.ram_used = m.memory->total - m.memory->available;
    }
    // Counters are refreshed every 2 s; the first interval is 1 s but is halved all the same.
    stats_.net_down = m.received / 2;
    stats_.net_up = m.sent / 2;
    stats_.has_battery = m.power.has_battery;
    stats_.battery = m.power.battery;
    stats_.charging = m.power.charging;
}

const SysStats& StatsSampler::cycle() {
    sample_foreground();

    TabStrip tabs = src_.tabs.read();
    stats_.tab_left = tabs.left;
    stats_.tab_right = tabs.right;
    stats_.tab_known = tabs.known;

    // Cycle 0 and every odd cycle refresh: 0, 1, 3, 5, …
    if (counter_ == 0 || counter_ % 2 == 1) refresh_machine();

    if (auto level = src_.volume.read()) {
        stats_.volume = level->volume;
        stats_.muted = level->muted;
    } else {
        // An unreadable volume reports 0 and not muted rather than keeping the previous level.
        stats_.volume = 0.0f;
        stats_.muted = false;
    }

    ++counter_;
    return stats_;
}

}  // namespace nimbara
