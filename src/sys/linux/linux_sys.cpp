/*
 * Wires the Linux back ends: the sound server for volume, and X11 for the window and pointer
 * queries.
 */
#include "sys/linux/linux_sys.hpp"

#include "sys/linux/pulse_volume.hpp"
#include "sys/linux/x11_desktop.hpp"
#include "sys/sys_threads.hpp"

namespace nimbara {

std::unique_ptr<Volume> make_system_volume() {
    return std::make_unique<PulseVolume>();
}

// Each thread is handed a factory rather than a desktop, so a new X11Desktop is made whenever the
// factory is called.
void start_stats_thread(EventSink& events, Volume& volume, const WindowWatch& island) {
    start_stats_thread(
        events, volume, [] { return std::make_unique<X11Desktop>(); }, &island);
}

void start_pointer_thread(EventSink& events, const WindowWatch& window) {
    start_pointer_thread(events, window, [] { return std::make_unique<X11Desktop>(); });
}

}  // namespace nimbara
