#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "ai/credential_store.hpp"
#include "core/dispatcher.hpp"
#include "core/events.hpp"
#include "core/page_gone.hpp"
#include "media/media_session.hpp"
#include "media/media_watcher.hpp"
#include "notif/notif_watcher.hpp"
#include "platform/window.hpp"
#include "shell/global_shortcut.hpp"
#include "shell/hotkey.hpp"
#include "shell/opener.hpp"
#include "shell/start_at_login.hpp"
#include "shell/storage_room.hpp"
#include "shell/tray_menu.hpp"
#include "sys/tab_strip.hpp"
#include "sys/volume.hpp"
#include "tools/deck.hpp"

namespace nimbara {

// What the command bodies work on; every reference outlives the dispatcher.
struct CommandServices {
    WindowLocator& windows;
    std::function<void(int code)> request_exit;
    EventSink& events;
    Executor& tasks;
    Opener& opener;
    StartAtLogin& start_at_login;
    GlobalShortcuts& shortcuts;
    CurrentHotkey& hotkey;
    TrayItemsSlot& tray_items;
    Volume& volume;
    ProbeApps& probe_apps;
    const MediaState& media_state;
    MediaControl& media_control;
    NotifEnabled& notif_enabled;
    ai::CredentialStore& credentials;
    PageGone& page_gone;
    StorageProbe& storage;
    DeckServices& deck;
};

// The commands one src/ folder registers; the command table's module column names that folder.
struct FolderCommands {
    std::string_view folder;
    std::function<void(Dispatcher&)> register_commands;
};

// Every folder that registers commands, in registration order.
std::vector<FolderCommands> command_folders(const CommandServices& services);

}  // namespace nimbara
