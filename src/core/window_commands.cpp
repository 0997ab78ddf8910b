/*
 * Registers the window commands with the dispatcher and implements the sizing one. The three
 * window commands look up the main window on every call and fail with kNotAWindow when there is
 * none. quit_app owns the exit callback and answers success right after calling it.
 * set_window_size picks a monitor, refuses sizes that are not finite or round to no pixels, caps
 * the rest to that monitor's area, then resizes before it moves.
 */
#include "core/window_commands.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/placement.hpp"

namespace nimbara {
namespace {

constexpr const char* kNotAWindow = "the calling webview is not attached to a window";

std::string number_text(double value) {
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string("?");
}

// A window larger than its monitor shows nothing more, yet costs the host and the X server memory
// by its area: a size is held to the monitor. One of no pixels, or no number at all, is no size.
std::optional<std::string> not_a_size(double w, double h, const Monitor& monitor) {
    // Example: 0.3 at scale 1.25 is 0.375 pixels, which rounds to 0 and is refused; negative and
    // NaN sizes fail too.
    std::int64_t pw = round_to_i32(w * monitor.scale);
    std::int64_t ph = round_to_i32(h * monitor.scale);
    if (std::isfinite(w) && std::isfinite(h) && pw >= 1 && ph >= 1) return std::nullopt;
    return "ukuran jendela tidak valid: " + number_text(w) + " \xC3\x97 " + number_text(h);
}

double held_to(double logical, std::int64_t physical, double scale) {
    // Caps to the area in logical units: 1537 on a 1920-pixel area at 1.25 becomes 1536. A scale
    // of zero or less counts as 1.
    return std::min(logical, static_cast<double>(physical) / (scale > 0 ? scale : 1.0));
}

}  // namespace

CommandResult set_window_size(MainWindow& window, double w, double h, std::string_view align) {
    auto monitors = window.monitors();
    if (!monitors) return CommandResult::failure(monitors.error());
    std::optional<Monitor> chosen = primary_monitor(monitors.value(), window.frame());
    if (!chosen) return CommandResult::failure("monitor tidak ditemukan");

    // Refusals come before any window call, so a refused size leaves the window untouched.
    if (auto refused = not_a_size(w, h, *chosen)) return CommandResult::failure(*refused);
    const Rect& area = chosen->area;
    w = held_to(w, std::int64_t{area.right} - area.left, chosen->scale);
    h = held_to(h, std::int64_t{area.bottom} - area.top, chosen->scale);
    Placement p = place_window(w, h, align, *chosen);
    // Resize comes before move; a resize failure skips the move, and a move failure keeps the new
    // size.
    if (Status s = window.resize(p.width, p.height); !s) return CommandResult::failure(s.error());
    if (Status s = window.move(p.x, p.y); !s) return CommandResult::failure(s.error());
    return CommandResult::success();
}

void register_window_commands(Dispatcher& dispatcher, WindowLocator& windows,
                              std::function<void(int code)> request_exit) {
    // The handlers keep a reference to windows, so it must outlive the dispatcher's use of them.
    dispatcher.on_body("set_window_size", [&windows](const Args& a) {
        MainWindow* w = windows.main_window();
        if (!w) return CommandResult::failure(kNotAWindow);
        return set_window_size(*w, a.number("w"), a.number("h"), a.str("align"));
    });
    dispatcher.on_body("set_visible", [&windows](const Args& a) {
        MainWindow* w = windows.main_window();
        if (!w) return CommandResult::failure(kNotAWindow);
        // The results of show, set_always_on_top and hide are discarded; the command answers
        // success either way.
        if (a.boolean("visible")) {
            (void)w->show();
            (void)w->set_always_on_top(true);
        } else {
            (void)w->hide();
        }
        return CommandResult::success();
    });
    dispatcher.on_body("focus_window", [&windows](const Args&) {
        MainWindow* w = windows.main_window();
        if (!w) return CommandResult::failure(kNotAWindow);
        (void)w->show();
        (void)w->focus();
        return CommandResult::success();
    });
    dispatcher.on_body("quit_app", [exit = std::move(request_exit)](const Args&) {
        exit(0);
        return CommandResult::success();
    });
}

}  // namespace nimbara
