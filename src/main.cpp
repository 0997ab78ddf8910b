// Nimbara's entry: the order of start-up matters (see README, "How the pieces talk").
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app_config.hpp"
#include "core/bridge_key.hpp"
#include "core/config_thread.hpp"
#include "core/dispatcher.hpp"
#include "core/executor.hpp"
#include "core/window_commands.hpp"
#include "shell/shell.hpp"

using namespace nimbara;

int main() {
    // 1. The per-launch bridge key.
    ShellOptions options;
    options.bridge_key = make_bridge_key();
    const char* automation = std::getenv("NIMBARA_AUTOMATION");
    options.automation = automation && std::string(automation) == "1";
#ifdef NIMBARA_DEVTOOLS
    options.devtools = true;
#endif

    // 2-3. Platform services, the dispatcher and the setup hook.
    TaskPool tasks;
    Dispatcher dispatcher(tasks);
    Shell* shell = nullptr;
    Shell::Hooks hooks;
    hooks.second_instance = [&shell](const std::vector<std::string>&, const std::string&) {
        // A second launch only brings the island forward; its arguments mean nothing.
        if (shell) show_main_window(*shell);
    };
    hooks.setup = []() -> Status { return {}; };

    // 4. The configuration, built on a thread of its own with a large stack.
    AppConfig config;
    run_on_big_stack("config", 8u * 1024u * 1024u, [&config] { config = build_app_config(); });

    // 5-6. The application and its loop.
    std::unique_ptr<Shell> owned = make_gtk_shell(config, options, dispatcher, std::move(hooks));
    shell = owned.get();
    register_window_commands(dispatcher, *shell, [&shell](int code) { shell->request_exit(code); });

    int code = shell->run();
    std::fflush(nullptr);
    // Background threads are never joined or told to stop: leave without running destructors.
    std::_Exit(code);
}
