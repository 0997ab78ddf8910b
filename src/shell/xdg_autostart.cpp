/*
 * Manages a user's autostart entry, the .desktop file at <config>/autostart/<name>.desktop.
 * for_current_user finds the configuration folder and the running program's path, and records the
 * first problem in setup_error_. Every method returns that error before touching the file. enable
 * writes a fresh entry through a temporary file and a rename, and disable removes it. is_enabled
 * reads the entry and reports false when the [Desktop Entry] group sets Hidden=true or
 * X-GNOME-Autostart-enabled=false.
 */
#include "shell/xdg_autostart.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/text.hpp"

namespace nimbara {
namespace {

namespace fs = std::filesystem;

std::string trim_line(std::string_view s) {
    return std::string(trim(s, " \t\r"));
}

std::string describe(const std::error_code& ec) {
    return ec.message();
}

}  // namespace

XdgAutostart::XdgAutostart(const fs::path& config_home, std::string name, fs::path executable)
    : entry_(config_home / "autostart" / (name + ".desktop")),
      executable_(std::move(executable)),
      name_(std::move(name)) {}

XdgAutostart XdgAutostart::for_current_user(std::string name) {
    fs::path config;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // The base directory rules ignore a relative XDG_CONFIG_HOME.
    if (xdg && *xdg && fs::path(xdg).is_absolute())
        config = xdg;
    else if (home && *home)
        config = fs::path(home) / ".config";

    std::error_code ec;
    // /proc/self/exe is a link to the running program's file; on failure exe stays empty and ec
    // holds the reason.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);

    XdgAutostart out(config, std::move(name), exe);
    // A missing configuration folder is reported before a failed program lookup when both happen.
    if (config.empty())
        out.setup_error_ =
            "cannot find the configuration folder: neither XDG_CONFIG_HOME nor HOME is set";
    else if (ec)
        out.setup_error_ = "cannot find the running program: " + describe(ec);
    return out;
}

// Two layers of escaping. For /x$y the first layer gives "/x\$y" in quotes and the second doubles
// the backslash to "/x\\$y". For /a%b the result is env "/a%%b".
std::string desktop_exec_value(const std::string& program) {
    std::string quoted = "\"";
    for (char c : program) {
        // Inside Exec quotes these four characters need a backslash.
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted.push_back('\\');
        // A single % would start a field code, so it is written as %%.
        if (c == '%') quoted.push_back('%');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    // GLib checks that the program exists before it expands "%%", so a path holding "%" would make
    // the whole entry invalid to GNOME's session; started through env, the program is found by
    // every reader and the argument still arrives as the real path.
    if (program.find('%') != std::string::npos) quoted.insert(0, "env ");
    // String-value escapes apply on top of the quoting, so each backslash doubles again.
    std::string out;
    for (char c : quoted) {
        // The desktop-file string escapes: each backslash, newline, tab or carriage return becomes
        // a two-character sequence.
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

std::string autostart_entry_text(const std::string& name, const fs::path& executable) {
    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Version=1.0\n";
    text += "Name=" + name + "\n";
    text += "Exec=" + desktop_exec_value(executable.string()) + "\n";
    text += "Terminal=false\n";
    text += "StartupNotify=false\n";
    text += "X-GNOME-Autostart-enabled=true\n";
    return text;
}

// An entry counts as enabled unless a line turns it off, and once off it stays off whatever
// follows. Keys are read only in [Desktop Entry]. Comment lines and lines without "=" are skipped.
// Values are compared exactly, so "True" or "FALSE" change nothing.
bool autostart_entry_enabled(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    bool in_main_group = false;
    bool enabled = true;
    while (std::getline(in, line)) {
        std::string t = trim_line(line);
        if (t.empty() || t[0] == '#') continue;
        if (t.front() == '[') {
            in_main_group = t == "[Desktop Entry]";
            continue;
        }
        if (!in_main_group) continue;
        auto eq = t.find('=');
        if (eq == std::string::npos) continue;
        std::string key = trim_line(std::string_view(t).substr(0, eq));
        std::string value = trim_line(std::string_view(t).substr(eq + 1));
        if (key == "Hidden" && value == "true") enabled = false;
        if (key == "X-GNOME-Autostart-enabled" && value == "false") enabled = false;
    }
    return enabled;
}

Outcome<bool> XdgAutostart::is_enabled() {
    if (!setup_error_.empty()) return Outcome<bool>::failure(setup_error_);
    std::error_code ec;
    auto status = fs::status(entry_, ec);
    // Checked before ec, so a missing entry reads as disabled rather than as an error.
    if (status.type() == fs::file_type::not_found) return false;
    if (ec) return Outcome<bool>::failure("cannot read " + entry_.string() + ": " + describe(ec));

    std::ifstream in(entry_, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    // The type is checked after reading, so a folder or other non-regular file at the path fails
    // even if opening it succeeded.
    if (!in || in.bad() || status.type() != fs::file_type::regular)
        return Outcome<bool>::failure("cannot read " + entry_.string());
    return autostart_entry_enabled(text.str());
}

Status XdgAutostart::enable() {
    if (!setup_error_.empty()) return Status::failure(setup_error_);
    std::error_code ec;
    fs::create_directories(entry_.parent_path(), ec);
    if (ec)
        return Status::failure("cannot create " + entry_.parent_path().string() + ": " +
                               describe(ec));

    // Written beside the entry and renamed over it, so a session never reads half an entry.
    fs::path temp = entry_;
    // The temporary file sits in the same folder as the entry, so the rename stays within one
    // folder.
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << autostart_entry_text(name_, executable_);
        out.close();
        if (!out) {
            // errno is saved before remove, which may overwrite it.
            int err = errno;
            fs::remove(temp, ec);
            return Status::failure("cannot write " + temp.string() + ": " + std::strerror(err));
        }
    }
    fs::rename(temp, entry_, ec);
    if (ec) {
        std::error_code ignored;
        // A separate error code keeps ec holding the rename's error for the message.
        fs::remove(temp, ignored);
        return Status::failure("cannot write " + entry_.string() + ": " + describe(ec));
    }
    return {};
}

Status XdgAutostart::disable() {
    if (!setup_error_.empty()) return Status::failure(setup_error_);
    std::error_code ec;
    // The error-code form of remove reports no error when the entry is already gone, so disabling
    // twice succeeds.
    fs::remove(entry_, ec);
    if (ec) return Status::failure("cannot remove " + entry_.string() + ": " + describe(ec));
    return {};
}

}  // namespace nimbara
