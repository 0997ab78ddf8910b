#pragma once

#include <filesystem>
#include <string>

#include "shell/start_at_login.hpp"

namespace nimbara {

// The freedesktop autostart entry: <config home>/autostart/<name>.desktop, starting `executable`
// with no arguments. Enabled means the entry exists and is neither hidden nor switched off.
class XdgAutostart final : public StartAtLogin {
  public:
    XdgAutostart(const std::filesystem::path& config_home, std::string name,
                 std::filesystem::path executable);

    // $XDG_CONFIG_HOME (when absolute) or ~/.config, and the running executable. Either may be
    // unknown; the operations then fail with a text saying which.
    static XdgAutostart for_current_user(std::string name);

    Outcome<bool> is_enabled() override;
    Status enable() override;
    Status disable() override;

    const std::filesystem::path& entry_path() const { return entry_; }

  private:
    std::filesystem::path entry_;
    std::filesystem::path executable_;
    std::string name_;
    std::string setup_error_;
};

// The desktop entry text for `name` starting `executable`.
std::string autostart_entry_text(const std::string& name, const std::filesystem::path& executable);

// The Exec value for a program path: quoted and escaped so that any path survives; a path holding
// "%" is started through env.
std::string desktop_exec_value(const std::string& program);

// Reads an entry's [Desktop Entry] group: false when Hidden=true or
// X-GNOME-Autostart-enabled=false.
bool autostart_entry_enabled(const std::string& text);

}  // namespace nimbara
