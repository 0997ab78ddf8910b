/*
 * Provides keyboard shortcuts that work across the whole X11 desktop by grabbing keys on the root
 * window and filtering the resulting events before GDK sees them. The object binds lazily to GDK's
 * default display and reads which modifier bits Super, Num Lock and Scroll Lock use. Each
 * registered combo becomes a key code and modifier mask, grabbed once for every combination of
 * lock modifiers. The root-window filter matches presses and releases back to a grab, drops
 * auto-repeat, and reports Pressed and Released to the handler; grabs are given back on unregister
 * and on destruction.
 */
#include "shell/linux/x11_global_shortcuts.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>
// Xlib names its int result "Status", which would hide ours.
#undef Status

#include <algorithm>
#include <string>
#include <vector>

namespace nimbara {

struct X11GlobalShortcuts::Impl {
    struct Grab {
        KeyCombo combo;
        KeyCode code;
        unsigned mask;
        // Set between a reported press and its release; it drops repeated presses and lets a
        // release end the press even when the modifiers no longer match.
        bool down = false;
    };

    GdkDisplay* gdk_display = nullptr;
    Display* display = nullptr;
    GdkWindow* gdk_root = nullptr;
    Window root = 0;
    // Default until read_modifier_map finds the bit that Super_L is mapped to.
    unsigned super_mask = Mod4Mask;
    // Lock modifiers change the state the server matches a grab against, so every combination of
    // them is grabbed too and ignored when matching.
    std::vector<unsigned> lock_variants{0};
    // Union of all lock bits, cleared from an event's state before it is matched.
    unsigned lock_masks = 0;
    std::vector<Grab> grabs;
    Handler handler;

    // Scans the eight modifier rows for the key that produces sym and returns that row's bit, or 0
    // if no key produces it or the key modifies nothing.
    static unsigned mask_of(Display* dpy, XModifierKeymap* map, KeySym sym) {
        KeyCode code = XKeysymToKeycode(dpy, sym);
        if (code == 0) return 0;
        for (int mod = 0; mod < 8; ++mod)
            for (int k = 0; k < map->max_keypermod; ++k)
                if (map->modifiermap[mod * map->max_keypermod + k] == code) return 1u << mod;
        return 0;
    }

    void read_modifier_map() {
        XModifierKeymap* map = XGetModifierMapping(display);
        if (!map) return;
        if (unsigned m = mask_of(display, map, XK_Super_L)) super_mask = m;
        unsigned num = mask_of(display, map, XK_Num_Lock);
        unsigned scroll = mask_of(display, map, XK_Scroll_Lock);
        XFreeModifiermap(map);
        // Caps Lock always counts; Num Lock and Scroll Lock count only when mapped, and Scroll
        // Lock is skipped if it shares Num Lock's bit.
        std::vector<unsigned> locks{LockMask};
        if (num) locks.push_back(num);
        if (scroll && scroll != num) locks.push_back(scroll);
        // Each lock doubles the list: with Caps, Num and Scroll all mapped, {0} grows to 8 masks,
        // one for every subset of the three.
        lock_variants.assign({0});
        for (unsigned lock : locks) {
            lock_masks |= lock;
            std::size_t n = lock_variants.size();
            for (std::size_t i = 0; i < n; ++i) lock_variants.push_back(lock_variants[i] | lock);
        }
    }

    unsigned mask_for(const KeyCombo& c) const {
        unsigned m = 0;
        if (c.modifiers & kCtrl) m |= ControlMask;
        if (c.modifiers & kAlt) m |= Mod1Mask;
        if (c.modifiers & kShift) m |= ShiftMask;
        if (c.modifiers & kSuper) m |= super_mask;
        return m;
    }

    static KeySym keysym_for(const std::string& key) {
        if (key == "space") return XK_space;
        // f1 maps to XK_F1 and f12 to XK_F1 + 11, since the F keysyms are consecutive.
        if (key[0] == 'f' && key.size() > 1) return XK_F1 + (std::stoi(key.substr(1)) - 1);
        return XStringToKeysym(key.c_str());  // "a".."z", "0".."9"
    }

    void ungrab(KeyCode code, unsigned mask) {
        // Errors raised by the ungrabs are trapped and discarded.
        gdk_x11_display_error_trap_push(gdk_display);
        for (unsigned v : lock_variants) XUngrabKey(display, code, mask | v, root);
        gdk_x11_display_error_trap_pop_ignored(gdk_display);
    }

    // Whether a press of this key is the server's auto-repeat: the release it sends just before a
    // repeated press carries the same time stamp.
    bool release_is_repeat(const XKeyEvent& release) {
        // Looks only at events already read from the connection, so it never blocks; when none are
        // queued, the release is taken as real.
        if (XEventsQueued(display, QueuedAfterReading) == 0) return false;
        XEvent next;
        XPeekEvent(display, &next);
        return next.type == KeyPress && next.xkey.keycode == release.keycode &&
               next.xkey.time == release.time;
    }

