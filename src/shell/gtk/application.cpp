// The application: the loop, the single-instance guard and the hand-over from a second launch.
#include <fcntl.h>
#include <glib-unix.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/fail_fast.hpp"
#include "shell/folder_lock.hpp"
#include "shell/gtk/gtk_shell.hpp"
#include "shell/gtk/main_context.hpp"
#include "shell/user_dirs.hpp"

namespace nimbara {
namespace {

using namespace std::chrono_literals;

// How long a second launch waits for the running instance to take its hand-over.
constexpr auto kHandOverLimit = 10'000ms;
// How long quitting waits for the page to write what it has not written yet: a hung page must
// not keep the program alive.
constexpr guint kPageWriteLimitMs = 1000;
constexpr guint kStoragePollMs = 25;
constexpr auto kHandOverMargin = 20ms;

// A quit signal's only work is a byte for the loop; a second one ends the process at once, as
// if the program had not handled the first, whatever the loop is doing.
std::atomic<int> g_quit_signals{0};
int g_quit_pipe[2] = {-1, -1};

void on_quit_signal(int sig) {
    if (g_quit_signals.fetch_add(1) > 0) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    int saved = errno;
    char byte = 'q';
    (void)!::write(g_quit_pipe[1], &byte, 1);
    errno = saved;
}

// Every way start-up can fail before the loop runs ends the same way: the message first, nothing
// unwound. The code is 1 rather than an abort: a missing display is the desktop's state, not a
// fault of the program worth a core dump.
[[noreturn]] void fail_start(const std::string& detail) {
    write_stderr_line("gagal menjalankan Nimbara: " + detail);
    std::_Exit(1);
}

// Why a launch that found the data folder taken, or could not tell, ends; empty when it goes on.
std::string refusal(const FolderLock& lock, const std::filesystem::path& root) {
    switch (lock.outcome()) {
        case FolderLock::Outcome::Taken:
        case FolderLock::Outcome::Unwritable:  // nothing can be overwritten there
            return {};
        case FolderLock::Outcome::Held:
            return "nimbara: another Nimbara already runs on the data folder " + root.string() +
                   " (from another session bus, or none) and cannot be handed this launch; "
                   "this launch ends";
        case FolderLock::Outcome::Unknown:
            break;
    }
    return "nimbara: the instance lock in " + root.string() +
           " cannot be taken; whether Nimbara already runs on that data folder cannot be told, "
           "so this launch ends";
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

// A second launch whose first instance does not answer (stopped, hung in a long call) would wait
// for D-Bus's own 25 s and fail; past the limit it gives up and ends as a second launch does.
class HandOverDeadline {
  public:
    HandOverDeadline() {
        thread_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            if (done_.wait_for(lock, kHandOverLimit, [this] { return settled_; })) return;
            write_stderr_line("nimbara: the running instance did not answer; giving up");
            std::_Exit(0);
        });
    }
    ~HandOverDeadline() { settle(); }
    HandOverDeadline(const HandOverDeadline&) = delete;
    HandOverDeadline& operator=(const HandOverDeadline&) = delete;

