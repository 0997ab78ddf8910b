#include "sys/volume.hpp"

#include <algorithm>

#include "core/dispatcher.hpp"

namespace nimbara {

void set_volume(Volume& volume, double value) {
    float level = static_cast<float>(value);
    // Raising the level means the user wants to hear it; lowering to silence keeps the switch as
    // is.
    std::optional<bool> unmute = level > 0.0f ? std::optional<bool>(false) : std::nullopt;
    volume.apply(std::clamp(level, 0.0f, 1.0f), unmute);
}

void set_mute(Volume& volume, bool muted) {
    volume.apply(std::nullopt, muted);
}

void register_sys_commands(Dispatcher& dispatcher, Volume& volume) {
    dispatcher.on_body("set_volume", [&volume](const Args& args) {
        set_volume(volume, args.number("value"));
        return CommandResult::success();
    });
    dispatcher.on_body("set_mute", [&volume](const Args& args) {
        set_mute(volume, args.boolean("muted"));
        return CommandResult::success();
    });
}

}  // namespace nimbara
