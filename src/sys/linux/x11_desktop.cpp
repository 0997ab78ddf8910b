/*
 * Answers questions about the X11 desktop (the active window, a window's process, whether it is a
 * shell window, its outer frame, the monitors and the pointer) over one xcb connection held in
 * Connection. Every public method first calls connection(), which drops a broken connection,
 * discards queued events and reopens at most once every two seconds; a null result makes each
 * method return its empty answer. Connection::open interns the EWMH atoms in AtomIndex order and
 * records whether X-Resource 1.2 and RandR 1.5 are available, and the queries choose their path by
 * those flags.
 */
#include "sys/linux/x11_desktop.hpp"

#include <xcb/randr.h>
#include <xcb/res.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "sys/linux/xcb_support.hpp"

namespace nimbara {
namespace {

// Must stay in the same order as AtomIndex: atoms[i] holds the atom interned from kAtomNames[i].
constexpr std::string_view kAtomNames[] = {
    "_NET_ACTIVE_WINDOW",       "_NET_WM_PID",         "_NET_FRAME_EXTENTS",
    "_GTK_FRAME_EXTENTS",       "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_WINDOW_TYPE_DOCK",
};
// AtomCount equals the number of names and sizes Connection::atoms.
enum AtomIndex {
    ActiveWindow,
    WmPid,
    FrameExtents,
    GtkFrameExtents,
    WindowType,
    TypeDesktop,
    TypeDock,
    AtomCount
};

}  // namespace

// Owns the xcb connection and disconnects it on destruction; root is the root window of the screen
// named by the display string, and has_res and has_monitors gate the X-Resource and RandR monitor
// paths.
struct X11Desktop::Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_atom_t atoms[AtomCount] = {};
    bool has_res = false;
    bool has_monitors = false;  // RandR 1.5

    ~Connection() {
        if (c) xcb_disconnect(c);
    }

    // Returns false on any failure; c is set before the error check, so the destructor disconnects
    // it either way.
    bool open(const std::string& display) {
        int screen_number = 0;
        c = xcb_connect(display.empty() ? nullptr : display.c_str(), &screen_number);
        if (xcb_connection_has_error(c)) return false;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        // Steps the roots iterator to the screen the display name selected, e.g. screen_number 1
        // skips one screen; a number past the server's screens leaves rem at 0 and fails.
        for (int i = 0; i < screen_number && it.rem; ++i) xcb_screen_next(&it);
        if (!it.rem) return false;
        root = it.data->root;

        intern_atoms(c, kAtomNames, atoms);

        if (const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_res_id);
            ext && ext->present) {
            XPtr<xcb_res_query_version_reply_t> v(
                xcb_res_query_version_reply(c, xcb_res_query_version(c, 1, 2), nullptr));
            // Example: a server replying 1.1 leaves has_res false, so window_process relies on
            // _NET_WM_PID alone.
            has_res = v && (v->server_major > 1 || (v->server_major == 1 && v->server_minor >= 2));
        }
        if (const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_randr_id);
            ext && ext->present) {
            XPtr<xcb_randr_query_version_reply_t> v(
                xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
            has_monitors =
                v && (v->major_version > 1 || (v->major_version == 1 && v->minor_version >= 5));
        }
        // A failed open leaves conn_ untouched and sets the two-second retry delay in
        // connection().
        return !xcb_connection_has_error(c);
    }

    // Errors of requests without a reply would pile up in the event queue; nothing else is
    // selected.
    void drain_events() {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) std::free(e);
    }

    // A property's 32-bit items; empty when the window or the property is gone.
    std::vector<std::uint32_t> cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                         std::uint32_t max_items) {
        // An atom the server refused to intern is XCB_NONE, so no request is sent for it.
        if (property == XCB_NONE) return {};
        xcb_generic_error_t* error = nullptr;
        // max_items counts 32-bit units, so a longer property is cut to that many items.
        XPtr<xcb_get_property_reply_t> r(xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, property, type, 0, max_items), &error));
        // A vanished window yields a null reply with the error returned here rather than queued as
        // an event, and the error is freed alongside the reply.
        XPtr<xcb_generic_error_t> owned_error(error);
        // A property of another type or item size, e.g. 8-bit text, counts as absent.
        if (!r || r->format != 32 || r->type != type) return {};
        auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
        int bytes = xcb_get_property_value_length(r.get());
        // Dividing by 4 turns the byte length into item count, dropping any partial item.
        return std::vector<std::uint32_t>(data, data + bytes / 4);
    }
};

