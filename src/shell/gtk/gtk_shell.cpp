// The Linux shell: GtkApplication for the loop and single instance, one GtkWindow holding a
// WebKitWebView that loads the embedded front end from the program's own URI scheme.
#include <fcntl.h>
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <sys/file.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "app_config.hpp"
#include "assets.hpp"
#include "core/fail_fast.hpp"
#include "shell/gtk/bridge_script.hpp"
#include "shell/gtk/x11_primary.hpp"
#include "shell/shell.hpp"

namespace nimbara {
namespace {

constexpr const char* kScheme = "nimbara";
constexpr const char* kHandlerName = "nimbara";

// Gives <base>/nimbara/<leaf>; the string is copied out before g_build_filename's buffer is freed.
std::string user_dir(const char* base, const char* leaf) {
    gchar* path = g_build_filename(base, "nimbara", leaf, nullptr);
    std::string out(path);
    g_free(path);
    return out;
}

class GtkShell;

// Carries out the window operations the core asks for through the shell's GtkWindow. Each one
// fails with "window not found" until build_window has run. Sizes and positions arrive in physical
// pixels and are divided by the window's scale factor before GTK sees them.
class GtkMainWindow final : public MainWindow {
  public:
    explicit GtkMainWindow(GtkShell& shell) : shell_(shell) {}

    Outcome<std::optional<MonitorInfo>> primary_monitor() override;
    Outcome<std::optional<MonitorInfo>> current_monitor() override;
    Status resize(std::uint32_t width, std::uint32_t height) override;
    Status move(std::int32_t x, std::int32_t y) override;
    Outcome<bool> is_visible() override;
    Status show() override;
    Status hide() override;
    Status set_always_on_top(bool on) override;
    Status focus() override;

  private:
    GtkShell& shell_;
};

// Owns the GtkApplication, the island window and its web view. Page commands come in through
// on_message and go to dispatcher_. Events leave through events_ to deliver_event. Work posted
// from other threads waits in posts_ until wake_loop drains it on the loop. The window and view
// fields stay null in a launch that never reaches startup.
class GtkShell final : public Shell {
  public:
    GtkShell(const AppConfig& config, ShellOptions options, Dispatcher& dispatcher, Hooks hooks)
        : config_(config),
          options_(std::move(options)),
          dispatcher_(dispatcher),
          hooks_(std::move(hooks)),
          window_(*this),
          posts_([this] { wake_loop(); }),
          events_(posts_, [this](const std::string& n, const json& p) { deliver_event(n, p); }) {
        // on_message compares reply threads with this id, so the shell must be constructed on the
        // thread that later calls run.
        main_thread_ = std::this_thread::get_id();
    }

    EventSink& events() override { return events_; }
    MainLoop& loop() override { return posts_; }
    // Null until build_window has run, so callers can tell that no window exists yet.
    MainWindow* main_window() override { return gtk_window_ ? &window_ : nullptr; }
    const WindowWatch& window_watch() const override { return watch_; }

    // The code is stored at once and is readable from any thread. The quit itself is queued as an
    // idle on the default context, so the answer to the asking call goes out before the loop ends.
    // run returns the stored code.
    void request_exit(int code) override {
        exit_code_.store(code);
        // Through the loop, like every other request: the call that asked is answered first.
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer self) -> gboolean {
                auto* shell = static_cast<GtkShell*>(self);
                // If app_ is still null when the idle runs, nothing quits.
                if (shell->app_) g_application_quit(G_APPLICATION(shell->app_));
                return G_SOURCE_REMOVE;
            },
            this, nullptr);
    }

    int run() override;

    GtkWindow* gtk_window() const { return gtk_window_; }
    GtkWidget* view_widget() const { return GTK_WIDGET(view_); }
    // The last placement asked for, in logical pixels, restored when the window is shown again.
    void remember_position(int x, int y) {
        // Positions are only restored once placed_ is true, after the first move; before that the
        // window manager's placement stands.
        placed_ = true;
        placed_x_ = x;
        placed_y_ = y;
    }
    void restore_position() {
        // Called from show; a window that is not yet placed or not yet built is left alone.
        if (placed_ && gtk_window_) gtk_window_move(gtk_window_, placed_x_, placed_y_);
    }

  private:
    static void on_startup(GApplication*, gpointer self) {
        static_cast<GtkShell*>(self)->startup();
    }
    // The value returned here becomes the exit status of the launch that sent the command line.
    static int on_command_line(GApplication*, GApplicationCommandLine* cl, gpointer self) {
        static_cast<GtkShell*>(self)->command_line(cl);
        return 0;
    }

    void startup();
    void command_line(GApplicationCommandLine* cl);
    void build_window();
    void build_view();
    void apply_transparency();
    void publish_geometry();

