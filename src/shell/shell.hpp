#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/dispatcher.hpp"
#include "core/events.hpp"
#include "core/main_loop.hpp"
#include "platform/window.hpp"

namespace nimbara {

struct AppConfig;

// The desktop web-view shell: the event loop, the main window and its page, the command bridge
// and host-to-page events. One backend per platform; the core only sees this interface.
class Shell : public WindowLocator {
  public:
    struct Hooks {
        // Runs on the loop thread once the main window exists; a failure ends the process.
        std::function<Status()> setup;
        // A second launch handed over its arguments and working directory.
        std::function<void(const std::vector<std::string>& args, const std::string& cwd)>
            second_instance;
        // The page is gone: its process ended, or a new load replaced it (on the loop thread).
        std::function<void()> page_gone;
    };

    // Emits to the page from any thread.
    virtual EventSink& events() = 0;
    // Runs work on the loop thread, from any thread.
    virtual MainLoop& loop() = 0;
    // Where the main window is, readable from any thread.
    virtual const WindowWatch& window_watch() const = 0;
    // Posts the exit request; the process ends with `code` when the loop handles it.
    virtual void request_exit(int code) = 0;

    // Builds the application (the single-instance guard acts here) and runs the loop. Returns
    // the exit code: 0 for a second launch that handed over to the running instance.
    virtual int run() = 0;
};

struct ShellOptions {
    std::string bridge_key;
    bool automation = false;  // WebDriver may drive the page (NIMBARA_AUTOMATION=1)
    bool devtools = false;
};

// The folder the page's records live in, $XDG_DATA_HOME/nimbara (~/.local/share/nimbara when
// that is unset or relative): the web engine keeps its storage in webdata below it, and the
// instance lock sits beside that.
std::filesystem::path user_data_root();

std::unique_ptr<Shell> make_gtk_shell(const AppConfig& config, ShellOptions options,
                                      Dispatcher& dispatcher, Shell::Hooks hooks);

}  // namespace nimbara
