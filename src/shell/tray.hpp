#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.hpp"

namespace nimbara {

// One entry of the tray menu. Only its text ever changes after creation.
class TrayMenuItem {
  public:
    virtual ~TrayMenuItem() = default;
    virtual const std::string& id() const = 0;
    virtual Status set_text(std::string_view text) = 0;
};

// The image of the tray icon: a PNG file, or PNG bytes when the file is empty.
struct TrayIcon {
    std::string png_path;
    std::string png_bytes;
    bool empty() const { return png_path.empty() && png_bytes.empty(); }
};

// The desktop's notification area. All calls run on the event-loop thread, and the menu handler
// is called there too.
class Tray {
  public:
    using MenuHandler = std::function<void(const std::string& item_id)>;

    virtual ~Tray() = default;
    // Items are plain, enabled, without check mark, icon or accelerator.
    virtual Outcome<std::shared_ptr<TrayMenuItem>> create_item(std::string_view id,
                                                               std::string_view text) = 0;
    virtual Status create_menu(const std::vector<std::shared_ptr<TrayMenuItem>>& items) = 0;
    // Shows the icon with the menu made by create_menu; it stays for the life of the process.
    virtual Status show_icon(const TrayIcon& icon, std::string_view tooltip,
                             MenuHandler handler) = 0;
};

}  // namespace nimbara