    // posts_ calls this on every post. With a null context, g_main_context_invoke targets the
    // default context. It runs the callback at once when called on the thread that owns that
    // context, and otherwise schedules it, so drain always runs on the loop thread.
    void wake_loop() {
        g_main_context_invoke(
            nullptr,
            [](gpointer self) -> gboolean {
                static_cast<GtkShell*>(self)->posts_.drain();
                return G_SOURCE_REMOVE;
            },
            this);
    }

    void deliver_event(const std::string& name, const json& payload);
    static void on_test_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                GtkShell* self);
    void on_message(JSCValue* value, WebKitScriptMessageReply* reply);
    void serve(WebKitURISchemeRequest* request);

    // Drag and drop of files from other applications.
    gboolean drag_motion(GdkDragContext* ctx, int x, int y, guint time);
    void drag_leave();
    gboolean drag_drop(GdkDragContext* ctx, int x, int y, guint time);
    void drag_data(GdkDragContext* ctx, int x, int y, GtkSelectionData* data, guint time);
    static bool is_file_drag(GtkWidget* widget, GdkDragContext* ctx);

    // Held by reference: the AppConfig and the dispatcher must outlive the shell.
    const AppConfig& config_;
    ShellOptions options_;
    Dispatcher& dispatcher_;
    Hooks hooks_;
    // Members are constructed in declaration order, and events_ is given posts_ in the
    // constructor, so posts_ must stay declared before events_.
    GtkMainWindow window_;
    PostQueue posts_;
    EventQueue events_;
    std::thread::id main_thread_;

    // Null until run creates the application and startup builds the window and view.
    GtkApplication* app_ = nullptr;
    GtkWindow* gtk_window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    WebKitWebContext* context_ = nullptr;
    // True only in the launch that ran startup; run decides from it which exit status to return.
    bool started_ = false;
    // Atomic because request_exit may be called from any thread.
    std::atomic<int> exit_code_{0};
    bool placed_ = false;
    int placed_x_ = 0, placed_y_ = 0;
    // True from the first file-drag motion until a drop or a delayed leave; it chooses between
    // enter and over.
    bool dragging_ = false;
    // Other threads read the window geometry from this snapshot rather than touching GTK.
    WindowWatch watch_;
    // Id of the delayed leave timer, or 0 when none is pending.
    guint pending_leave_ = 0;

    friend class GtkMainWindow;
};

// ---- window --------------------------------------------------------------------------------

std::optional<MonitorInfo> monitor_info(GdkMonitor* monitor) {
    // Converts GDK's logical geometry to physical pixels. Example: a monitor at logical (1920, 0),
    // 1280x720, with scale 2 becomes {3840, 0, 2560, 1440, 2.0}. A null monitor gives an empty
    // result.
    if (!monitor) return std::nullopt;
    GdkRectangle g;
    gdk_monitor_get_geometry(monitor, &g);
    int scale = gdk_monitor_get_scale_factor(monitor);
    // A scale below 1 is treated as 1, so the products never shrink or flip.
    if (scale < 1) scale = 1;
    // GDK reports logical pixels; the placement arithmetic works in physical ones.
    return MonitorInfo{g.x * scale, g.y * scale, static_cast<std::uint32_t>(g.width * scale),
                       static_cast<std::uint32_t>(g.height * scale), static_cast<double>(scale)};
}

// The island's size is the page's to choose, never the user's: equal minimum and maximum hints
// make the window manager treat it as fixed, while GTK still lets the program shrink it. (GTK's own
// "not resizable" pins the minimum to the largest size the content ever asked for.)
void pin_size(GtkWindow* window, int width, int height) {
    GdkGeometry hints{};
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    gtk_window_set_geometry_hints(
        window, nullptr, &hints,
        static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
    // Resizing after the hints lets a shrink take effect now; with min = max = 300x40, the window
    // manager offers no other size.
    gtk_window_resize(window, width, height);
}

// Clamped to 1, so the divisions in resize and move never divide by zero.
int window_scale(GtkWindow* window) {
    int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
    return scale < 1 ? 1 : scale;
}

Outcome<std::optional<MonitorInfo>> GtkMainWindow::primary_monitor() {
    GdkDisplay* display = gdk_display_get_default();
    // Without a display this is a failure, not an empty result.
    if (!display) return Outcome<std::optional<MonitorInfo>>::failure("no display");
    // GDK falls back to the first monitor when the screen names no primary output; the island
    // wants "no primary" then, so that it stays on the monitor that holds it.
    if (!names_primary_output(display)) return std::optional<MonitorInfo>{};
    return monitor_info(gdk_display_get_primary_monitor(display));
}

Outcome<std::optional<MonitorInfo>> GtkMainWindow::current_monitor() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return Outcome<std::optional<MonitorInfo>>::failure("no display");
    GtkWindow* w = shell_.gtk_window();
    GdkWindow* gdk = w ? gtk_widget_get_window(GTK_WIDGET(w)) : nullptr;
    // Once realised, the answer is the monitor that holds most of the window.
    if (gdk) return monitor_info(gdk_display_get_monitor_at_window(display, gdk));
    // Not yet realised: the monitor under its configured position (the origin) holds it.
    return monitor_info(gdk_display_get_monitor_at_point(display, 0, 0));
}

