/*
 * Lower-cases probe application names and exposes replacing the list as the set_probe_apps page
 * command.
 */
#include "sys/tab_strip.hpp"

#include "core/dispatcher.hpp"
#include "core/text.hpp"

namespace nimbara {

void set_probe_apps(ProbeApps& apps, const std::vector<std::string>& names) {
    std::vector<std::string> lowered;
    lowered.reserve(names.size());
    for (const auto& n : names) lowered.push_back(lower_case(n));
    // The whole list is swapped in under the cell's lock, so a reader sees either the old list or
    // the new one.
    apps.replace(std::move(lowered));
}

void register_probe_apps_command(Dispatcher& dispatcher, ProbeApps& apps) {
    dispatcher.on_body("set_probe_apps", [&apps](const Args& args) {
        set_probe_apps(apps, args.strings("apps"));
        return CommandResult::success();
    });
}

}  // namespace nimbara
