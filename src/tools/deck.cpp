/*
 * Turns one deck button press, a kind word and a user value, into exactly one platform action
 * through the services in DeckServices, and registers that as the dispatcher's deck_run command.
 * Kinds are compared byte for byte, so a change of case or a trailing space makes the kind
 * unknown.
 */
#include "tools/deck.hpp"

namespace nimbara {
namespace {

// Folds a service Status into the command's answer, carrying the platform's own error text
// unchanged.
CommandResult answer(const Status& s) {
    return s ? CommandResult::success() : CommandResult::failure(s.error());
}

}  // namespace

CommandResult deck_run(DeckServices& services, std::string_view kind, std::string_view value) {
    if (kind == "open") return answer(services.opener.open_target(value));
    if (kind == "url") {
        // The check comes before opening, so a rejected value reaches no service at all.
        if (!is_web_address(value)) return CommandResult::failure(std::string(kOnlyHttp));
        return answer(services.opener.open_target(value));
    }
    if (kind == "cmd") return answer(services.launcher.run_command_line(value));
    if (kind == "keys") {
        auto combo = key_input::parse_key_combo(value);
        if (!combo) return CommandResult::failure(combo.error());
        services.keys.send_detached(combo.value());
        return CommandResult::success();
    }
    if (kind == "paste") {
        // A failed write sends nothing: ctrl+v would paste whatever was there before.
        if (Status written = services.clipboard.write_text(value); !written)
            return CommandResult::failure(written.error());
        services.keys.send_detached({{key_input::kControl}, key_input::kLetterV});
        return CommandResult::success();
    }
    return CommandResult::failure(std::string(kUnknownDeckKind));
}

void register_tools_commands(Dispatcher& dispatcher, DeckServices& services) {
    dispatcher.on_body("deck_run", [&services](const Args& a) {
        return deck_run(services, a.str("kind"), a.str("value"));
    });
}

}  // namespace nimbara