Status GtkMainWindow::resize(std::uint32_t width, std::uint32_t height) {
    GtkWindow* w = shell_.gtk_window();
    if (!w) return Status::failure("window not found");
    int scale = window_scale(w);
    // Physical sizes are truncated to logical ones. Example: width 601 at scale 2 gives 300; width
    // 1 at scale 2 gives 0 and is refused below.
    int lw = static_cast<int>(width / static_cast<std::uint32_t>(scale));
    int lh = static_cast<int>(height / static_cast<std::uint32_t>(scale));
    if (lw < 1 || lh < 1) return Status::failure("invalid window size");
    pin_size(w, lw, lh);
    return {};
}

Status GtkMainWindow::move(std::int32_t x, std::int32_t y) {
    GtkWindow* w = shell_.gtk_window();
    if (!w) return Status::failure("window not found");
    // C++ division truncates toward zero, so x = -3 at scale 2 becomes -1.
    int scale = window_scale(w);
    // Remembered before the move so that a later show can put the window back here.
    shell_.remember_position(x / scale, y / scale);
    gtk_window_move(w, x / scale, y / scale);
    return {};
}

Outcome<bool> GtkMainWindow::is_visible() {
    GtkWindow* w = shell_.gtk_window();
    if (!w) return Outcome<bool>::failure("window not found");
    // This reports GTK's visible flag, which is set as soon as show is called, even before the
    // window manager maps the window.
    return static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(w)));
}

Status GtkMainWindow::show() {
    GtkWindow* w = shell_.gtk_window();
    if (!w) return Status::failure("window not found");
    // Position is restored only when the window was actually hidden; showing a visible window
    // changes nothing.
    if (!gtk_widget_get_visible(GTK_WIDGET(w))) {
        gtk_widget_show(GTK_WIDGET(w));
        // Window managers may place a re-mapped window anew; the island belongs where it was put.
        shell_.restore_position();
    }
    return {};
}

Status GtkMainWindow::hide() {
    GtkWindow* w = shell_.gtk_window();
    if (!w) return Status::failure("window not found");
    // The remembered position stays, so the next show returns the window to the same place.
    gtk_widget_hide(GTK_WIDGET(w));
    return {};
}

Status GtkMainWindow::set_always_on_top(bool on) {
    GtkWindow* w = shell_.gtk_window();
    if (!w) return Status::failure("window not found");
    gtk_window_set_keep_above(w, on);
    return {};
}

Status GtkMainWindow::focus() {
    GtkWindow* w = shell_.gtk_window();
    if (!w) return Status::failure("window not found");
    // Presenting raises the window and activates it; the view then gets keyboard focus, so key
    // presses reach the page.
    gtk_window_present_with_time(w, GDK_CURRENT_TIME);
    gtk_widget_grab_focus(shell_.view_widget());
    return {};
}

// ---- application ---------------------------------------------------------------------------

int GtkShell::run() {
    // Run by each launch. A launch that becomes primary starts up and runs the loop. Another
    // launch hands its command line to the primary over D-Bus and ends. Without a session bus, a
    // lock file takes the place of D-Bus uniqueness.
    GApplicationFlags flags = G_APPLICATION_HANDLES_COMMAND_LINE;
    int lock_fd = -1;
    GError* error = nullptr;
    // This connection is only a probe; it is released at once.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus) {
        g_object_unref(bus);
    } else {
        // Without a session bus every launch would become primary. A lock file keeps it to one;
        // a second launch cannot signal the first then, so it just ends.
        g_clear_error(&error);
        flags = static_cast<GApplicationFlags>(flags | G_APPLICATION_NON_UNIQUE);
        // The lock file lives in the user's runtime directory, so it is per user.
        std::string dir = g_get_user_runtime_dir();
        std::string path = dir + "/nimbara-instance.lock";
        // If the file cannot be opened, the launch goes on without a lock.
        lock_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // A non-blocking exclusive lock held by another process means an instance already runs:
        // this launch ends with 0 before creating any application. The descriptor is never closed,
        // so a held lock lasts until the process exits. O_CLOEXEC keeps it out of child processes.
        if (lock_fd >= 0 && ::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) return 0;
    }

    // The island places itself at the screen's top edge and stays above other windows; Wayland
    // lets no client do either, so it always runs as an X11 client (XWayland on Wayland desktops).
    gdk_set_allowed_backends("x11");
    app_ = gtk_application_new(config_.identity.identifier.c_str(), flags);
    // fail_fast ends the program here, so nothing below runs without an application.
    if (!app_) fail_fast("gagal menjalankan Nimbara: the application could not be created");
    // startup is emitted only in the primary launch. command-line is emitted in the primary for
    // every launch, its own included.
    g_signal_connect(app_, "startup", G_CALLBACK(on_startup), this);
    g_signal_connect(app_, "command-line", G_CALLBACK(on_command_line), this);
    // Arguments are accepted and ignored: the command-line handler never looks at them.
    int status = g_application_run(G_APPLICATION(app_), 0, nullptr);
    // The primary returns the code stored by request_exit, which is 0 unless asked otherwise. A
    // remote launch returns the status of g_application_run, which carries the primary's
    // command-line answer, here 0.
    if (started_) return exit_code_.load();
    return status;
}

