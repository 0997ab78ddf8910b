#include "tools/linux/x11_key_injector.hpp"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <thread>

#include "sys/linux/xcb_support.hpp"

namespace nimbara {
namespace {

constexpr std::uint32_t kNoSymbol = 0;

}  // namespace

std::uint32_t keysym_for(key_input::KeyCode key) {
    if (key >= 'A' && key <= 'Z') return key - 'A' + 'a';
    if (key >= '0' && key <= '9') return key;
    if (key >= 112 && key <= 135) return 0xffbe + (key - 112u);  // F1 to F24
    switch (key) {
        case 16:
            return 0xffe1;  // Shift_L
        case 17:
            return 0xffe3;  // Control_L
        case 18:
            return 0xffe9;  // Alt_L
        case 91:
            return 0xffeb;  // Super_L
        case 186:
            return ';';
        case 187:
            return '=';
        case 188:
            return ',';
        case 189:
            return '-';
        case 190:
            return '.';
        case 191:
            return '/';
        case 192:
            return '`';
        case 219:
            return '[';
        case 220:
            return '\\';
        case 221:
            return ']';
        case 222:
            return '\'';
        case 8:
            return 0xff08;  // BackSpace
        case 9:
            return 0xff09;  // Tab
        case 13:
            return 0xff0d;  // Return
        case 27:
            return 0xff1b;  // Escape
        case 32:
            return ' ';
        case 33:
            return 0xff55;  // Prior
        case 34:
            return 0xff56;  // Next
        case 35:
            return 0xff57;  // End
        case 36:
            return 0xff50;  // Home
        case 37:
            return 0xff51;  // Left
        case 38:
            return 0xff52;  // Up
        case 39:
            return 0xff53;  // Right
        case 40:
            return 0xff54;  // Down
        case 44:
            return 0xff61;  // Print
        case 45:
            return 0xff63;  // Insert
        case 46:
            return 0xffff;  // Delete
        case 173:
            return 0x1008ff12;  // XF86AudioMute
        case 174:
            return 0x1008ff11;  // XF86AudioLowerVolume
        case 175:
            return 0x1008ff13;  // XF86AudioRaiseVolume
        case 176:
            return 0x1008ff17;  // XF86AudioNext
        case 177:
            return 0x1008ff16;  // XF86AudioPrev
        case 178:
            return 0x1008ff15;  // XF86AudioStop
        case 179:
            return 0x1008ff14;  // XF86AudioPlay
        default:
            return kNoSymbol;
    }
}

struct X11KeyInjector::Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = XCB_NONE;
    bool xtest = false;

    ~Connection() {
        if (c) xcb_disconnect(c);
    }

    bool ok() const { return c && !xcb_connection_has_error(c); }

    xcb_atom_t atom(const char* name) {
        XPtr<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr));
        return r ? r->atom : XCB_NONE;
    }

    bool has_window_manager() {
        xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
        XPtr<xcb_get_property_reply_t> r(xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
        return r && xcb_get_property_value_length(r.get()) == 4 &&
               *static_cast<xcb_window_t*>(xcb_get_property_value(r.get())) != XCB_NONE;
    }

    // A round trip; errors that came back meanwhile are read and dropped here.
    void sync() {
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) std::free(e);
    }
};

X11KeyInjector::X11KeyInjector(const std::string& display) : x_(std::make_unique<Connection>()) {
    int screen_number = 0;
    x_->c = xcb_connect(display.empty() ? nullptr : display.c_str(), &screen_number);
    if (!x_->ok()) return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(x_->c));
    for (int i = 0; i < screen_number && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) return;
    x_->root = it.data->root;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(x_->c, &xcb_test_id);
    x_->xtest = ext && ext->present;
}

X11KeyInjector::~X11KeyInjector() = default;

bool X11KeyInjector::usable() const {
    return x_->ok() && x_->xtest && x_->root != XCB_NONE;
}

void X11KeyInjector::activate(WindowHandle handle) {
    if (!usable()) return;
    auto window = static_cast<xcb_window_t>(handle);
    if (x_->has_window_manager()) {
        // Source 2 (a pager or taskbar): the user asked for it, which passes focus-stealing
        // prevention.
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = window;
        e.type = x_->atom("_NET_ACTIVE_WINDOW");
        e.data.data32[0] = 2;
        e.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(x_->c, 0, x_->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&e));
    } else {
        xcb_set_input_focus(x_->c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(x_->c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
    x_->sync();
}

void X11KeyInjector::inject(const std::vector<key_input::KeyEvent>& events) {
    if (!usable() || events.empty()) return;
    xcb_connection_t* c = x_->c;
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_keycode_t min = setup->min_keycode, max = setup->max_keycode;
    XPtr<xcb_get_keyboard_mapping_reply_t> map(xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, min, static_cast<std::uint8_t>(max - min + 1)), nullptr));
    if (!map || map->keysyms_per_keycode == 0) return;
    const int per = map->keysyms_per_keycode;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    auto sym_at = [&](int keycode, int column) { return syms[(keycode - min) * per + column]; };

    // An unshifted symbol first: no Shift or AltGr is ever added to reach a key.
    auto find = [&](std::uint32_t sym) -> std::optional<xcb_keycode_t> {
        for (int k = min; k <= max; ++k)
            if (sym_at(k, 0) == sym) return static_cast<xcb_keycode_t>(k);
        for (int k = min; k <= max; ++k)
            for (int col = 1; col < per; ++col)
                if (sym_at(k, col) == sym) return static_cast<xcb_keycode_t>(k);
        return std::nullopt;
    };
    std::map<std::uint32_t, xcb_keycode_t> codes, bound;
    for (const auto& e : events) {
        std::uint32_t sym = keysym_for(e.key);
        if (sym == kNoSymbol) return;
        if (codes.contains(sym)) continue;
        if (auto k = find(sym)) {
            codes[sym] = *k;
            continue;
        }
        // Bind the missing keysym to a keycode without any symbol, for this send only.
        std::optional<xcb_keycode_t> spare;
        for (int k = max; k >= min && !spare; --k) {
            bool empty = true;
            for (int col = 0; col < per && empty; ++col) empty = sym_at(k, col) == kNoSymbol;
            bool taken = false;
            for (auto& [s, code] : bound) taken = taken || code == k;
            if (empty && !taken) spare = static_cast<xcb_keycode_t>(k);
        }
        if (!spare) return;  // the whole combination, never a lone modifier
        codes[sym] = bound[sym] = *spare;
    }

    std::vector<xcb_keysym_t> row(per, kNoSymbol);
    for (auto [sym, code] : bound) {
        std::fill(row.begin(), row.end(), sym);
        xcb_change_keyboard_mapping(c, 1, code, static_cast<std::uint8_t>(per), row.data());
    }
    for (const auto& e : events)
        xcb_test_fake_input(c, e.down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, codes[keysym_for(e.key)],
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    x_->sync();
    if (bound.empty()) return;
    // Clients look the keycode up when the event reaches them: keep the binding a little while.
    std::this_thread::sleep_for(kRebindHold);
    std::fill(row.begin(), row.end(), kNoSymbol);
    for (auto [sym, code] : bound)
        xcb_change_keyboard_mapping(c, 1, code, static_cast<std::uint8_t>(per), row.data());
    x_->sync();
}

}  // namespace nimbara
