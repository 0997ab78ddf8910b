/*
 * Parses a key-combination command, swaps the system-wide grab kept in CurrentHotkey, and turns
 * each press of the grabbed combination into showing the main window plus a quick-capture event.
 * register_hotkey_commands wires both paths. set_hotkey unregisters the old combination before
 * registering the new one, so a failed registration leaves none held.
 */
#include "shell/hotkey.hpp"

#include "core/event_table.hpp"
#include "core/text.hpp"

namespace nimbara {

void CurrentHotkey::store(KeyCombo combo) {
    std::lock_guard lock(mutex_);
    combo_ = std::move(combo);
}

std::optional<KeyCombo> CurrentHotkey::peek() const {
    std::lock_guard lock(mutex_);
    return combo_;
}

CommandResult set_hotkey(GlobalShortcuts& shortcuts, CurrentHotkey& current,
                         std::string_view text) {
    auto parsed = parse_key_combo(trim_unicode_space(text));
    // Parse errors return before take(), so the stored combination and its grab stay untouched.
    if (!parsed) return CommandResult::failure(std::string(kHotkeyInvalid) + parsed.error());

    // A failed unregister must not block the swap: the new combination still gets its chance.
    current.take([&](const std::optional<KeyCombo>& old) {
        if (old) (void)shortcuts.unregister_combo(*old);
    });
    // On failure current stays empty after take(), so the old grab is gone and nothing is stored;
    // the next call has nothing to unregister.
    if (Status s = shortcuts.register_combo(parsed.value()); !s)
        return CommandResult::failure(std::string(kHotkeyTaken));
    current.store(std::move(parsed).value());
    return CommandResult::success();
}

void on_global_shortcut(KeyState state, WindowLocator& windows, EventSink& events) {
    if (state == KeyState::Released) return;
    show_main_window(windows);
    (void)emit_unit_event(events, event::kQuickCapture);
}

void register_hotkey_commands(Dispatcher& dispatcher, GlobalShortcuts& shortcuts,
                              CurrentHotkey& current, WindowLocator& windows, EventSink& events) {
    shortcuts.set_handler([&windows, &events](const KeyCombo&, KeyState state) {
        on_global_shortcut(state, windows, events);
    });
    dispatcher.on_body("set_hotkey", [&shortcuts, &current](const Args& a) {
        return set_hotkey(shortcuts, current, a.str("combo"));
    });
}

}  // namespace nimbara