void GtkShell::startup() {
    // Set first, so run reports exit_code_ even if setup goes no further.
    started_ = true;
    // The window is only realised, not shown, so nothing else would keep the application running;
    // this hold does.
    g_application_hold(G_APPLICATION(app_));
    // Built before the setup hook so that the hook can already reach main_window().
    build_window();
    if (hooks_.setup) {
        Status s = hooks_.setup();
        // A failed setup ends the program through fail_fast and never returns to the loop.
        if (!s) fail_fast("setup failed: " + s.error());
    }
}

void GtkShell::command_line(GApplicationCommandLine* cl) {
    // The primary's own launch emits command-line too; only launches forwarded from other
    // processes reach the hook.
    if (!g_application_command_line_get_is_remote(cl)) return;  // our own launch
    std::vector<std::string> args;
    int argc = 0;
    gchar** argv = g_application_command_line_get_arguments(cl, &argc);
    // The argument vector is copied into strings before g_strfreev frees it; a null working
    // directory becomes an empty string.
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
    g_strfreev(argv);
    const gchar* cwd = g_application_command_line_get_cwd(cl);
    if (hooks_.second_instance) hooks_.second_instance(args, cwd ? cwd : "");
}

void GtkShell::build_window() {
    const WindowConfig& wc = config_.window;
    GtkWidget* widget = gtk_application_window_new(app_);
    gtk_window_ = GTK_WINDOW(widget);
    gtk_window_set_title(gtk_window_, wc.title.c_str());
    gtk_window_set_decorated(gtk_window_, wc.decorations);
    // Not resizable by the user: see pin_size.
    gtk_window_set_resizable(gtk_window_, TRUE);
    gtk_window_set_keep_above(gtk_window_, wc.always_on_top);
    gtk_window_set_skip_taskbar_hint(gtk_window_, wc.skip_taskbar);
    // The pager hint follows skip_taskbar, so a window hidden from the taskbar is also hidden from
    // workspace switchers.
    gtk_window_set_skip_pager_hint(gtk_window_, wc.skip_taskbar);
    gtk_window_set_accept_focus(gtk_window_, wc.focusable);
    gtk_window_set_focus_on_map(gtk_window_, TRUE);
    // The default size and the pinned size are the same configured size in logical pixels.
    gtk_window_set_default_size(gtk_window_, static_cast<int>(wc.width),
                                static_cast<int>(wc.height));
    pin_size(gtk_window_, static_cast<int>(wc.width), static_cast<int>(wc.height));
    // Lets the RGBA visual and the view's transparent background show through, instead of the
    // theme painting behind them.
    gtk_widget_set_app_paintable(widget, TRUE);

    GList* icons = nullptr;
    for (const auto& icon : config_.icons) {
        // The PNG bytes are read synchronously from the config's own buffer, so the stream is
        // finished before it is unreferenced. Icons that fail to decode are skipped.
        GInputStream* in = g_memory_input_stream_new_from_data(
            icon.png.data(), static_cast<gssize>(icon.png.size()), nullptr);
        if (GdkPixbuf* pix = gdk_pixbuf_new_from_stream(in, nullptr, nullptr))
            icons = g_list_append(icons, pix);
        g_object_unref(in);
    }
    if (icons) {
        gtk_window_set_icon_list(gtk_window_, icons);
        // The window holds its own references to the icons, so the list and its pixbufs are
        // released here.
        g_list_free_full(icons, g_object_unref);
    }

    // Called while the window is still unrealised, the only time its RGBA visual can be set. On
    // compositor changes only the view's background is switched.
    apply_transparency();
    g_signal_connect_swapped(gtk_widget_get_screen(widget), "composited-changed",
                             G_CALLBACK(+[](GtkShell* self) { self->apply_transparency(); }), this);
    // The program keeps running after the window is closed. The window can be shown again through
    // show.
    g_signal_connect(widget, "delete-event",
                     G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer) -> gboolean {
                         // Closing the island hides it; the tray brings it back.
                         gtk_widget_hide(w);
                         return TRUE;
                     }),
                     nullptr);

    // Keep the snapshot for other threads current on every move, resize, show and hide.
    g_signal_connect_swapped(widget, "configure-event", G_CALLBACK(+[](GtkShell* self) -> gboolean {
                                 // Returning FALSE lets GTK go on handling the configure event.
                                 self->publish_geometry();
                                 return FALSE;
                             }),
                             this);
    g_signal_connect_swapped(widget, "map",
                             G_CALLBACK(+[](GtkShell* self) { self->publish_geometry(); }), this);
    g_signal_connect_swapped(widget, "unmap",
                             G_CALLBACK(+[](GtkShell* self) { self->publish_geometry(); }), this);

    build_view();
    // The view is the window's only child; it is shown while the window stays hidden.
    gtk_container_add(GTK_CONTAINER(widget), GTK_WIDGET(view_));
    gtk_widget_show(GTK_WIDGET(view_));
    // Realising without showing creates the native window, so the page loads before the island
    // first appears.
    gtk_widget_realize(widget);  // exists and loads the page, but stays hidden
}

