/*
 * Runs every folder's registration against fakes on its own Dispatcher. It checks that the named
 * folder exists under src/, that the folder registers at least one command, that each command's
 * table entry names that folder as its module, and that no command name comes from two folders.
 */
#include "app/command_folders.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "ai/fake_credential_store.hpp"
#include "media/fake_media_session.hpp"
#include "platform/fake_window.hpp"
#include "shell/fake_global_shortcut.hpp"
#include "shell/fake_opener.hpp"
#include "shell/fake_start_at_login.hpp"
#include "shell/test_support.hpp"
#include "sys/fake_volume.hpp"
#include "tools/fake_tools.hpp"

namespace nimbara {
namespace {

// Holds one of each service. deck and services are declared last, so every member they refer to is
// constructed before them.
struct Fakes {
    FakeMainWindow window;
    RecordingEvents events;
    InlineExecutor tasks;
    FakeOpener opener;
    FakeStartAtLogin start_at_login;
    FakeGlobalShortcuts shortcuts;
    CurrentHotkey hotkey;
    TrayItemsSlot tray_items;
    FakeVolume volume;
    ProbeApps probe_apps;
    MediaState media_state;
    FakeMediaControl media_control;
    // Notifications start switched off.
    NotifEnabled notif_enabled{false};
    ai::FakeCredentialStore credentials;
    PageGone page_gone;
    // A storage probe that never touches the disk: reserve returns 0, when_written calls
    // done(true) at once, and the other methods return empty or false.
    struct : StorageProbe {
        int reserve(std::uint64_t) override { return 0; }
        void when_written(std::chrono::system_clock::time_point, std::chrono::milliseconds,
                          std::function<void(bool)> done) override {
            done(true);
        }
        bool holds_records() override { return false; }
        KeptText keep(const std::string&, const std::string&) override { return {}; }
        bool reopen() override { return false; }
    } storage;
    FakeLauncher launcher;
    FakeClipboardWriter clipboard;
    FakeKeySender keys;
    DeckServices deck{opener, launcher, clipboard, keys};
    CommandServices services{
        .windows = window,
        .request_exit = [](int) {},
        .events = events,
        .tasks = tasks,
        .opener = opener,
        .start_at_login = start_at_login,
        .shortcuts = shortcuts,
        .hotkey = hotkey,
        .tray_items = tray_items,
        .volume = volume,
        .probe_apps = probe_apps,
        .media_state = media_state,
        .media_control = media_control,
        .notif_enabled = notif_enabled,
        .credentials = credentials,
        .page_gone = page_gone,
        .storage = storage,
        .deck = deck,
    };
};

// A newcomer finds any command from its name in one hop: the table's module column is the folder
// whose code registers it.
TEST(CommandFolders, TheModuleColumnNamesTheRegisteringFolder) {
    Fakes fakes;
    std::map<std::string, std::string> registered_by;
    for (const FolderCommands& folder : command_folders(fakes.services)) {
        // Labels any failure in this iteration with the folder's name.
        SCOPED_TRACE(std::string(folder.folder));
        // NIMBARA_SOURCE_DIR must be defined for the test build; the folder name is checked
        // against the real source tree.
        EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(NIMBARA_SOURCE_DIR) /
                                                  "src" / folder.folder));
        // A fresh dispatcher for each folder, so registered() lists only this folder's commands.
        InlineExecutor tasks;
        Dispatcher dispatcher(tasks);
        folder.register_commands(dispatcher);
        EXPECT_FALSE(dispatcher.registered().empty());
        for (const std::string& name : dispatcher.registered()) {
            // The command table must name the same folder that registered the command.
            EXPECT_EQ(find_command(name)->module, folder.folder) << name;
            // emplace leaves `.second` false when the name was already recorded by an earlier
            // folder.
            EXPECT_TRUE(registered_by.emplace(name, folder.folder).second)
                << name << " is registered by two folders";
        }
    }
}

}  // namespace
}  // namespace nimbara
