/*
 * Pairs each source folder with a function that registers that folder's commands on a Dispatcher,
 * in the order the list gives. The lambdas capture the CommandServices by reference, so it must
 * outlive the returned list and every call of its functions. The "net" and "market" entries use no
 * services.
 */
#include "app/command_folders.hpp"

#include "ai/chat.hpp"
#include "core/window_commands.hpp"
#include "market/market_commands.hpp"
#include "media/media_commands.hpp"
#include "media/picture_fetch.hpp"
#include "net/fetch_text.hpp"
#include "notif/notif_watcher.hpp"
#include "shell/autostart.hpp"
#include "shell/storage_room.hpp"

namespace nimbara {

std::vector<FolderCommands> command_folders(const CommandServices& s) {
    return {
        {"core", [&s](Dispatcher& d) { register_window_commands(d, s.windows, s.request_exit); }},
        {"shell",
         [&s](Dispatcher& d) {
             register_opener_commands(d, s.opener);
             register_autostart_commands(d, s.start_at_login);
             register_hotkey_commands(d, s.shortcuts, s.hotkey, s.windows, s.events);
             register_tray_commands(d, s.tray_items);
             register_storage_commands(d, s.storage);
         }},
        {"net",
         [](Dispatcher& d) {
             register_net_commands(d);
             register_picture_commands(d);
         }},
        {"market", [](Dispatcher& d) { register_market_commands(d); }},
        {"ai",
         [&s](Dispatcher& d) {
             // Each run of this function creates a new ChatService; the listener gives it its own
             // copy of chats and cancels all of its chats when the page goes.
             auto chats = ai::ChatService::create(s.credentials, s.events, s.tasks);
             s.page_gone.listen([chats] { chats->cancel_all(); });
             register_ai_commands(d, chats, s.credentials);
         }},
        {"sys",
         [&s](Dispatcher& d) {
             register_sys_commands(d, s.volume);
             register_probe_apps_command(d, s.probe_apps);
         }},
        {"tools", [&s](Dispatcher& d) { register_tools_commands(d, s.deck); }},
        {"media",
         [&s](Dispatcher& d) { register_media_commands(d, s.media_state, s.media_control); }},
        {"notif", [&s](Dispatcher& d) { register_notif_commands(d, s.notif_enabled); }},
    };
}

}  // namespace nimbara