void GtkShell::publish_geometry() {
    // Before build_window there is nothing to publish.
    if (!gtk_window_) return;
    WindowSnapshot s;
    int scale = window_scale(gtk_window_);
    s.scale = scale;
    // Mapped, not visible: the snapshot follows what the window manager really shows.
    s.visible = gtk_widget_get_mapped(GTK_WIDGET(gtk_window_));
    // Before realisation only the scale and visibility are published. Example: origin (100, 0),
    // 150x20 at scale 2 gives x 200, width 300, height 40.
    if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(gtk_window_))) {
        int x = 0, y = 0;
        gdk_window_get_origin(gdk, &x, &y);
        s.x = x * scale;
        s.y = y * scale;
        s.width = static_cast<std::uint32_t>(gdk_window_get_width(gdk) * scale);
        s.height = static_cast<std::uint32_t>(gdk_window_get_height(gdk) * scale);
    }
    watch_.publish(s);
}

void GtkShell::apply_transparency() {
    if (!gtk_window_) return;
    GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(gtk_window_));
    bool composited = gdk_screen_is_composited(screen);
    // The visual is only set before realisation; afterwards it cannot be changed.
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen);
        rgba && !gtk_widget_get_realized(GTK_WIDGET(gtk_window_)))
        gtk_widget_set_visual(GTK_WIDGET(gtk_window_), rgba);
    // On the call from build_window the view does not exist yet; build_view calls again once it
    // does.
    if (!view_) return;
    // Without a compositor transparent pixels come out as garbage or black; paint black instead,
    // the colour of a notch, so the island reads as a solid bar rather than a broken frame.
    GdkRGBA colour = composited ? GdkRGBA{0, 0, 0, 0} : GdkRGBA{0, 0, 0, 1};
    webkit_web_view_set_background_color(view_, &colour);
}

