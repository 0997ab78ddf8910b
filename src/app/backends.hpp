#pragma once

#include <functional>
#include <memory>

#include "ai/credential_store.hpp"
#include "media/media_session.hpp"
#include "media/player_choice.hpp"
#include "notif/notif_monitor.hpp"
#include "shell/global_shortcut.hpp"
#include "shell/opener.hpp"
#include "shell/shell.hpp"
#include "shell/start_at_login.hpp"
#include "shell/storage_room.hpp"
#include "shell/tray.hpp"
#include "sys/sys_threads.hpp"
#include "sys/volume.hpp"
#include "tabs/tab_probe_thread.hpp"
#include "tools/deck.hpp"
#include "tools/key_sender.hpp"

namespace nimbara {

// The platform's services. One file per platform builds them (linux_backends.cpp); the build picks
// the file, so start-up never names a platform class.
struct Backends {
    std::unique_ptr<Opener> opener;
    std::unique_ptr<StartAtLogin> start_at_login;
    std::unique_ptr<GlobalShortcuts> shortcuts;
    std::unique_ptr<Volume> volume;
    std::unique_ptr<ai::CredentialStore> credentials;  // the AI providers' keys
    std::unique_ptr<StorageProbe> storage;             // room in the data folder
    std::unique_ptr<ProcessLauncher> launcher;
    std::unique_ptr<ClipboardWriter> clipboard;  // used on the loop thread only
    KeyInjectorFactory key_injector;             // one per sending thread
    // The clipboard watcher on a thread of its own, for the life of the process.
    std::function<void(EventSink& events)> start_clipboard_thread;
    // Built on the loop thread once the toolkit runs.
    std::function<std::unique_ptr<Tray>()> make_tray;
    // Each sensing thread opens its own window-system connection through these.
    DesktopFactory desktop;
    PointerFactory pointer;
    // The tab probe's accessibility tree, opened on the probe's thread.
    AccessibleTreeFactory accessibility;
    // The media watcher's session, on its own thread; it publishes the player it shows in
    // `shown`, and the control drives only that one.
    std::function<std::unique_ptr<MediaSession>(CurrentPlayer& shown)> make_media_session;
    std::function<std::unique_ptr<MediaControl>(const CurrentPlayer& shown)> make_media_control;
    // The notification watcher's monitor, on its own thread.
    NotificationMonitorFactory make_notif_monitor;
};

Backends make_backends();

// The web-view shell of this platform.
std::unique_ptr<Shell> make_shell(const AppConfig& config, ShellOptions options,
                                  Dispatcher& dispatcher, Shell::Hooks hooks);

}  // namespace nimbara
