// The Linux services: GIO, XDG autostart, X11 (sensing, key injection, clipboard), AT-SPI,
// PulseAudio, MPRIS, the Secret Service, the shell launcher, the AppIndicator tray and the GTK
// shell.
#include <cstdlib>

#include "ai/linux/libsecret_store.hpp"
#include "app/backends.hpp"
#include "media/linux/mpris_media.hpp"
#include "net/http_client.hpp"
#include "notif/linux/dbus_notif_monitor.hpp"
#include "shell/linux/appindicator_tray.hpp"
#include "shell/linux/folder_probe.hpp"
#include "shell/linux/gio_opener.hpp"
#include "shell/linux/x11_global_shortcuts.hpp"
#include "shell/render_path.hpp"
#include "shell/xdg_autostart.hpp"
#include "sys/linux/pulse_volume.hpp"
#include "sys/linux/x11_desktop.hpp"
#include "tabs/linux/atspi_tree.hpp"
#include "tools/linux/deck_backends.hpp"
#include "tools/linux/x11_clipboard_watcher.hpp"
#include "tools/linux/x11_key_injector.hpp"

namespace nimbara {

Backends make_backends() {
    // Before any thread or web view exists: the web process inherits the environment.
    if (auto s = software_render_switch("/dev/dri", [](const char* n) { return std::getenv(n); }))
        setenv(s->name.c_str(), s->value.c_str(), 0);
    Backends b;
    b.opener = std::make_unique<GioOpener>();
    b.start_at_login = std::make_unique<XdgAutostart>(XdgAutostart::for_current_user("Nimbara"));
    b.shortcuts = std::make_unique<X11GlobalShortcuts>();
    // The default sink of the sound server, one connection for the life of the process.
    b.volume = std::make_unique<PulseVolume>();
    b.credentials = std::make_unique<ai::LibsecretStore>();
    b.storage = std::make_unique<FolderProbe>(user_data_root());
    b.launcher = std::make_unique<ShellLauncher>();
    b.clipboard = std::make_unique<GtkClipboardWriter>();
    b.key_injector = [] { return std::make_unique<X11KeyInjector>(); };
    b.start_clipboard_thread = [](EventSink& events) { start_clipboard_thread(events); };
    b.make_tray = [] { return std::make_unique<AppIndicatorTray>(); };
    b.desktop = [] { return std::make_unique<X11Desktop>(); };
    b.pointer = [] { return std::make_unique<X11Desktop>(); };
    b.accessibility = [] { return std::make_unique<AtspiTree>(AtspiTree::Options{}); };
    b.make_media_session = [](CurrentPlayer& shown) {
        return make_mpris_session({}, shown, shared_http_client());
    };
    b.make_media_control = [](const CurrentPlayer& shown) { return make_mpris_control({}, shown); };
    b.make_notif_monitor = [] { return std::make_unique<DbusNotifMonitor>(); };
    return b;
}

std::unique_ptr<Shell> make_shell(const AppConfig& config, ShellOptions options,
                                  Dispatcher& dispatcher, Shell::Hooks hooks) {
    return make_gtk_shell(config, std::move(options), dispatcher, std::move(hooks));
}

}  // namespace nimbara