void GtkShell::build_view() {
    // The page's storage goes under <user data>/nimbara/webdata and its cache under <user
    // cache>/nimbara/webcache.
    std::string data_dir = user_dir(g_get_user_data_dir(), "webdata");
    std::string cache_dir = user_dir(g_get_user_cache_dir(), "webcache");
    WebKitWebsiteDataManager* data =
        webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                        "base-cache-directory", cache_dir.c_str(), nullptr);
    context_ = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);

    webkit_web_context_register_uri_scheme(
        context_, kScheme,
        [](WebKitURISchemeRequest* request, gpointer self) {
            static_cast<GtkShell*>(self)->serve(request);
        },
        this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
    // The scheme is registered as secure and CORS-enabled; serve's Access-Control-Allow-Origin
    // header names the app origin.
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

    if (options_.automation) {
        webkit_web_context_set_automation_allowed(context_, TRUE);
        g_signal_connect(
            context_, "automation-started",
            G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, GtkShell* self) {
                // The driver sees the application as "nimbara" 0.1.0.
                WebKitApplicationInfo* info = webkit_application_info_new();
                webkit_application_info_set_name(info, "nimbara");
                webkit_application_info_set_version(info, 0, 1, 0);
                webkit_automation_session_set_application_info(session, info);
                webkit_application_info_unref(info);
                // A driver asking for a new view gets the island's existing one, so tests drive
                // the real window.
                g_signal_connect(
                    session, "create-web-view",
                    G_CALLBACK(+[](WebKitAutomationSession*, GtkShell* s) { return s->view_; }),
                    self);
            }),
            this);
    }

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // Injected at document start in the top frame, so the bridge exists before any page script
    // runs.
    std::string script = bridge_script(options_.bridge_key, "linux");
    WebKitUserScript* user_script =
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, user_script);
    webkit_user_script_unref(user_script);
    // The detail after :: must match kHandlerName. Returning TRUE tells WebKit the reply will be
    // given, possibly later; on_message keeps a reference to it for that.
    g_signal_connect(content, "script-message-with-reply-received::nimbara",
                     G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value,
                                    WebKitScriptMessageReply* reply, GtkShell* self) -> gboolean {
                         self->on_message(value, reply);
                         return TRUE;
                     }),
                     this);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandlerName,
                                                                           nullptr);
    // The test channel exists only with automation on. It has no reply and checks no bridge key.
    if (options_.automation) {
        // Lets end-to-end tests push an event with any bytes through the real emission path.
        // Only with automation switched on, which already hands the page to a local driver.
        g_signal_connect(content, "script-message-received::nimbaraTest",
                         G_CALLBACK(on_test_message), this);
        webkit_user_content_manager_register_script_message_handler(content, "nimbaraTest");
    }

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, options_.devtools);
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    // Any value of NIMBARA_CONSOLE, even an empty one, sends page console messages to stdout.
    if (g_getenv("NIMBARA_CONSOLE"))
        webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);

    // The island may play media without a user gesture.
    WebKitWebsitePolicies* policies =
        webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);

    view_ = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content,
                     "settings", settings, "website-policies", policies,
                     "is-controlled-by-automation", options_.automation ? TRUE : FALSE, nullptr));
    // These objects were only needed to construct the view.
    g_object_unref(content);
    g_object_unref(settings);
    g_object_unref(policies);
    // A 1x1 request keeps the view from setting a minimum window size of its own; pin_size alone
    // decides the size.
    gtk_widget_set_size_request(GTK_WIDGET(view_), 1, 1);
    apply_transparency();

    // The page never leaves its own origin: links and drops would otherwise replace the island.
    g_signal_connect(view_, "decide-policy",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer) -> gboolean {
                         // Response decisions, for example how to handle a downloaded body, are
                         // left to WebKit's default.
                         if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
                         auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
                         WebKitNavigationAction* action =
                             webkit_navigation_policy_decision_get_navigation_action(nav);
                         WebKitURIRequest* req = webkit_navigation_action_get_request(action);
                         const char* uri = webkit_uri_request_get_uri(req);
                         if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri &&
                             g_str_has_prefix(uri, "nimbara://app/"))
                             return FALSE;
                         webkit_policy_decision_ignore(decision);
                         return TRUE;
                     }),
                     nullptr);
    // With devtools on, the menu stays and offers Inspect.
    if (!options_.devtools) {
        g_signal_connect(view_, "context-menu",
                         G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                        WebKitHitTestResult*, gpointer) -> gboolean {
                             // The island is not a browser: no Back/Reload/Inspect menu.
                             return TRUE;
                         }),
                         nullptr);
    }
    if (options_.automation) {
        // Under automation, a script's window.close() or a driver's close ends the program through
        // the normal exit path.
        g_signal_connect(view_, "close",
                         G_CALLBACK(+[](WebKitWebView*, GtkShell* self) { self->request_exit(0); }),
                         this);
    }

    // File drags from other applications: reported to the page, never navigated to.
    GtkWidget* vw = GTK_WIDGET(view_);
    // These drag handlers mirror the ones in file_drops: file drags from other applications are
    // reported to the page, and other drags are left to the view.
    g_signal_connect(vw, "drag-motion",
                     G_CALLBACK(+[](GtkWidget*, GdkDragContext* c, int x, int y, guint t,
                                    GtkShell* s) { return s->drag_motion(c, x, y, t); }),
                     this);
    g_signal_connect(vw, "drag-leave",
                     G_CALLBACK(+[](GtkWidget* w, GdkDragContext* c, guint, GtkShell* s) {
                         if (is_file_drag(w, c)) {
                             s->drag_leave();
                             g_signal_stop_emission_by_name(w, "drag-leave");
                         }
                     }),
                     this);
    g_signal_connect(vw, "drag-drop",
                     G_CALLBACK(+[](GtkWidget*, GdkDragContext* c, int x, int y, guint t,
                                    GtkShell* s) { return s->drag_drop(c, x, y, t); }),
                     this);
    g_signal_connect(vw, "drag-data-received",
                     G_CALLBACK(+[](GtkWidget* w, GdkDragContext* c, int x, int y,
                                    GtkSelectionData* d, guint, guint t, GtkShell* s) {
                         if (is_file_drag(w, c)) {
                             s->drag_data(c, x, y, d, t);
                             g_signal_stop_emission_by_name(w, "drag-data-received");
                         }
                     }),
                     this);

    std::string url = config_.origin + "/" + config_.window.url;
    webkit_web_view_load_uri(view_, url.c_str());
}

// ---- bridge --------------------------------------------------------------------------------

struct PendingReply {
    // Both references are taken in on_message and released in answer; answer also deletes the
    // struct, so each pending reply must be answered once.
    WebKitScriptMessageReply* reply;
    JSCContext* context;
};

