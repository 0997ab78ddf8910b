// Nimbara's entry. The order of start-up matters: see README, "How the pieces talk".
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/backends.hpp"
#include "app/command_folders.hpp"
#include "app_config.hpp"
#include "core/bridge_key.hpp"
#include "core/config_thread.hpp"
#include "core/dispatcher.hpp"
#include "core/executor.hpp"
#include "net/test_hooks.hpp"
#include "shell/debug_log.hpp"
#include "shell/linux/process_supervisor.hpp"

using namespace nimbara;

int main(int, char** argv) {
    // 0. A watching parent, before anything else runs: it starts the program again if the system
    // ends it, and passes a quit signal to the program alone.
    run_supervised(argv);

    // The test variables change where requests go and which authority is trusted: a run with any
    // of them set says so, whatever else it logs.
    if (std::string notice = test_hooks_notice(process_environment); !notice.empty()) {
        std::fprintf(stderr, "%s\n", notice.c_str());
        debug_log(notice);
        for (const std::string& note : ClientTestRoute::from_environment(process_environment).notes)
            debug_log(note);
    }

    // 1. The per-launch bridge key.
    ShellOptions options;
    options.bridge_key = make_bridge_key();
    const char* automation = std::getenv("NIMBARA_AUTOMATION");
    options.automation = automation && std::string(automation) == "1";
#ifdef NIMBARA_DEVTOOLS
    options.devtools = true;
#endif

    // 2. Platform services, in order: the single-instance guard (inside the shell, acting when the
    // application is built), the opener, the start-at-login manager, the global-shortcut service.
    Backends platform = make_backends();
    CurrentHotkey current_hotkey;
    TrayItemsSlot tray_items;
    SensingCells cells;
    MediaState media_state;
    CurrentPlayer shown_player;
    NotifEnabled notif_enabled{false};
    PageGone page_gone;
    std::unique_ptr<MediaControl> media_control = platform.make_media_control(shown_player);
    ThreadKeySender keys(platform.key_injector, cells.last_foreground,
                         [](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); });
    DeckServices deck{*platform.opener, *platform.launcher, *platform.clipboard, keys};

    // 3. The dispatcher and the setup hook.
    TaskPool tasks;
    Dispatcher dispatcher(tasks);
    Shell* shell = nullptr;
    AppConfig config;
    auto request_exit = [&shell](int code) { shell->request_exit(code); };

    Shell::Hooks hooks;
    hooks.second_instance = [&shell](const std::vector<std::string>&, const std::string&) {
        // A second launch only brings the island forward; its arguments mean nothing.
        show_main_window(*shell);
    };
    hooks.page_gone = [&page_gone] { page_gone.notify(); };
    std::unique_ptr<Tray> tray;
    hooks.setup = [&]() -> Status {
        tray = platform.make_tray();
        const IconImage* icon = pick_icon(config, 32);
        Status built = build_tray(*tray, tray_items, TrayIcon{{}, icon ? icon->png : std::string()},
                                  *shell, shell->events(), request_exit);
        if (!built) return built;
        // The background threads, in their fixed order: the tab probe, notifications, media,
        // statistics, the pointer and the clipboard.
        start_tab_probe_thread(platform.desktop, platform.accessibility, &shell->window_watch(),
                               cells);
        start_notif_thread(shell->events(), notif_enabled, platform.make_notif_monitor);
        start_media_thread(shell->events(), media_state,
                           [&] { return platform.make_media_session(shown_player); });
        start_stats_thread(shell->events(), *platform.volume, platform.desktop,
                           &shell->window_watch(), cells);
        start_pointer_thread(shell->events(), shell->window_watch(), platform.pointer);
        platform.start_clipboard_thread(shell->events());
        return {};
    };

    // 4. The configuration, built on a thread of its own with a large stack.
    run_on_big_stack("config", std::size_t{8} * 1024 * 1024,
                     [&config] { config = build_app_config(); });

    // 5-6. The application and its loop.
    std::unique_ptr<Shell> owned = make_shell(config, options, dispatcher, std::move(hooks));
    shell = owned.get();
    CommandServices services{
        .windows = *shell,
        .request_exit = request_exit,
        .events = shell->events(),
        .tasks = tasks,
        .opener = *platform.opener,
        .start_at_login = *platform.start_at_login,
        .shortcuts = *platform.shortcuts,
        .hotkey = current_hotkey,
        .tray_items = tray_items,
        .volume = *platform.volume,
        .probe_apps = cells.probe_apps,
        .media_state = media_state,
        .media_control = *media_control,
        .notif_enabled = notif_enabled,
        .credentials = *platform.credentials,
        .page_gone = page_gone,
        .storage = *platform.storage,
        .deck = deck,
    };
    for (const FolderCommands& folder : command_folders(services))
        folder.register_commands(dispatcher);

    int code = shell->run();
    std::fflush(nullptr);
    // Background threads are never joined or told to stop: leave without running destructors.
    std::_Exit(code);
}
