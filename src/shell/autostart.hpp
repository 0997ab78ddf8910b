#pragma once

#include "core/dispatcher.hpp"
#include "shell/start_at_login.hpp"

namespace nimbara {

// autostart_get (any failure answers false) and autostart_set (the manager's error text).
void register_autostart_commands(Dispatcher& dispatcher, StartAtLogin& manager);

}  // namespace nimbara
