#include "tools/linux/x11_clipboard_watcher.hpp"

#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/event_table.hpp"
#include "core/text.hpp"
#include "sys/linux/xcb_support.hpp"
#include "sys/sys_threads.hpp"

namespace nimbara {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kOwnerTimeout = 1s;
// However big an incremental answer, its chunks are taken (and dropped) for this long at most.
constexpr auto kIncrementalLimit = 10s;
constexpr auto kReconnectEvery = 2s;
// Enough for the largest text that may cross, in the 32-bit units GetProperty counts in.
constexpr std::uint32_t kReadUnits = (kMaxClipBytes + 1 + 3) / 4;

constexpr std::string_view kAtomNames[] = {
    "CLIPBOARD", "TARGETS", "UTF8_STRING", "INCR", "NIMBARA_CLIP", "x-kde-passwordManagerHint",
};
enum AtomIndex { Clipboard, Targets, Utf8String, Incr, Transfer, PasswordHint, AtomCount };

int ms_until(Clock::time_point when) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

}  // namespace

struct X11ClipboardReader::Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_window_t window = XCB_NONE;
    // Windows of reads given up halfway through a chunked answer: their owners may still be
    // sending, and each chunk is deleted unread so that they get to their last one.
    std::vector<xcb_window_t> draining;
    // Windows whose abandoned answer has ended: nothing more is written to them.
    std::vector<xcb_window_t> spare;
    xcb_atom_t atoms[AtomCount] = {};
    std::uint8_t fixes_event = 0;
    bool watching = false;
    bool changed = false;
    // The owner has written the next chunk of an incremental answer.
    bool chunk_written = false;
    // The last conversion got no answer in time, or its answer could not be read.
    bool failed = false;

    ~Connection() {
        if (c) xcb_disconnect(c);
    }

    bool ok() const { return c && !xcb_connection_has_error(c); }

    void open(const std::string& display) {
        int screen_number = 0;
        c = xcb_connect(display.empty() ? nullptr : display.c_str(), &screen_number);
        if (!ok()) return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screen_number && it.rem; ++i) xcb_screen_next(&it);
        if (!it.rem) return;
        root = it.data->root;
        intern_atoms(c, kAtomNames, atoms);
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_xfixes_id);
        if (!ext || !ext->present) return;
        XPtr<xcb_xfixes_query_version_reply_t> version(
            xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
        if (!version) return;
        fixes_event = ext->first_event;
        make_window();
        watching = ok();
    }

    // The window answers are written to. It hears of its own property changes, which pace an
    // incremental answer, and of every change of the clipboard's owner.
    void make_window() {
        if (!spare.empty()) {
            window = spare.back();
            spare.pop_back();
            return;
        }
        window = xcb_generate_id(c);
        std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &events);
        xcb_xfixes_select_selection_input(
            c, window, atoms[Clipboard],
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        xcb_flush(c);
    }

    // An owner that stops halfway through an incremental answer may go on later, writing its
    // remaining chunks into our window and waiting each time for us to delete the last. Destroying
    // the window would make its next write fail, and an owner such as xclip ends on that error,
    // taking the user's copy with it. So the window stays and drains: every late chunk is deleted
    // unread until the empty last one, and the next read asks through another window, where no
    // stray chunk can land. Past kMaxDraining windows the oldest goes: an owner silent through that
    // many abandoned reads has long stopped serving.
    static constexpr std::size_t kMaxDraining = 8;
    void abandon_window() {
        if (draining.size() == kMaxDraining) {
            xcb_destroy_window(c, draining.front());
            draining.erase(draining.begin());
        }
        draining.push_back(window);
        drain_chunk(window);  // a chunk that came as the read was given up waits for its deletion
        make_window();
    }

    // A late chunk on a draining window: deleted unread, and an empty one ends the transfer.
    void drain_chunk(xcb_window_t w) {
        XPtr<xcb_get_property_reply_t> r = read_transfer(0, w);
        xcb_delete_property(c, w, atoms[Transfer]);
        xcb_flush(c);
        if (!r || r->type == XCB_NONE || r->bytes_after > 0) return;
        draining.erase(std::find(draining.begin(), draining.end(), w));
        spare.push_back(w);
    }

    // Notes owner changes and written chunks; hands back the answer to our conversion, if this is
    // it.
    std::optional<xcb_selection_notify_event_t> handle(xcb_generic_event_t* e) {
        std::uint8_t type = e->response_type & 0x7F;
        std::optional<xcb_selection_notify_event_t> answer;
        if (type == fixes_event + XCB_XFIXES_SELECTION_NOTIFY) {
            changed = true;
        } else if (type == XCB_SELECTION_NOTIFY) {
            auto* n = reinterpret_cast<xcb_selection_notify_event_t*>(e);
            if (n->requestor == window) answer = *n;
        } else if (type == XCB_PROPERTY_NOTIFY) {
            auto* n = reinterpret_cast<xcb_property_notify_event_t*>(e);
            if (n->atom == atoms[Transfer] && n->state == XCB_PROPERTY_NEW_VALUE) {
                if (n->window == window)
                    chunk_written = true;
                else if (std::find(draining.begin(), draining.end(), n->window) != draining.end())
                    drain_chunk(n->window);
            }
        }
        std::free(e);  // errors included: they never leave this connection
        return answer;
    }

    void drain() {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) handle(e);
    }

    // Handles events until `done` holds; false when `deadline` passes first or the connection
    // breaks.
    template <typename Done>
    bool wait_for(Done done, Clock::time_point deadline) {
        while (ok()) {
            if (done()) return true;
            if (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
                done(handle(e));
                continue;
            }
            if (Clock::now() >= deadline) return false;
            pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&p, 1, ms_until(deadline));
        }
        return false;
    }

    struct Property {
        xcb_atom_t type = XCB_NONE;
        std::string bytes;
    };

    // The first `units` 32-bit units of the answer's property on `w` (our reading window unless
    // told), which stays in place.
    XPtr<xcb_get_property_reply_t> read_transfer(std::uint32_t units, xcb_window_t w = XCB_NONE) {
        return XPtr<xcb_get_property_reply_t>(xcb_get_property_reply(
            c,
            xcb_get_property(c, 0, w == XCB_NONE ? window : w, atoms[Transfer],
                             XCB_GET_PROPERTY_TYPE_ANY, 0, units),
            nullptr));
    }

    // One conversion of the clipboard to `target`, at most kOwnerTimeout of waiting for the answer.
    // Nothing for a refusal or an answer longer than kMaxClipBytes.
    std::optional<Property> convert(xcb_atom_t target) {
        xcb_convert_selection(c, window, atoms[Clipboard], target, atoms[Transfer],
                              XCB_CURRENT_TIME);
        xcb_flush(c);
        std::optional<xcb_selection_notify_event_t> answer;
        auto answered = [&](std::optional<xcb_selection_notify_event_t> n = std::nullopt) {
            // A late answer to an earlier conversion that was given up on is not this one.
            if (n && n->target == target) answer = n;
            return answer.has_value();
        };
        if (!wait_for(answered, Clock::now() + kOwnerTimeout)) {
            failed = true;  // silent, or the connection broke
            return std::nullopt;
        }
        if (answer->property == XCB_NONE) return std::nullopt;  // refused: nothing to try again
        XPtr<xcb_get_property_reply_t> r = read_transfer(kReadUnits);
        if (!r) {
            failed = true;
            return std::nullopt;
        }
        if (r->type == atoms[Incr]) return read_incremental();
        xcb_delete_property(c, window, atoms[Transfer]);
        if (r->bytes_after > 0 || r->type == XCB_NONE) return std::nullopt;
        const char* data = static_cast<const char*>(xcb_get_property_value(r.get()));
        return Property{r->type, std::string(data, data + xcb_get_property_value_length(r.get()))};
    }

    // An answer too big for one request comes in chunks: each deletion of the property asks for
    // the next, and an empty chunk ends it. The owner serves no one else meanwhile, so every
    // transfer is read to its end, however big, keeping at most what may cross; one that stalls
    // for kOwnerTimeout, or runs past kIncrementalLimit, is abandoned to drain (abandon_window).
    std::optional<Property> read_incremental() {
        auto give_up = Clock::now() + kIncrementalLimit;
        Property kept;
        bool too_big = false;
        chunk_written = false;
        xcb_delete_property(c, window, atoms[Transfer]);
        xcb_flush(c);
        for (;;) {
            auto written = [&](const auto&...) { return chunk_written; };
            if (Clock::now() >= give_up ||
                !wait_for(written, std::min(Clock::now() + kOwnerTimeout, give_up))) {
                if (ok()) abandon_window();
                failed = true;
                return std::nullopt;
            }
            chunk_written = false;
            // Past the limit only the chunk's size is asked for: its bytes stay on the server.
            std::uint32_t units =
                too_big
                    ? 0
                    : static_cast<std::uint32_t>((kMaxClipBytes + 1 - kept.bytes.size() + 3) / 4);
            XPtr<xcb_get_property_reply_t> r = read_transfer(units);
            if (!r) {
                if (ok()) abandon_window();
                failed = true;
                return std::nullopt;
            }
            if (r->type == XCB_NONE) continue;  // a stale notice: no chunk is there
            xcb_delete_property(c, window, atoms[Transfer]);
            xcb_flush(c);
            auto length = static_cast<std::size_t>(xcb_get_property_value_length(r.get()));
            if (length == 0 && r->bytes_after == 0) break;
            if (too_big) continue;
            const char* data = static_cast<const char*>(xcb_get_property_value(r.get()));
            kept.type = r->type;
            kept.bytes.append(data, length);
            if (r->bytes_after > 0 || kept.bytes.size() > kMaxClipBytes) {
                too_big = true;
                std::string().swap(kept.bytes);
            }
        }
        if (too_big || kept.type == XCB_NONE) return std::nullopt;
        return kept;
    }

    // The answer's text as UTF-8, by the type the owner gave it, whatever was asked for.
    std::optional<std::string> text_of(std::optional<Property> answer) const {
        if (!answer) return std::nullopt;
        if (answer->type == atoms[Utf8String]) return std::move(answer->bytes);
        if (answer->type == XCB_ATOM_STRING) return latin1_to_utf8(answer->bytes);
        return std::nullopt;
    }

    ClipboardRead read() {
        failed = false;
        ClipRead text = read_text();
        return {std::move(text), failed};
    }

    ClipRead read_text() {
        XPtr<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
            c, xcb_get_selection_owner(c, atoms[Clipboard]), nullptr));
        if (!owner) {
            failed = true;
            return std::nullopt;
        }
        if (owner->owner == XCB_NONE) return std::nullopt;

        // An owner that does not answer costs one wait, not one per target.
        auto targets = convert(atoms[Targets]);
        if (failed) return std::nullopt;
        bool utf8 = true, latin1 = true;  // an owner without a list may have either
        if (targets && targets->type == XCB_ATOM_ATOM) {
            std::vector<xcb_atom_t> list(targets->bytes.size() / sizeof(xcb_atom_t));
            std::memcpy(list.data(), targets->bytes.data(), list.size() * sizeof(xcb_atom_t));
            auto offers = [&](xcb_atom_t a) {
                return std::find(list.begin(), list.end(), a) != list.end();
            };
            // Password managers mark what they copy; a secret must not land in the history.
            if (offers(atoms[PasswordHint])) {
                auto hint = convert(atoms[PasswordHint]);
                if (failed || (hint && hint->bytes == "secret")) return std::nullopt;
            }
            utf8 = offers(atoms[Utf8String]);
            latin1 = offers(XCB_ATOM_STRING);
        }
        if (utf8) {
            if (auto text = text_of(convert(atoms[Utf8String]))) return text;
            if (failed) return std::nullopt;
        }
        if (latin1) return text_of(convert(XCB_ATOM_STRING));
        return std::nullopt;
    }
};

