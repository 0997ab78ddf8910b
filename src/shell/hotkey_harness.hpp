#pragma once

#include <string_view>

#include "platform/fake_window.hpp"
#include "shell/hotkey.hpp"
#include "shell/test_support.hpp"

namespace nimbara {

// set_hotkey wired to a shortcut service (the fake or the real X11 one), a fake window and
// recorded events.
template <typename Shortcuts>
struct HotkeyHarness : CommandHarness {
    Shortcuts shortcuts;
    CurrentHotkey current;
    FakeMainWindow window;
    RecordingEvents events;
    HotkeyHarness() { register_hotkey_commands(dispatcher, shortcuts, current, window, events); }
    CommandResult set(std::string_view combo) { return call("set_hotkey", {{"combo", combo}}); }
};

}  // namespace nimbara
