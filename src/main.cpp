// Nimbara's entry. The order of start-up matters: see README, "How the pieces talk".
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "ai/chat.hpp"
#include "ai/linux/libsecret_store.hpp"
#include "app_config.hpp"
#include "core/bridge_key.hpp"
#include "core/config_thread.hpp"
#include "core/dispatcher.hpp"
#include "core/executor.hpp"
#include "core/window_commands.hpp"
#include "market/market_commands.hpp"
#include "media/linux/linux_media.hpp"
#include "media/media_commands.hpp"
#include "net/fetch_text.hpp"
#include "shell/autostart.hpp"
#include "shell/hotkey.hpp"
#include "shell/linux/appindicator_tray.hpp"
#include "shell/linux/gio_opener.hpp"
#include "shell/linux/x11_global_shortcuts.hpp"
#include "shell/opener.hpp"
#include "shell/shell.hpp"
#include "shell/tray_menu.hpp"
#include "shell/xdg_autostart.hpp"
#include "sys/linux/linux_sys.hpp"
#include "sys/tab_strip.hpp"
#include "tools/deck.hpp"
#include "tools/key_sender.hpp"
#include "tools/linux/deck_backends.hpp"
#include "tools/linux/x11_clipboard_watcher.hpp"
#include "tools/linux/x11_key_injector.hpp"

using namespace nimbara;

int main() {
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
    GioOpener opener;
    XdgAutostart autostart = XdgAutostart::for_current_user("Nimbara");
    X11GlobalShortcuts shortcuts;
    CurrentHotkey current_hotkey;
    TrayItemsSlot tray_items;
    std::unique_ptr<Volume> volume = make_system_volume();
    MediaState media_state;
    CurrentPlayer shown_player;
    std::unique_ptr<MediaControl> media_control = make_system_media_control(shown_player);
    ai::LibsecretStore secrets;
    ShellLauncher launcher;
    GtkClipboardWriter clipboard;
    ThreadKeySender keys([] { return std::make_unique<X11KeyInjector>(); }, last_foreground_window,
                         [](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); });
    DeckServices deck{opener, launcher, clipboard, keys};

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
    hooks.setup = [&]() -> Status {
        static AppIndicatorTray tray;
        const IconImage* icon = pick_icon(config, 32);
        Status built = build_tray(tray, tray_items, TrayIcon{{}, icon ? icon->png : std::string()},
                                  *shell, shell->events(), request_exit);
        if (!built) return built;
        // The background threads, in their fixed order: tab probe and notifications come with
        // their features; then media, statistics, the pointer and the clipboard.
        start_system_media_thread(shell->events(), media_state, shown_player);
        start_stats_thread(shell->events(), *volume, shell->window_watch());
        start_pointer_thread(shell->events(), shell->window_watch());
        start_clipboard_thread(shell->events());
        return {};
    };

    // 4. The configuration, built on a thread of its own with a large stack.
    run_on_big_stack("config", 8u * 1024u * 1024u, [&config] { config = build_app_config(); });

    // 5-6. The application and its loop.
    std::unique_ptr<Shell> owned = make_gtk_shell(config, options, dispatcher, std::move(hooks));
    shell = owned.get();
    register_window_commands(dispatcher, *shell, request_exit);
    register_opener_commands(dispatcher, opener);
    register_autostart_commands(dispatcher, autostart);
    register_hotkey_commands(dispatcher, shortcuts, current_hotkey, *shell, shell->events());
    register_tray_commands(dispatcher, tray_items);
    register_net_commands(dispatcher);
    register_market_commands(dispatcher);
    register_ai_commands(dispatcher, ai::ChatService::create(secrets, shell->events(), tasks),
                         secrets);
    register_sys_commands(dispatcher, *volume);
    register_probe_apps_command(dispatcher);
    register_media_commands(dispatcher, media_state, *media_control);
    register_tools_commands(dispatcher, deck);

    int code = shell->run();
    std::fflush(nullptr);
    // Background threads are never joined or told to stop: leave without running destructors.
    std::_Exit(code);
}
