#pragma once

#include <memory>
#include <string>

#include "shell/tray.hpp"

namespace nimbara {

// The tray on libayatana-appindicator: a StatusNotifierItem where the desktop hosts one, otherwise
// the library's own XEmbed icon, which any system-tray panel shows. GTK main thread only.
class AppIndicatorTray final : public Tray {
  public:
    // `id` names the item on the bus and the icon; `scratch_dir` receives the icon when it comes
    // as bytes (by default the user's private folder). Icon bytes that cannot be written leave a
    // tray whose icon goes by the name `id` in the icon theme, and a debug-log line.
    explicit AppIndicatorTray(std::string id = "nimbara", std::string scratch_dir = {});
    ~AppIndicatorTray() override;
    AppIndicatorTray(const AppIndicatorTray&) = delete;
    AppIndicatorTray& operator=(const AppIndicatorTray&) = delete;

    Outcome<std::shared_ptr<TrayMenuItem>> create_item(std::string_view id,
                                                       std::string_view text) override;
    Status create_menu(const std::vector<std::shared_ptr<TrayMenuItem>>& items) override;
    Status show_icon(const TrayIcon& icon, std::string_view tooltip, MenuHandler handler) override;

    struct Impl;

  private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace nimbara
