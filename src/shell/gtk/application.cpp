// The application: the loop, the single-instance guard and the hand-over from a second launch.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/fail_fast.hpp"
#include "shell/gtk/gtk_shell.hpp"

namespace nimbara {
namespace {

// Without a session bus every launch would become primary. A lock file keeps it to one; a second
// launch cannot signal the first then, so it just ends. False when another instance holds it.
bool take_instance_lock() {
    std::string path = std::string(g_get_user_runtime_dir()) + "/nimbara-instance.lock";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // The descriptor stays open for the life of the process: the lock lives as long as it does.
    return fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

bool session_bus_available() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        return false;
    }
    g_object_unref(bus);
    return true;
}

}  // namespace

GtkShell::GtkShell(const AppConfig& config, ShellOptions options, Dispatcher& dispatcher,
                   Hooks hooks)
    : config_(config),
      options_(std::move(options)),
      dispatcher_(dispatcher),
      hooks_(std::move(hooks)),
      window_(*this),
      posts_([this] { wake_loop(); }),
      events_(posts_, [this](const std::string& n, const json& p) { deliver_event(n, p); }),
      main_thread_(std::this_thread::get_id()),
      drops_(std::make_unique<FileDrops>(events_)) {}

GtkShell::~GtkShell() = default;

int GtkShell::run() {
    auto flags = G_APPLICATION_HANDLES_COMMAND_LINE;
    if (!session_bus_available()) {
        flags = static_cast<GApplicationFlags>(flags | G_APPLICATION_NON_UNIQUE);
        if (!take_instance_lock()) return 0;
    }
    // The island places itself at the screen's top edge and stays above other windows; Wayland
    // lets no client do either, so it always runs as an X11 client (XWayland on Wayland desktops).
    gdk_set_allowed_backends("x11");
    app_ = gtk_application_new(config_.identity.identifier.c_str(), flags);
    if (!app_) fail_fast("gagal menjalankan Nimbara: the application could not be created");
    g_signal_connect_swapped(app_, "startup", G_CALLBACK(+[](GtkShell* self) { self->startup(); }),
                             this);
    g_signal_connect(app_, "command-line",
                     G_CALLBACK(+[](GApplication*, GApplicationCommandLine* cl, GtkShell* self) {
                         self->command_line(cl);
                         return 0;
                     }),
                     this);
    // Arguments are accepted and ignored: the command-line handler never looks at them.
    int status = g_application_run(G_APPLICATION(app_), 0, nullptr);
    if (started_) return exit_code_.load();
    return status;
}

void GtkShell::request_exit(int code) {
    exit_code_.store(code);
    // Through the loop, like every other request: the call that asked is answered first.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer self) -> gboolean {
            auto* shell = static_cast<GtkShell*>(self);
            if (shell->app_) g_application_quit(G_APPLICATION(shell->app_));
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

void GtkShell::startup() {
    started_ = true;
    g_application_hold(G_APPLICATION(app_));
    build_window();
    if (hooks_.setup) {
        Status s = hooks_.setup();
        if (!s) fail_fast("setup failed: " + s.error());
    }
}

void GtkShell::command_line(GApplicationCommandLine* cl) {
    if (!g_application_command_line_get_is_remote(cl)) return;  // our own launch
    std::vector<std::string> args;
    int argc = 0;
    gchar** argv = g_application_command_line_get_arguments(cl, &argc);
    args.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
    g_strfreev(argv);
    const gchar* cwd = g_application_command_line_get_cwd(cl);
    if (hooks_.second_instance) hooks_.second_instance(args, cwd ? cwd : "");
}

void GtkShell::wake_loop() {
    g_main_context_invoke(
        nullptr,
        [](gpointer self) -> gboolean {
            static_cast<GtkShell*>(self)->posts_.drain();
            return G_SOURCE_REMOVE;
        },
        this);
}

std::unique_ptr<Shell> make_gtk_shell(const AppConfig& config, ShellOptions options,
                                      Dispatcher& dispatcher, Shell::Hooks hooks) {
    return std::make_unique<GtkShell>(config, std::move(options), dispatcher, std::move(hooks));
}

}  // namespace nimbara
