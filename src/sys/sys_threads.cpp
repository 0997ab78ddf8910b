/*
 * Starts the two detached sensing threads. One builds a StatsSampler and emits its record as a
 * statistics event once a second. The other feeds pointer positions to a PointerTracker and emits
 * a position when the tracker asks. Each thread builds its window-system connection through a
 * factory inside its own body. Anything captured by reference must live as long as the process,
 * since neither loop ever returns.
 */
#include "sys/sys_threads.hpp"

#include <unistd.h>

#include <system_error>
#include <thread>

#include "core/event_table.hpp"
#include "core/fail_fast.hpp"
#include "sys/machine.hpp"
#include "sys/process_name.hpp"
#include "sys/stats_sampler.hpp"

namespace nimbara {

// std::thread throws std::system_error when the thread cannot start; after detach nothing ever
// joins it.
void spawn_detached(std::function<void()> body) {
    try {
        std::thread(std::move(body)).detach();
    } catch (const std::system_error&) {
        fail_fast("failed to spawn thread");
    }
}

// Each call reads the island's current place; a null island or a rect with no width or height
// (right <= left or bottom <= top) gives none.
std::function<std::optional<Rect>()> island_place_reader(const WindowWatch* island) {
    return [island]() -> std::optional<Rect> {
        if (!island) return std::nullopt;
        Rect place = island->read().place;
        if (place.right <= place.left || place.bottom <= place.top) return std::nullopt;
        return place;
    };
}

void start_stats_thread(EventSink& events, Volume& volume, DesktopFactory make_desktop,
                        const WindowWatch* island, SensingCells& cells) {
    spawn_detached([&events, &volume, make_desktop = std::move(make_desktop), island, &cells] {
        std::unique_ptr<Desktop> desktop = make_desktop();
        MachineReader machine;  // takes the first processor sample and interface listing now
        StatsSampler sampler({
            .desktop = *desktop,
            .machine = machine,
            .volume = volume,
            .tabs = cells.tab_strip,
            .exe_name = [](std::uint32_t pid) { return process_exe_name(pid); },
            .own_pid = static_cast<std::uint32_t>(::getpid()),
            .last_window = cells.last_foreground,
            .island = island_place_reader(island),
        });
        // Sleeping first puts the first event about a second after start; the result of emit is
        // ignored.
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            (void)events.emit(event::kSysStats, to_json(sampler.cycle()));
        }
    });
}

void start_pointer_thread(EventSink& events, const WindowWatch& window,
                          PointerFactory make_pointer) {
    spawn_detached([&events, &window, make_pointer = std::move(make_pointer)] {
        std::unique_ptr<PointerSource> pointer = make_pointer();
        PointerTracker tracker;
        for (;;) {
            std::this_thread::sleep_for(PointerTracker::kPeriod);
            auto step =
                tracker.sample(pointer->pointer_position(), PointerTracker::Clock::now(), window);
            if (step.emit)
                (void)events.emit(event::kCursorPos, {{"x", step.emit->x}, {"y", step.emit->y}});
            // Added to the fixed period only when the tracker asks for a longer wait.
            if (step.extra_sleep.count() > 0) std::this_thread::sleep_for(step.extra_sleep);
        }
    });
}

}  // namespace nimbara
