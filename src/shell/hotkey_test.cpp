/*
 * Drives set_hotkey through a harness over the fake shortcut service. The tests check trimming,
 * parse errors, the unregister-then-register order, a taken combination and a failed unregister.
 * They also check that only a press of the grabbed combination shows the window and emits the
 * event.
 */
#include "shell/hotkey.hpp"

#include <gtest/gtest.h>

#include "shell/fake_global_shortcut.hpp"
#include "shell/hotkey_harness.hpp"

namespace nimbara {
namespace {

using Strings = std::vector<std::string>;
const std::string kInvalid(kHotkeyInvalid);
const std::string kTaken(kHotkeyTaken);

// Expected values go through the same parser, so comparisons follow its canonical form.
KeyCombo combo(std::string_view text) {
    return parse_key_combo(text).value();
}

using FakeHotkeyHarness = HotkeyHarness<FakeGlobalShortcuts>;

TEST(SetHotkey, RegistersTheTrimmedCombination) {
    // Ideographic space, tab and newline show that the trim is Unicode-aware, not limited to ASCII
    // blanks.
    for (const char* text : {"ctrl+alt+g", "  ctrl+alt+g  ", "\u3000ctrl+alt+g\t\n"}) {
        FakeHotkeyHarness h;
        auto r = h.set(text);
        ASSERT_TRUE(r.ok) << text << ": " << r.error;
        EXPECT_TRUE(r.value.is_null());
        EXPECT_EQ(h.shortcuts.registered, std::vector<KeyCombo>{combo("ctrl+alt+g")});
        // peek returns a copy taken under the lock, so the test sees exactly what store kept.
        EXPECT_EQ(h.current.peek(), combo("ctrl+alt+g"));
    }
}

TEST(SetHotkey, ParseFailureIsAnsweredAndTheOldCombinationKeepsWorking) {
    FakeHotkeyHarness h;
    ASSERT_TRUE(h.set("ctrl+alt+g").ok);
    struct Case {
        std::string text, error;
    };
    for (const Case& c :
         {Case{"", kInvalid + "empty combination"}, Case{"   ", kInvalid + "empty combination"},
          Case{"ctrl+alt+nope", kInvalid + "unknown key \"nope\""},
          Case{"ctrl+alt", kInvalid + "no key besides the modifiers"}}) {
        // Each expected message starts with kInvalid ahead of the parser's text, because
        // set_hotkey prepends it.
        EXPECT_EQ(h.set(c.text).error, c.error) << '"' << c.text << '"';
    }
    EXPECT_EQ(h.shortcuts.calls, Strings{"register ctrl+alt+g"}) << "nothing else was touched";
    EXPECT_EQ(h.current.peek(), combo("ctrl+alt+g"));
}

TEST(SetHotkey, SwapsUnregisteringTheOldOneFirst) {
    FakeHotkeyHarness h;
    ASSERT_TRUE(h.set("ctrl+alt+g").ok);
    ASSERT_TRUE(h.set("ctrl+shift+k").ok);
    ASSERT_TRUE(h.set("ctrl+shift+k").ok) << "the same one again is unregistered and re-registered";
    EXPECT_EQ(h.shortcuts.calls,
              (Strings{"register ctrl+alt+g", "unregister ctrl+alt+g", "register ctrl+shift+k",
                       "unregister ctrl+shift+k", "register ctrl+shift+k"}));
    EXPECT_EQ(h.shortcuts.registered, std::vector<KeyCombo>{combo("ctrl+shift+k")});
}

TEST(SetHotkey, TakenCombinationLeavesNoneRegistered) {
    FakeHotkeyHarness h;
    ASSERT_TRUE(h.set("ctrl+alt+g").ok);
    h.shortcuts.held_elsewhere.insert("ctrl+alt+h");
    // Registration fails only after the old combination was taken out, so ctrl+alt+g is already
    // unregistered.
    EXPECT_EQ(h.set("ctrl+alt+h").error, kTaken);
    EXPECT_TRUE(h.shortcuts.registered.empty()) << "the previous one no longer works either";
    EXPECT_EQ(h.current.peek(), std::nullopt);

    // The next swap has nothing to unregister and registers normally.
    h.shortcuts.calls.clear();
    ASSERT_TRUE(h.set("ctrl+alt+j").ok);
    EXPECT_EQ(h.shortcuts.calls, Strings{"register ctrl+alt+j"});
}

TEST(SetHotkey, FailedUnregisterDoesNotStopTheSwap) {
    FakeHotkeyHarness h;
    ASSERT_TRUE(h.set("ctrl+alt+g").ok);
    // set_hotkey discards the unregister result, so the swap still goes ahead.
    h.shortcuts.unregister_error = "not grabbed";
    auto r = h.set("ctrl+alt+k");
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(h.current.peek(), combo("ctrl+alt+k"));
}

TEST(OnGlobalShortcut, PressShowsFocusesAndTellsThePageReleaseDoesNothing) {
    FakeHotkeyHarness h;
    ASSERT_TRUE(h.set("ctrl+alt+g").ok);
    // on_global_shortcut returns early on Released, before touching the window or the events.
    h.shortcuts.press(combo("ctrl+alt+g"), KeyState::Released);
    EXPECT_TRUE(h.window.calls.empty());
    EXPECT_TRUE(h.events.names.empty());

    h.shortcuts.press(combo("ctrl+alt+g"), KeyState::Pressed);
    EXPECT_EQ(h.window.calls, (Strings{"show", "focus"}));
    EXPECT_EQ(h.events.names, Strings{"ui://quick-capture"});
    EXPECT_TRUE(h.events.payloads[0].is_null());

    h.window.gone = true;
    // emit_unit_event runs after show_main_window whatever the window's state, so the count still
    // grows to two.
    h.shortcuts.press(combo("ctrl+alt+g"));
    EXPECT_EQ(h.events.names.size(), 2u) << "the event goes out even without a window";
}

}  // namespace
}  // namespace nimbara
