/*
 * Creates the three tray items in English, joins them into the menu, stores their handles in a
 * mutex-guarded slot, then shows the icon. The icon's click handler sends item ids to
 * on_tray_menu_event. set_language is registered with the dispatcher beforehand and only reads the
 * handles back from the slot when it is called. If it runs before build_tray has filled the slot,
 * the process ends.
 */
#include "shell/tray_menu.hpp"

#include "core/event_table.hpp"
#include "core/fail_fast.hpp"

namespace nimbara {
namespace {

// These are also the texts build_tray creates the items with, so a fresh tray is always English.
constexpr TrayTexts kEnglish{"Show / Hide", "Settings", "Quit"};
constexpr TrayTexts kIndonesian{"Tampilkan / Sembunyikan", "Pengaturan", "Keluar"};

}  // namespace

void TrayItemsSlot::put(TrayItems items) {
    std::lock_guard lock(mutex_);
    items_ = std::move(items);
}

TrayItems TrayItemsSlot::get() const {
    std::lock_guard lock(mutex_);
    if (!items_) fail_fast("tray menu items looked up before the tray was built");
    // Returns a copy of the shared handles, so callers use them after the lock is released.
    return *items_;
}

const TrayTexts& tray_texts(std::string_view lang) {
    return lang == "id" ? kIndonesian : kEnglish;
}

void register_tray_commands(Dispatcher& dispatcher, TrayItemsSlot& slot) {
    dispatcher.on_body("set_language", [&slot](const Args& a) {
        TrayItems items = slot.get();
        const TrayTexts& t = tray_texts(a.str("lang"));
        // The first failure is answered; the items after it keep their old texts.
        for (auto [item, text] :
             {std::pair{items.toggle.get(), t.toggle}, std::pair{items.settings.get(), t.settings},
              std::pair{items.quit.get(), t.quit}}) {
            // Nothing is rolled back: if settings fails, toggle already shows the new text while
            // settings and quit keep the old ones.
            if (Status s = item->set_text(text); !s) return CommandResult::failure(s.error());
        }
        return CommandResult::success();
    });
}

Status build_tray(Tray& tray, TrayItemsSlot& slot, const TrayIcon& icon, WindowLocator& windows,
                  EventSink& events, std::function<void(int code)> request_exit) {
    TrayItems items;
    for (auto [target, id, text] : {std::tuple{&items.toggle, "toggle", kEnglish.toggle},
                                    std::tuple{&items.settings, "settings", kEnglish.settings},
                                    std::tuple{&items.quit, "quit", kEnglish.quit}}) {
        auto made = tray.create_item(id, text);
        if (!made) return Status::failure(made.error());
        *target = made.value();
    }
    // The menu takes the items in the order toggle, settings, quit. The slot is filled only after
    // the menu exists, so a failed step leaves it empty.
    if (Status s = tray.create_menu({items.toggle, items.settings, items.quit}); !s) return s;
    slot.put(items);

    // This check comes after the slot is filled, so a failed item or menu is returned before an
    // empty icon is ever noticed.
    if (icon.empty()) fail_fast("no default window icon for the tray");
    return tray.show_icon(
        icon, "Nimbara",
        [&windows, &events, exit = std::move(request_exit)](const std::string& id) {
            on_tray_menu_event(id, windows, events, exit);
        });
}

void on_tray_menu_event(std::string_view id, WindowLocator& windows, EventSink& events,
                        const std::function<void(int code)>& request_exit) {
    // Ids are compared exactly, so "Quit" or "toggle " match no branch and do nothing.
    if (id == "quit") {
        request_exit(0);
    } else if (id == "settings") {
        show_main_window(windows);
        (void)emit_unit_event(events, event::kOpenSettings);
    } else if (id == "toggle") {
        MainWindow* w = windows.main_window();
        if (!w) return;
        // When the window cannot tell, hiding is the safer guess: it never steals the screen.
        Outcome<bool> visible = w->is_visible();
        if (!visible || visible.value())
            (void)w->hide();
        else
            (void)w->show();
    }
}

}  // namespace nimbara