    GdkFilterReturn filter(XEvent* ev) {
        // Every other event goes on to GDK untouched.
        if (ev->type != KeyPress && ev->type != KeyRelease) return GDK_FILTER_CONTINUE;
        const XKeyEvent& key = ev->xkey;
        // Lock bits and pointer-button bits are stripped, so a press with Num Lock on still
        // matches the grab made with the plain mask.
        unsigned state =
            key.state & ~lock_masks &
            (ShiftMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask);
        auto grab = std::find_if(grabs.begin(), grabs.end(), [&](const Grab& g) {
            return g.code == key.keycode && g.mask == state;
        });
        if (grab == grabs.end()) {
            // The release of a grabbed key after a modifier went up first: still ends the press.
            if (ev->type == KeyRelease) {
                for (Grab& g : grabs)
                    if (g.code == key.keycode && g.down) {
                        g.down = false;
                        if (handler) handler(g.combo, KeyState::Released);
                    }
            }
            return GDK_FILTER_CONTINUE;
        }
        KeyCombo combo = grab->combo;
        if (ev->type == KeyPress) {
            if (grab->down) return GDK_FILTER_REMOVE;  // auto-repeat
            grab->down = true;
            if (handler) handler(combo, KeyState::Pressed);
        } else {
            // A release followed at once by a press with the same time stamp is the server's
            // repeat, so the press stays open and the handler sees nothing.
            if (release_is_repeat(key)) return GDK_FILTER_REMOVE;
            grab->down = false;
            if (handler) handler(combo, KeyState::Released);
        }
        // Matched events are consumed, so no GDK window also receives them.
        return GDK_FILTER_REMOVE;
    }

    // Static trampoline for GDK's C callback; self is the Impl that attach passed to
    // gdk_window_add_filter.
    static GdkFilterReturn on_event(GdkXEvent* xev, GdkEvent*, gpointer self) {
        return static_cast<Impl*>(self)->filter(static_cast<XEvent*>(xev));
    }
};

X11GlobalShortcuts::X11GlobalShortcuts() : impl_(std::make_unique<Impl>()) {
    // Binds now if a display is already open; otherwise register_combo retries later.
    attach();
}

// The service is registered at start, before the toolkit has opened the display; it binds to the
// display on first use instead.
void X11GlobalShortcuts::attach() {
    // Already bound: attaching again would add the filter twice.
    if (impl_->display) return;
    GdkDisplay* d = gdk_display_get_default();
    // Without a default display, or on one that is not X11, the object stays unbound.
    if (!d || !GDK_IS_X11_DISPLAY(d)) return;
    impl_->gdk_display = d;
    impl_->display = GDK_DISPLAY_XDISPLAY(d);
    impl_->gdk_root = gdk_screen_get_root_window(gdk_display_get_default_screen(d));
    impl_->root = GDK_WINDOW_XID(impl_->gdk_root);
    impl_->read_modifier_map();
    gdk_window_add_filter(impl_->gdk_root, &Impl::on_event, impl_.get());
}

X11GlobalShortcuts::~X11GlobalShortcuts() {
    // An object that never bound has no filter and no grabs to give back.
    if (!impl_->display) return;
    gdk_window_remove_filter(impl_->gdk_root, &Impl::on_event, impl_.get());
    for (const auto& g : impl_->grabs) impl_->ungrab(g.code, g.mask);
    // Flushes so the ungrab requests reach the server even if no further Xlib call follows.
    XFlush(impl_->display);
}

void X11GlobalShortcuts::set_handler(Handler handler) {
    impl_->handler = std::move(handler);
}

Status X11GlobalShortcuts::register_combo(const KeyCombo& combo) {
    attach();
    Impl& s = *impl_;
    if (!s.display) return Status::failure("global shortcuts need an X11 display");
    // A combo this object already holds is refused before the server is asked.
    if (std::any_of(s.grabs.begin(), s.grabs.end(),
                    [&](const auto& g) { return g.combo == combo; }))
        return Status::failure(to_string(combo) + " is already registered");
    KeySym sym = Impl::keysym_for(combo.key);
    // Both NoSymbol and a keysym missing from the current keymap yield code 0.
    KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(s.display, sym);
    if (code == 0) return Status::failure("no key for \"" + combo.key + "\" on this keyboard");
    unsigned mask = s.mask_for(combo);

    gdk_x11_display_error_trap_push(s.gdk_display);
    for (unsigned v : s.lock_variants)
        XGrabKey(s.display, code, mask | v, s.root, False, GrabModeAsync, GrabModeAsync);
    // XSync waits for the server's answers, so any error from the grabs is reported before the
    // trap is popped.
    XSync(s.display, False);
    int error = gdk_x11_display_error_trap_pop(s.gdk_display);
    if (error != 0) {
        // Some variants may have been granted before one was refused: give them all back.
        s.ungrab(code, mask);
        XSync(s.display, False);
        // BadAccess means another client already holds the same key and modifiers.
        if (error == BadAccess)
            return Status::failure(to_string(combo) + " is grabbed by another application");
        return Status::failure("the X server refused " + to_string(combo) + " (error " +
                               std::to_string(error) + ")");
    }
    s.grabs.push_back({combo, code, mask});
    return {};
}

Status X11GlobalShortcuts::unregister_combo(const KeyCombo& combo) {
    Impl& s = *impl_;
    auto it = std::find_if(s.grabs.begin(), s.grabs.end(),
                           [&](const auto& g) { return g.combo == combo; });
    if (it == s.grabs.end()) return Status::failure(to_string(combo) + " is not registered");
    // Ungrabs every lock variant; grabs only exist after attach succeeded, so s.display is set
    // here.
    s.ungrab(it->code, it->mask);
    XSync(s.display, False);
    s.grabs.erase(it);
    return {};
}

}  // namespace nimbara
