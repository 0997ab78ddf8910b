#pragma once

#include <functional>
#include <memory>

#include "platform/window.hpp"
#include "sys/sys_threads.hpp"
#include "tabs/accessible_tree.hpp"

namespace nimbara {

// Each probe thread opens its own accessibility connection on its own thread.
using AccessibleTreeFactory = std::function<std::unique_ptr<AccessibleTree>()>;

// The tab probe: one cycle every 600 ms for the life of the process, or until the desktop turns
// out to have no accessibility bus. Detached; a thread that cannot start ends the process.
void start_tab_probe_thread(DesktopFactory desktop, AccessibleTreeFactory tree,
                            const WindowWatch* island, SensingCells& cells);

}  // namespace nimbara