X11Desktop::X11Desktop(std::string display) : display_(std::move(display)) {}
X11Desktop::~X11Desktop() = default;

// A connection with an error is discarded, and a new one is tried only after retry_after_, which a
// failed open sets two seconds ahead; a live connection has its queued events discarded before
// each use.
X11Desktop::Connection* X11Desktop::connection() {
    if (conn_ && xcb_connection_has_error(conn_->c)) conn_.reset();  // the server went away
    if (conn_) {
        conn_->drain_events();
        return conn_.get();
    }
    auto now = std::chrono::steady_clock::now();
    // retry_after_ starts at the clock's epoch, so the first call always attempts to open.
    if (now < retry_after_) return nullptr;
    auto fresh = std::make_unique<Connection>();
    if (!fresh->open(display_)) {
        retry_after_ = now + std::chrono::seconds(2);
        return nullptr;
    }
    // conn_ takes the connection only once open succeeded, so it never holds a half-open one.
    conn_ = std::move(fresh);
    return conn_.get();
}

WindowHandle X11Desktop::foreground_window() {
    Connection* x = connection();
    if (!x) return 0;
    // Reads one window id from the root's _NET_ACTIVE_WINDOW; 0 when the manager sets none.
    auto v = x->cardinals(x->root, x->atoms[ActiveWindow], XCB_ATOM_WINDOW, 1);
    return v.empty() ? 0 : v[0];
}

std::optional<std::uint32_t> X11Desktop::window_process(WindowHandle window) {
    Connection* x = connection();
    if (!x || window == 0) return std::nullopt;
    auto id = static_cast<xcb_window_t>(window);
    // The server knows the process of a local client for certain; the property is the client's own
    // claim and, inside a sandbox, names a process in another namespace.
    if (x->has_res) {
        // Asks the server for the local process id of the client that owns this window id.
        xcb_res_client_id_spec_t query{id, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        auto ids_cookie = xcb_res_query_client_ids(x->c, 1, &query);
        // The server answers by the identifier's owner even once the window is gone.
        auto exists_cookie = xcb_get_window_attributes(x->c, id);
        xcb_generic_error_t* error = nullptr;
        xcb_generic_error_t* gone = nullptr;
        // Both requests were sent before either reply is awaited, so they share one round trip.
        XPtr<xcb_res_query_client_ids_reply_t> r(
            xcb_res_query_client_ids_reply(x->c, ids_cookie, &error));
        XPtr<xcb_get_window_attributes_reply_t> exists(
            xcb_get_window_attributes_reply(x->c, exists_cookie, &gone));
        XPtr<xcb_generic_error_t> owned_error(error), owned_gone(gone);
        // A window that no longer exists answers nothing, even if the client-id query still names
        // its owner.
        if (!exists) return std::nullopt;
        if (r) {
            for (auto it = xcb_res_query_client_ids_ids_iterator(r.get()); it.rem;
                 xcb_res_client_id_value_next(&it)) {
                // The first value tagged as a local process id wins; without one, the property
                // below is the fallback.
                if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
                    xcb_res_client_id_value_value_length(it.data) >= 1)
                    return *xcb_res_client_id_value_value(it.data);
            }
        }
    }
    auto pid = x->cardinals(id, x->atoms[WmPid], XCB_ATOM_CARDINAL, 1);
    // A pid of 0 is treated as no answer.
    if (pid.empty() || pid[0] == 0) return std::nullopt;
    return pid[0];
}

bool X11Desktop::is_shell_window(WindowHandle window) {
    Connection* x = connection();
    if (!x || window == 0) return false;
    // A window is a shell window when any of up to 32 _NET_WM_WINDOW_TYPE entries is the desktop
    // or dock type.
    for (std::uint32_t type :
         x->cardinals(static_cast<xcb_window_t>(window), x->atoms[WindowType], XCB_ATOM_ATOM, 32)) {
        // Excluding XCB_NONE stops a type atom that failed to intern from matching a NONE entry.
        if (type != XCB_NONE && (type == x->atoms[TypeDesktop] || type == x->atoms[TypeDock]))
            return true;
    }
    return false;
}

