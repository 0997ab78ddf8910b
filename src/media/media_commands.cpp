/*
 * Parses the five action words and binds three media commands: get_media answers from the stored
 * record, while media_control and media_seek read their arguments first and then pass the player
 * call to the injected spawn function, so their answer never waits for the player.
 */
#include "media/media_commands.hpp"

#include "sys/sys_threads.hpp"

namespace nimbara {

// The comparisons are exact and case-sensitive, so "Play" or " play" give no action.
std::optional<MediaAction> parse_media_action(std::string_view text) {
    if (text == "play") return MediaAction::Play;
    if (text == "pause") return MediaAction::Pause;
    if (text == "toggle") return MediaAction::Toggle;
    if (text == "next") return MediaAction::Next;
    if (text == "prev") return MediaAction::Prev;
    return std::nullopt;
}

void register_media_commands(Dispatcher& dispatcher, const MediaState& state, MediaControl& control,
                             const Spawn& spawn) {
    dispatcher.on_body("get_media", [&state](const Args&) {
        std::optional<MediaInfo> info = state.read();
        return CommandResult::success(info ? to_json(*info) : json(nullptr));
    });
    // The spawn function is copied into each handler because registration only borrows it; control
    // and state are held by reference and must outlive the dispatcher.
    dispatcher.on_start("media_control", [&control, spawn](const Args& args) {
        // An action outside the table sends nothing, so it needs no thread either.
        std::optional<MediaAction> action = parse_media_action(args.str("action"));
        if (action) spawn([&control, action = *action] { control.send(action); });
    });
    dispatcher.on_start("media_seek", [&control, spawn](const Args& args) {
        // The position is read before spawning, so a bad positionMs fails the call and starts no
        // work.
        spawn([&control, position = args.integer("positionMs")] { control.seek(position); });
    });
}

void register_media_commands(Dispatcher& dispatcher, const MediaState& state,
                             MediaControl& control) {
    register_media_commands(dispatcher, state, control, spawn_detached);
}

}  // namespace nimbara