void answer(PendingReply* pending, const CommandResult& result) {
    // The page resolves invoke with v when ok is true and rejects with e otherwise.
    json envelope = result.ok ? json{{"ok", true}, {"v", result.value}}
                              : json{{"ok", false}, {"e", result.error}};
    // Invalid UTF-8 in a result is replaced, not thrown, so a bad string cannot leave a call
    // unanswered.
    std::string text = envelope.dump(-1, ' ', false, json::error_handler_t::replace);
    // Sent as text and parsed by the page: an object handed over as a value loses its key order
    // on the way between processes.
    JSCValue* value = jsc_value_new_string(pending->context, text.c_str());
    // The page is answered before the references held since on_message are released.
    webkit_script_message_reply_return_value(pending->reply, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(pending->reply);
    g_object_unref(pending->context);
    delete pending;
}

void GtkShell::on_message(JSCValue* value, WebKitScriptMessageReply* reply) {
    // The reply and the JS context are referenced so that the answer can come later, after the
    // signal handler has returned.
    auto* pending = new PendingReply{webkit_script_message_reply_ref(reply),
                                     JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)))};
    json message;
    // A non-object message, or JSON that does not parse, leaves message null, and the key check
    // below refuses it.
    if (jsc_value_is_object(value)) {
        gchar* text = jsc_value_to_json(value, 0);
        if (text) message = json::parse(text, nullptr, false);
        g_free(text);
    }
    // Indexing a missing "k" yields null, so a message without the key is refused, just like one
    // with a wrong key.
    const json* key = message.is_object() ? &message["k"] : nullptr;
    if (!key || !key->is_string() || key->get_ref<const std::string&>() != options_.bridge_key) {
        answer(pending,
               CommandResult::failure("refused: the message does not carry the bridge key"));
        return;
    }
    // The key check above has already made sure that message is an object; a missing "c" is null
    // and refused.
    const json& name = message["c"];
    if (!name.is_string()) {
        answer(pending, CommandResult::failure("refused: the message names no command"));
        return;
    }
    std::string command = name.get<std::string>();

    // Handlers may answer from any thread. WebKit objects are only touched on the loop thread, so
    // an answer from elsewhere is posted to it.
    Reply answer_channel([this, pending](CommandResult result) {
        if (std::this_thread::get_id() == main_thread_) {
            answer(pending, result);
        } else {
            posts_.post([pending, result = std::move(result)] { answer(pending, result); });
        }
    });
    // A message without "a" dispatches with an empty object, matching the bridge's default for
    // undefined arguments.
    json args = message.contains("a") ? message["a"] : json::object();
    // A command that no handler takes is answered with the dispatcher's not-found error, never
    // left hanging.
    if (!dispatcher_.dispatch(command, std::move(args), answer_channel))
        answer_channel.fail(Dispatcher::not_found(command));
}

void GtkShell::deliver_event(const std::string& name, const json& payload) {
    // Events sent before the view exists are dropped.
    if (!view_) return;
    // The payload travels as a string argument and is parsed in the page: it is never part of
    // the script's text, whatever characters it holds.
    std::string text = payload.dump(-1, ' ', false, json::error_handler_t::replace);
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&builder, "{sv}", "n", g_variant_new_string(name.c_str()));
    g_variant_builder_add(&builder, "{sv}", "p", g_variant_new_string(text.c_str()));
    // n and p become parameters of the function body. The call's result is ignored, and an event
    // fired before the bridge exists is skipped by the if (b) test.
    webkit_web_view_call_async_javascript_function(
        view_, "const b = window.__NIMBARA__; if (b) b.__emit(n, p);", -1,
        g_variant_builder_end(&builder), nullptr, nullptr, nullptr, nullptr, nullptr);
}

void GtkShell::on_test_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                               GtkShell* self) {
    // The plain message signal of this API still hands over the older result wrapper.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gchar* text = jsc_value_to_json(value, 0);
    // A missing or unparsable result becomes null and is ignored by the checks below.
    json msg = json::parse(text ? text : "null", nullptr, false);
    g_free(text);
    if (!msg.is_object() || !msg["event"].is_string() || !msg["hex"].is_string()) return;
    const std::string& hex = msg["hex"].get_ref<const std::string&>();
    std::string bytes;
    // Decodes pairs of hex digits. Example: "4142" gives "AB". An odd last digit is ignored, so
    // "414" gives "A", and any non-hex digit drops the whole message.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        int hi = g_ascii_xdigit_value(hex[i]), lo = g_ascii_xdigit_value(hex[i + 1]);
        if (hi < 0 || lo < 0) return;
        bytes.push_back(static_cast<char>(hi * 16 + lo));
    }
    (void)self->events_.emit(msg["event"].get<std::string>(), json{{"text", bytes}});
}

// ---- embedded files ------------------------------------------------------------------------

void GtkShell::serve(WebKitURISchemeRequest* request) {
    const char* raw_path = webkit_uri_scheme_request_get_path(request);
    // A request without a path is served as "/"; asset_path_of maps the request path to the
    // embedded file's name.
    std::string path = asset_path_of(raw_path ? raw_path : "/");
    const EmbeddedFile* file = find_embedded(path);
    std::optional<std::string> bytes;
    // Files under /_icons/ exist in the embedded set but are never served, so the page gets a 404
    // for them.
    if (file && !g_str_has_prefix(file->path, "/_icons/")) bytes = embedded_bytes(*file);

    int status = bytes ? 200 : 404;
    const char* type = bytes ? file->content_type : "text/plain; charset=utf-8";
    std::string body = bytes ? std::move(*bytes) : std::string("not found: ") + path;

    // The body is kept on the heap and owned by the GBytes, whose free function deletes it once
    // the stream no longer needs it.
    auto* heap = new std::string(std::move(body));
    GBytes* owned = g_bytes_new_with_free_func(
        heap->data(), heap->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, heap);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(owned);
    g_bytes_unref(owned);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(heap->size()));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
    webkit_uri_scheme_response_set_content_type(response, type);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type);
    // no-cache makes the page check again rather than reuse a stored copy.
    soup_message_headers_append(headers, "Cache-Control", "no-cache");
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", "nimbara://app");
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response);
    // The request holds what it needs from here on, so the local references are dropped.
    g_object_unref(response);
    g_object_unref(stream);
}