std::optional<Rect> X11Desktop::window_frame(WindowHandle window) {
    Connection* x = connection();
    if (!x || window == 0) return std::nullopt;
    auto id = static_cast<xcb_window_t>(window);

    auto geometry_cookie = xcb_get_geometry(x->c, id);
    // Translating (0,0) to the root gives the inner corner's root position whatever the parent is,
    // such as a manager's frame.
    auto translate_cookie = xcb_translate_coordinates(x->c, id, x->root, 0, 0);
    xcb_generic_error_t* e1 = nullptr;
    xcb_generic_error_t* e2 = nullptr;
    XPtr<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(x->c, geometry_cookie, &e1));
    XPtr<xcb_translate_coordinates_reply_t> t(
        xcb_translate_coordinates_reply(x->c, translate_cookie, &e2));
    XPtr<xcb_generic_error_t> owned1(e1), owned2(e2);
    if (!g || !t) return std::nullopt;

    // 64-bit sums cannot overflow before the final cast; e.g. an 800×600 window at root (200,150)
    // with border 1 spans 199,149 to 1001,751.
    std::int64_t border = g->border_width;
    std::int64_t left = t->dst_x - border;
    std::int64_t top = t->dst_y - border;
    std::int64_t right = t->dst_x + std::int64_t{g->width} + border;
    std::int64_t bottom = t->dst_y + std::int64_t{g->height} + border;

    // The manager's decorations belong to the window; a client-drawn shadow does not.
    auto frame = x->cardinals(id, x->atoms[FrameExtents], XCB_ATOM_CARDINAL, 4);
    // _NET_FRAME_EXTENTS lists left, right, top, bottom; extents 1,1,20,1 move top from 150 to
    // 130.
    if (frame.size() == 4) {
        left -= frame[0];
        right += frame[1];
        top -= frame[2];
        bottom += frame[3];
    }
    auto shadow = x->cardinals(id, x->atoms[GtkFrameExtents], XCB_ATOM_CARDINAL, 4);
    // _GTK_FRAME_EXTENTS, in the same order, is removed only when a non-empty rectangle remains;
    // shadows of 20 on each side of a 30-pixel-wide frame are ignored.
    if (shadow.size() == 4 && std::int64_t{shadow[0]} + shadow[1] < right - left &&
        std::int64_t{shadow[2]} + shadow[3] < bottom - top) {
        left += shadow[0];
        right -= shadow[1];
        top += shadow[2];
        bottom -= shadow[3];
    }
    // Narrowing to 32 bits happens only after all adjustments.
    return Rect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)};
}

std::vector<Monitor> X11Desktop::monitors() {
    Connection* x = connection();
    if (!x) return {};
    std::vector<Monitor> out;
    if (x->has_monitors) {
        // The last argument asks for active monitors only; a monitor at (1920,0) of 2560×1440
        // becomes Rect{1920,0,4480,1440}.
        XPtr<xcb_randr_get_monitors_reply_t> r(
            xcb_randr_get_monitors_reply(x->c, xcb_randr_get_monitors(x->c, x->root, 1), nullptr));
        if (r) {
            for (auto it = xcb_randr_get_monitors_monitors_iterator(r.get()); it.rem;
                 xcb_randr_monitor_info_next(&it)) {
                const xcb_randr_monitor_info_t& m = *it.data;
                out.push_back({Rect{m.x, m.y, m.x + m.width, m.y + m.height}, m.primary != 0});
            }
        }
    }
    // Also reached when RandR fails or lists no monitor; the root's size then counts as one
    // non-primary monitor at the origin.
    if (out.empty()) {
        // Without RandR the screen is one monitor.
        XPtr<xcb_get_geometry_reply_t> g(
            xcb_get_geometry_reply(x->c, xcb_get_geometry(x->c, x->root), nullptr));
        if (g) out.push_back({Rect{0, 0, g->width, g->height}, false});
    }
    return out;
}

std::optional<Point> X11Desktop::pointer_position() {
    Connection* x = connection();
    if (!x) return std::nullopt;
    XPtr<xcb_query_pointer_reply_t> r(
        xcb_query_pointer_reply(x->c, xcb_query_pointer(x->c, x->root), nullptr));
    // A pointer on another screen gives no position; otherwise the coordinates are relative to the
    // root.
    if (!r || !r->same_screen) return std::nullopt;
    return Point{r->root_x, r->root_y};
}

}  // namespace nimbara
