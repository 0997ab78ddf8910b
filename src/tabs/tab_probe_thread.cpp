#include "tabs/tab_probe_thread.hpp"

#include <unistd.h>

#include <thread>

#include "shell/debug_log.hpp"
#include "sys/process_name.hpp"
#include "tabs/tab_probe.hpp"

namespace nimbara {

void start_tab_probe_thread(DesktopFactory make_desktop, AccessibleTreeFactory make_tree,
                            const WindowWatch* island, SensingCells& cells) {
    spawn_detached(
        [make_desktop = std::move(make_desktop), make_tree = std::move(make_tree), island, &cells] {
            std::unique_ptr<Desktop> desktop = make_desktop();
            std::unique_ptr<AccessibleTree> tree = make_tree();
            TabProbe probe({
                .desktop = *desktop,
                .tree = *tree,
                .apps = cells.probe_apps,
                .strip = cells.tab_strip,
                .exe_name = [](std::uint32_t pid) { return process_exe_name(pid); },
                .own_pid = static_cast<std::uint32_t>(::getpid()),
                .island = island_place_reader(island),
                .now = [] { return std::chrono::steady_clock::now(); },
                .log = [](std::string_view line) { debug_log(line); },
            });
            do {
                std::this_thread::sleep_for(TabProbe::kPeriod);
            } while (probe.cycle());
        });
}

}  // namespace nimbara
