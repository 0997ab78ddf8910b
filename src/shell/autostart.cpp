/*
 * Registers two dispatcher commands that read and set start at login through StartAtLogin.
 */
#include "shell/autostart.hpp"

namespace nimbara {

void register_autostart_commands(Dispatcher& dispatcher, StartAtLogin& manager) {
    dispatcher.on_body("autostart_get", [&manager](const Args&) {
        Outcome<bool> enabled = manager.is_enabled();
        // A failed query reports disabled rather than an error.
        return CommandResult::success(enabled.ok() && enabled.value());
    });
    dispatcher.on_body("autostart_set", [&manager](const Args& a) {
        Status s = a.boolean("enabled") ? manager.enable() : manager.disable();
        return s ? CommandResult::success() : CommandResult::failure(s.error());
    });
}

}  // namespace nimbara
