#pragma once

#include <functional>

#include "core/dispatcher.hpp"
#include "platform/window.hpp"

namespace nimbara {

// set_window_size, set_visible, focus_window and quit_app. `request_exit` posts the exit request
// to the event loop; the call is answered right after posting it.
void register_window_commands(Dispatcher& dispatcher, WindowLocator& windows,
                              std::function<void(int code)> request_exit);

CommandResult set_window_size(MainWindow& window, double w, double h, std::string_view align);

}  // namespace nimbara
