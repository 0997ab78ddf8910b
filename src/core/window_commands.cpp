#include "core/window_commands.hpp"

#include "core/placement.hpp"

namespace nimbara {
namespace {

constexpr const char* kNotAWindow = "the calling webview is not attached to a window";

}  // namespace

CommandResult set_window_size(MainWindow& window, double w, double h, std::string_view align) {
    auto monitors = window.monitors();
    if (!monitors) return CommandResult::failure(monitors.error());
    std::optional<Monitor> chosen = primary_monitor(monitors.value(), window.frame());
    if (!chosen) return CommandResult::failure("monitor tidak ditemukan");

    Placement p = place_window(w, h, align, *chosen);
    if (Status s = window.resize(p.width, p.height); !s) return CommandResult::failure(s.error());
    if (Status s = window.move(p.x, p.y); !s) return CommandResult::failure(s.error());
    return CommandResult::success();
}

void register_window_commands(Dispatcher& dispatcher, WindowLocator& windows,
                              std::function<void(int code)> request_exit) {
    dispatcher.on_body("set_window_size", [&windows](const Args& a) {
        MainWindow* w = windows.main_window();
        if (!w) return CommandResult::failure(kNotAWindow);
        return set_window_size(*w, a.number("w"), a.number("h"), a.str("align"));
    });
    dispatcher.on_body("set_visible", [&windows](const Args& a) {
        MainWindow* w = windows.main_window();
        if (!w) return CommandResult::failure(kNotAWindow);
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
