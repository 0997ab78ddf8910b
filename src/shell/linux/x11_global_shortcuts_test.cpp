#include "shell/linux/x11_global_shortcuts.hpp"

#include <gtest/gtest.h>

#include "shell/hotkey_harness.hpp"
#include "shell/linux/display_test_support.hpp"

// X11 last: its macros (Status, Bool, None) would break the C++ headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <gtk/gtkx.h>
#undef Status
#undef Bool

namespace nimbara {
namespace {

using namespace std::chrono_literals;

void press_keys(const std::string& keys) {
    std::string cmd = "xdotool key " + keys;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    // Everything the server sent because of the keys is queued for us after this round trip.
    XSync(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()), False);
}

// Another X client, with its own connection, as a competing application would be.
class OtherClient {
  public:
    OtherClient() : display_(XOpenDisplay(nullptr)) {}
    ~OtherClient() {
        if (display_) XCloseDisplay(display_);
    }
    // True when the server granted the grab of `key` with Ctrl+Alt.
    bool grab_ctrl_alt(KeySym key) {
        KeyCode code = XKeysymToKeycode(display_, key);
        refused_ = false;
        XErrorHandler old = XSetErrorHandler(&OtherClient::on_error);
        XGrabKey(display_, code, ControlMask | Mod1Mask, DefaultRootWindow(display_), False,
                 GrabModeAsync, GrabModeAsync);
        XSync(display_, False);
        XSetErrorHandler(old);
        return !refused_;
    }

  private:
    static int on_error(Display*, XErrorEvent* e) {
        if (e->error_code == BadAccess) refused_ = true;
        return 0;
    }
    static inline bool refused_ = false;
    Display* display_;
};

using Harness = HotkeyHarness<X11GlobalShortcuts>;

TEST(X11GlobalShortcuts, PressAndReleaseReachTheHandler) {
    NIMBARA_REQUIRE_DISPLAY();
    X11GlobalShortcuts shortcuts;
    std::vector<std::pair<std::string, KeyState>> seen;
    shortcuts.set_handler(
        [&](const KeyCombo& c, KeyState s) { seen.emplace_back(to_string(c), s); });
    ASSERT_TRUE(shortcuts.register_combo(parse_key_combo("ctrl+alt+g").value()).ok());

    press_keys("ctrl+alt+g");
    ASSERT_TRUE(spin_until([&] { return seen.size() >= 2; })) << "got " << seen.size();
    EXPECT_EQ(seen[0], std::pair(std::string("ctrl+alt+g"), KeyState::Pressed));
    EXPECT_EQ(seen[1], std::pair(std::string("ctrl+alt+g"), KeyState::Released));

    // Caps Lock on must not hide the combination.
    ASSERT_EQ(std::system("xdotool key Caps_Lock"), 0);
    press_keys("ctrl+alt+g");
    ASSERT_EQ(std::system("xdotool key Caps_Lock"), 0);
    EXPECT_TRUE(spin_until([&] { return seen.size() >= 4; })) << "not seen with Caps Lock on";

    // Other combinations on the same key are not ours.
    press_keys("ctrl+g");
    press_keys("ctrl+alt+shift+g");
    spin_for(200ms);
    EXPECT_EQ(seen.size(), 4u);
}

TEST(X11GlobalShortcuts, SetHotkeyThenTheKeysShowTheWindowAndTellThePage) {
    NIMBARA_REQUIRE_DISPLAY();
    Harness h;
    auto r = h.set("ctrl+alt+g");
    ASSERT_TRUE(r.ok) << r.error;
    press_keys("ctrl+alt+g");
    ASSERT_TRUE(spin_until([&] { return !h.events.names.empty(); }));
    spin_for(100ms);
    EXPECT_EQ(h.events.names, std::vector<std::string>{"ui://quick-capture"}) << "one per press";
    EXPECT_EQ(h.window.calls, (std::vector<std::string>{"show", "focus"}));
}

TEST(X11GlobalShortcuts, CombinationHeldByAnotherClientIsRefused) {
    NIMBARA_REQUIRE_DISPLAY();
    Harness h;
    ASSERT_TRUE(h.set("ctrl+alt+g").ok);
    OtherClient other;
    ASSERT_TRUE(other.grab_ctrl_alt(XK_h));

    EXPECT_EQ(h.set("ctrl+alt+h").error, std::string(kHotkeyTaken));
    EXPECT_EQ(h.current.peek(), std::nullopt);

    // The previous combination was given up before the attempt and stays free.
    press_keys("ctrl+alt+g");
    spin_for(200ms);
    EXPECT_TRUE(h.events.names.empty());
    EXPECT_TRUE(other.grab_ctrl_alt(XK_g)) << "ctrl+alt+g is still grabbed by us";

    // No variant of the refused combination stays with us either.
    X11GlobalShortcuts direct;
    EXPECT_FALSE(direct.register_combo(parse_key_combo("ctrl+alt+h").value()).ok());
}

TEST(X11GlobalShortcuts, SwappingReleasesTheOldGrab) {
    NIMBARA_REQUIRE_DISPLAY();
    Harness h;
    ASSERT_TRUE(h.set("ctrl+alt+j").ok);
    ASSERT_TRUE(h.set("ctrl+alt+k").ok);

    press_keys("ctrl+alt+j");
    spin_for(200ms);
    EXPECT_TRUE(h.events.names.empty()) << "the old combination still fires";
    press_keys("ctrl+alt+k");
    EXPECT_TRUE(spin_until([&] { return !h.events.names.empty(); }));

    OtherClient other;
    EXPECT_TRUE(other.grab_ctrl_alt(XK_j)) << "the old combination is still grabbed";
    EXPECT_FALSE(other.grab_ctrl_alt(XK_k));
}

TEST(X11GlobalShortcuts, UnregisteringUnknownCombinationsFails) {
    NIMBARA_REQUIRE_DISPLAY();
    X11GlobalShortcuts shortcuts;
    EXPECT_FALSE(shortcuts.unregister_combo(parse_key_combo("ctrl+alt+q").value()).ok());
    auto f24 = parse_key_combo("ctrl+f24").value();
    Status s = shortcuts.register_combo(f24);
    // Keyboards without F24 refuse it in words; with it, the grab works.
    if (!s) {
        EXPECT_EQ(s.error(), "no key for \"f24\" on this keyboard");
    }
}

}  // namespace
}  // namespace nimbara