    // The launch turned out to be the first, or the hand-over is over: no more waiting.
    void settle() {
        {
            std::lock_guard lock(mutex_);
            settled_ = true;
        }
        done_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

  private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool settled_ = false;
    std::thread thread_;
};

GtkShell::GtkShell(const AppConfig& config, ShellOptions options, Dispatcher& dispatcher,
                   Hooks hooks)
    : config_(config),
      options_(std::move(options)),
      dispatcher_(dispatcher),
      hooks_(std::move(hooks)),
      window_(*this),
      posts_([this] { wake_loop(); }),
      events_(posts_, [this](const std::string& n, const json& p) { return deliver_event(n, p); }),
      main_thread_(std::this_thread::get_id()),
      drops_(std::make_unique<FileDrops>(events_)) {}

GtkShell::~GtkShell() = default;

int GtkShell::run() {
    // Before the setup hook starts the background threads, which post to the loop at once.
    hold_main_context();
    auto flags = G_APPLICATION_HANDLES_COMMAND_LINE;
    // Without a session bus every launch would become primary; the data folder's lock, taken
    // at start-up, keeps it to one.
    if (!session_bus_available())
        flags = static_cast<GApplicationFlags>(flags | G_APPLICATION_NON_UNIQUE);
    // The island places itself at the screen's top edge and stays above other windows; Wayland
    // lets no client do either, so it always runs as an X11 client (XWayland on Wayland desktops).
    gdk_set_allowed_backends("x11");
    // Asked here, before the application: GTK's own start-up would print only its warning and end.
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = g_getenv("DISPLAY");
        fail_start(display && *display ? std::string("cannot open display ") + display
                                       : std::string("no display (DISPLAY is not set)"));
    }
    app_ = gtk_application_new(config_.identity.identifier.c_str(), flags);
    if (!app_) fail_start("the application could not be created");
    g_signal_connect_swapped(app_, "startup", G_CALLBACK(+[](GtkShell* self) { self->startup(); }),
                             this);
    g_signal_connect(app_, "command-line",
                     G_CALLBACK(+[](GApplication*, GApplicationCommandLine* cl, GtkShell* self) {
                         self->command_line(cl);
                         return 0;
                     }),
                     this);
    HandOverDeadline deadline;
    deadline_ = &deadline;
    // Registering is where a launch learns whether it is the first; the first one starts up in
    // it (startup settles the deadline), a second one asks the first for its actions.
    GError* error = nullptr;
    if (!g_application_register(G_APPLICATION(app_), nullptr, &error)) {
        std::string text = error ? error->message : "unknown error";
        g_clear_error(&error);
        fail_start(text);
    }
    if (!refusal_.empty()) {
        write_stderr_line(refusal_);
        // Another program holds the folder: its island runs. A lock that cannot be told runs none.
        return data_lock_->outcome() == FolderLock::Outcome::Unknown ? 1 : 0;
    }
    // Arguments are accepted and ignored: the command-line handler never looks at them.
    int status = g_application_run(G_APPLICATION(app_), 0, nullptr);
    // A first launch whose loop could not run has shown nothing: that is no success.
    if (started_ && status != 0) fail_start("the event loop could not run");
    deadline.settle();
    deadline_ = nullptr;
    // A second launch ends with 0 whether or not the first took the hand-over.
    return started_ ? exit_code_.load() : 0;
}

void GtkShell::request_exit(int code) {
    exit_code_.store(code);
    // Through the loop, like every other request: the call that asked is answered first.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer self) -> gboolean {
            static_cast<GtkShell*>(self)->begin_quit();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

// Every way to quit comes here: the page writes its last changes first, within a bound.
void GtkShell::begin_quit() {
    if (quitting_) return;
    quitting_ = true;
    remove_source(page_restart_);
    quit_deadline_ = g_timeout_add(
        kPageWriteLimitMs,
        [](gpointer self) -> gboolean {
            static_cast<GtkShell*>(self)->quit_deadline_ = 0;
            static_cast<GtkShell*>(self)->finish_quit();
            return G_SOURCE_REMOVE;
        },
        this);
    flush_page([](GtkShell* self, double last_write_ms) {
        if (last_write_ms > 0)
            self->await_storage(last_write_ms);
        else
            self->finish_quit();
    });
    // The island goes at once; what remains is the page's writing. Hidden only now: a hidden page
    // writes by itself, and the call above must reach it first, so its answer covers that write.
    if (gtk_window_) gtk_widget_hide(GTK_WIDGET(gtk_window_));
}

// The engine's network process keeps the page's storage and writes it to disk in its own time
// (about half a second after a change), also when the program ends, where a session's clean-up
// may end that process before it has. A change handed over before the quit is on disk once the
// storage's files were written after it: the engine writes its changes in order, each write
// holding all that came before. The margin covers the change's way to that process and the
// coarse clock of file times; a write that lands within it is missed, and the deadline above
// ends the wait.
void GtkShell::await_storage(double last_write_ms) {
    const auto handed = std::chrono::system_clock::time_point(
        std::chrono::milliseconds(static_cast<long long>(last_write_ms)));
    storage_since_ = handed + kHandOverMargin;
    if (storage_landed()) return finish_quit();
    storage_poll_ = g_timeout_add(
        kStoragePollMs,
        [](gpointer data) -> gboolean {
            auto* self = static_cast<GtkShell*>(data);
            if (!self->storage_landed()) return G_SOURCE_CONTINUE;
            self->storage_poll_ = 0;
            self->finish_quit();
            return G_SOURCE_REMOVE;
        },
        this);
}

bool GtkShell::storage_landed() const {
    return written_since(std::filesystem::path(storage_dir_) / "localstorage", storage_since_);
}

void GtkShell::finish_quit() {
    if (quit_finished_) return;
    quit_finished_ = true;
    remove_source(quit_deadline_);
    remove_source(storage_poll_);
    if (app_) g_application_quit(G_APPLICATION(app_));
}

void GtkShell::watch_quit_signals() {
    if (!g_unix_open_pipe(g_quit_pipe, FD_CLOEXEC, nullptr)) return;
    for (int fd : g_quit_pipe) g_unix_set_fd_nonblocking(fd, TRUE, nullptr);
    g_unix_fd_add(
        g_quit_pipe[0], G_IO_IN,
        [](gint fd, GIOCondition, gpointer self) -> gboolean {
            char byte = 0;
            while (::read(fd, &byte, 1) > 0) {
            }
            static_cast<GtkShell*>(self)->request_exit(0);
            return G_SOURCE_REMOVE;
        },
        this);
    struct sigaction action = {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
}

// The session bus going away (its daemon ended with the session, or by the same Ctrl-C that reached
// a script's whole group) would end the process by a terminate signal, which during a quit ends it
// at once, before the page's last changes are on disk: it takes the quit's way out instead.
void GtkShell::quit_when_bus_closes() {
    GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(app_));
    if (!bus) return;
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    g_signal_connect(bus, "closed",
                     G_CALLBACK(+[](GDBusConnection*, gboolean, GError*, GtkShell* self) {
                         self->request_exit(0);
                     }),
                     this);
}

void GtkShell::startup() {
    if (deadline_) deadline_->settle();
    // Only the launch that became primary on its bus gets here, so a launch on the same bus as
    // the running program still hands over; one on another bus, or on none, finds the data
    // folder taken and ends before it has touched anything.
    std::filesystem::path root = user_data_root();
    data_lock_ = std::make_unique<FolderLock>(FolderLock::take(root, "instance.lock"));
    refusal_ = refusal(*data_lock_, root);
    if (!refusal_.empty()) return;
    started_ = true;
    g_application_hold(G_APPLICATION(app_));
    watch_quit_signals();
    quit_when_bus_closes();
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
    run_on_main_context(
        [](gpointer self) -> gboolean {
            static_cast<GtkShell*>(self)->posts_.drain();
            return G_SOURCE_REMOVE;
        },
        this);
}

std::filesystem::path user_data_root() {
    return xdg_base_dir("XDG_DATA_HOME", g_get_home_dir(), ".local/share") / "nimbara";
}

std::unique_ptr<Shell> make_gtk_shell(const AppConfig& config, ShellOptions options,
                                      Dispatcher& dispatcher, Shell::Hooks hooks) {
    return std::make_unique<GtkShell>(config, std::move(options), dispatcher, std::move(hooks));
}

}  // namespace nimbara
