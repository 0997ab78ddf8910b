#pragma once

#include <functional>
#include <memory>

#include "core/events.hpp"
#include "platform/window.hpp"
#include "sys/desktop.hpp"
#include "sys/pointer_tracker.hpp"
#include "sys/tab_strip.hpp"
#include "sys/volume.hpp"

namespace nimbara {

// Each thread opens its own window-system connection on its own thread, through these factories.
using DesktopFactory = std::function<std::unique_ptr<Desktop>()>;
using PointerFactory = std::function<std::unique_ptr<PointerSource>()>;

// What the sensing threads share with the rest of the program; owned by whoever starts them and
// living as long as the process.
struct SensingCells {
    TabStripCell tab_strip;            // written by the tab probe, read by the statistics thread
    ProbeApps probe_apps;              // written by set_probe_apps, read by the tab probe
    ForegroundCell last_foreground{};  // written by the statistics thread, read by the key sender
};

// The statistics thread: one "sys://stats" a second for the life of the process. Detached; a thread
// that cannot start ends the process. The island's window place helps choose the primary monitor.
void start_stats_thread(EventSink& events, Volume& volume, DesktopFactory desktop,
                        const WindowWatch* island, SensingCells& cells);

// The pointer thread: "cursor://pos" on movement and about once a second at rest, while the main
// window is visible. Detached; a thread that cannot start ends the process.
void start_pointer_thread(EventSink& events, const WindowWatch& window, PointerFactory pointer);

// The island window's place while it has one, for choosing the primary monitor when the window
// system names none.
std::function<std::optional<Rect>()> island_place_reader(const WindowWatch* island);

// Starts a detached thread or ends the process.
void spawn_detached(std::function<void()> body);

}  // namespace nimbara
