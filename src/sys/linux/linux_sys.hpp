#pragma once

#include <memory>

#include "core/events.hpp"
#include "shell/window.hpp"
#include "sys/volume.hpp"

namespace nimbara {

// The default sink of the sound server, one connection for the life of the process.
std::unique_ptr<Volume> make_system_volume();

// The statistics and pointer threads over X11, each with its own connection to $DISPLAY.
void start_stats_thread(EventSink& events, Volume& volume, const WindowWatch& island);
void start_pointer_thread(EventSink& events, const WindowWatch& window);

}  // namespace nimbara