X11ClipboardReader::X11ClipboardReader(const std::string& display)
    : x_(std::make_unique<Connection>()) {
    x_->open(display);
}

X11ClipboardReader::~X11ClipboardReader() = default;

bool X11ClipboardReader::usable() const {
    return x_->watching && x_->ok();
}

int X11ClipboardReader::fd() const {
    return x_->c ? xcb_get_file_descriptor(x_->c) : -1;
}

bool X11ClipboardReader::take_changes() {
    if (!usable()) return false;
    x_->drain();
    return std::exchange(x_->changed, false);
}

ClipboardRead X11ClipboardReader::read() {
    if (!usable()) return {std::nullopt, true};
    return x_->read();
}

void run_clipboard_watcher(EventSink& events, const std::string& display,
                           const std::atomic<bool>* stop) {
    auto stopped = [stop] { return stop && stop->load(); };
    std::optional<ClipboardHistoryFilter> filter;
    while (!stopped()) {
        auto attempt = Clock::now();
        X11ClipboardReader x(display);
        ClipboardReadPacer pacer;
        if (x.usable() && !filter) {
            filter.emplace(x.read().text);  // what is there at start is known, not new
            pacer.read_at(Clock::now());
        } else if (x.usable()) {
            pacer.changed(Clock::now());  // it may have changed while the connection was down
        }
        while (x.usable() && !stopped()) {
            if (x.take_changes()) pacer.changed(Clock::now());
            std::optional<Clock::time_point> due = pacer.due();
            if (due && *due <= Clock::now()) {
                pacer.read_at(Clock::now());
                ClipboardRead read = x.read();
                if (read.failed) pacer.failed(Clock::now());
                if (auto text = filter->next(read.text))
                    (void)events.emit(event::kClipNew, *text);  // a failed emit is not retried
                continue;
            }
            int timeout = due ? ms_until(*due) : -1;
            if (stop) timeout = timeout < 0 ? 100 : std::min(timeout, 100);
            pollfd p{x.fd(), POLLIN, 0};
            ::poll(&p, 1, timeout);
        }
        if (!stop) std::this_thread::sleep_until(attempt + kReconnectEvery);
        while (!stopped() && Clock::now() < attempt + kReconnectEvery)
            std::this_thread::sleep_for(50ms);
    }
}

void start_clipboard_thread(EventSink& events) {
    spawn_detached([&events] { run_clipboard_watcher(events); });
}

}  // namespace nimbara
