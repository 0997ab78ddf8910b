#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/dispatcher.hpp"
#include "core/events.hpp"
#include "platform/window.hpp"
#include "shell/tray.hpp"

namespace nimbara {

// The handles of the three menu items, in the order toggle, settings, quit.
struct TrayItems {
    std::shared_ptr<TrayMenuItem> toggle, settings, quit;
};

// Where the setup hook leaves the menu items for set_language. Put in once; looking them up
// before that is a broken start-up and ends the process.
class TrayItemsSlot {
  public:
    void put(TrayItems items);
    TrayItems get() const;

  private:
    mutable std::mutex mutex_;
    std::optional<TrayItems> items_;
};

struct TrayTexts {
    std::string_view toggle, settings, quit;
};
// "id" (exactly) chooses Indonesian; everything else English.
const TrayTexts& tray_texts(std::string_view lang);

// Registers set_language. Call at start; the items arrive later through build_tray.
void register_tray_commands(Dispatcher& dispatcher, TrayItemsSlot& items);

// The setup hook's tray steps: the three items, the menu, the slot, then the icon with tooltip
// "Nimbara". The first failure is returned and nothing after it runs. An empty icon ends the
// process: the program cannot start without its default window icon.
Status build_tray(Tray& tray, TrayItemsSlot& slot, const TrayIcon& icon, WindowLocator& windows,
                  EventSink& events, std::function<void(int code)> request_exit);

// What a click on a menu item does; unknown ids do nothing and every failure is ignored.
void on_tray_menu_event(std::string_view id, WindowLocator& windows, EventSink& events,
                        const std::function<void(int code)>& request_exit);

}  // namespace nimbara
