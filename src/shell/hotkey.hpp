#pragma once

#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "core/dispatcher.hpp"
#include "core/events.hpp"
#include "platform/window.hpp"
#include "shell/global_shortcut.hpp"

namespace nimbara {

inline constexpr std::string_view kHotkeyInvalid = "kombinasi tidak valid: ";
inline constexpr std::string_view kHotkeyTaken =
    "pintasan ini tidak bisa dipakai; kemungkinan sudah dipakai aplikasi lain";

// The combination the last successful set_hotkey registered. The lock is held only to take out
// or store the value (and while the old one is unregistered), never during a registration.
class CurrentHotkey {
  public:
    // Takes the value out, leaving none, and hands it to `fn` with the lock still held.
    template <typename Fn>
    void take(Fn&& fn) {
        std::lock_guard lock(mutex_);
        std::optional<KeyCombo> old = std::exchange(combo_, std::nullopt);
        fn(old);
    }
    void store(KeyCombo combo);
    std::optional<KeyCombo> peek() const;

  private:
    mutable std::mutex mutex_;
    std::optional<KeyCombo> combo_;
};

// Parses, swaps and answers as the set_hotkey command does. Runs on the event-loop thread.
CommandResult set_hotkey(GlobalShortcuts& shortcuts, CurrentHotkey& current,
                         std::string_view combo);

// Release does nothing; a press shows and focuses the window and emits ui://quick-capture.
void on_global_shortcut(KeyState state, WindowLocator& windows, EventSink& events);

// Hands the service its one handler and registers set_hotkey. Call at start, with no combination.
void register_hotkey_commands(Dispatcher& dispatcher, GlobalShortcuts& shortcuts,
                              CurrentHotkey& current, WindowLocator& windows, EventSink& events);

}  // namespace nimbara