// ---- drag and drop -------------------------------------------------------------------------

bool GtkShell::is_file_drag(GtkWidget*, GdkDragContext* ctx) {
    // Drags that start inside the page (text, images) stay the web view's own business.
    if (gtk_drag_get_source_widget(ctx) != nullptr) return false;
    // Each target is an atom; its allocated name is freed before the loop can return.
    for (GList* t = gdk_drag_context_list_targets(ctx); t; t = t->next) {
        gchar* name = gdk_atom_name(GDK_POINTER_TO_ATOM(t->data));
        bool uri_list = g_strcmp0(name, "text/uri-list") == 0;
        g_free(name);
        if (uri_list) return true;
    }
    return false;
}

json drag_position(int x, int y) {
    return json{{"x", x}, {"y", y}};
}

// The first motion of a file drag reports enter and later ones report over; cancelling the pending
// leave makes a quick exit and return look continuous.
gboolean GtkShell::drag_motion(GdkDragContext* ctx, int x, int y, guint time) {
    if (!is_file_drag(GTK_WIDGET(view_), ctx)) return FALSE;
    if (pending_leave_) {
        g_source_remove(pending_leave_);
        pending_leave_ = 0;
    }
    events_.emit(dragging_ ? "drag://over" : "drag://enter",
                 json{{"paths", json::array()}, {"position", drag_position(x, y)}});
    dragging_ = true;
    // Accepting as a copy tells the source application that the files are not to be moved.
    gdk_drag_status(ctx, GDK_ACTION_COPY, time);
    return TRUE;
}

void GtkShell::drag_leave() {
    // GTK sends "leave" right before "drop" too; wait a moment so a drop is not reported as a
    // cancelled drag.
    if (pending_leave_) g_source_remove(pending_leave_);
    // The leave is reported 100 ms later, and only if no motion or drop data cancels the timer
    // first.
    pending_leave_ = g_timeout_add(
        100,
        [](gpointer self) -> gboolean {
            auto* s = static_cast<GtkShell*>(self);
            // The id is zeroed first because the source ends when the callback returns.
            s->pending_leave_ = 0;
            if (s->dragging_) {
                s->dragging_ = false;
                s->events_.emit("drag://leave",
                                json{{"paths", json::array()}, {"position", drag_position(0, 0)}});
            }
            return G_SOURCE_REMOVE;
        },
        this);
}

gboolean GtkShell::drag_drop(GdkDragContext* ctx, int, int, guint time) {
    if (!is_file_drag(GTK_WIDGET(view_), ctx)) return FALSE;
    // Asks for the URI list; it arrives through drag-data-received and is handled by drag_data.
    gtk_drag_get_data(GTK_WIDGET(view_), ctx, gdk_atom_intern_static_string("text/uri-list"), time);
    return TRUE;
}

void GtkShell::drag_data(GdkDragContext* ctx, int x, int y, GtkSelectionData* data, guint time) {
    // The leave GTK sends just before a drop must not be reported as a cancelled drag.
    if (pending_leave_) {
        g_source_remove(pending_leave_);
        pending_leave_ = 0;
    }
    json paths = json::array();
    gchar** uris = gtk_selection_data_get_uris(data);
    for (gchar** u = uris; u && *u; ++u) {
        // URIs that are not local files are skipped, so the path list may be shorter than the URI
        // list, or empty.
        if (gchar* file = g_filename_from_uri(*u, nullptr, nullptr)) {
            paths.push_back(file);
            g_free(file);
        }
    }
    g_strfreev(uris);
    dragging_ = false;
    // The drop is reported even with no paths.
    events_.emit("drag://drop", json{{"paths", paths}, {"position", drag_position(x, y)}});
    // Success goes back to the source only when a path came through; FALSE means the source keeps
    // its data.
    gtk_drag_finish(ctx, !paths.empty(), FALSE, time);
}

}  // namespace

std::unique_ptr<Shell> make_gtk_shell(const AppConfig& config, ShellOptions options,
                                      Dispatcher& dispatcher, Shell::Hooks hooks) {
    // The caller owns the shell; config and dispatcher are held by reference and must outlive it.
    return std::make_unique<GtkShell>(config, std::move(options), dispatcher, std::move(hooks));
}

}  // namespace nimbara
