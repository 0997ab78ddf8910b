#pragma once
// The Linux shell's parts, shared by the files of this folder only: GtkApplication for the loop and
// single instance (application.cpp), one GtkWindow (main_window.cpp) holding a WebKitWebView
// (web_view.cpp) that loads the embedded front end from the program's own URI scheme
// (app_scheme.cpp) and reports files dragged onto it (file_drops.cpp).

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "app_config.hpp"
#include "core/restart_backoff.hpp"
#include "shell/folder_snapshot.hpp"
#include "shell/shell.hpp"

namespace nimbara {

class GtkShell;
class FileDrops;
class HandOverDeadline;
class FolderLock;

class GtkMainWindow final : public MainWindow {
  public:
    explicit GtkMainWindow(GtkShell& shell) : shell_(shell) {}

    Outcome<std::vector<Monitor>> monitors() override;
    std::optional<Rect> frame() override;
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

class GtkShell final : public Shell {
  public:
    GtkShell(const AppConfig& config, ShellOptions options, Dispatcher& dispatcher, Hooks hooks);
    ~GtkShell() override;
    GtkShell(const GtkShell&) = delete;
    GtkShell& operator=(const GtkShell&) = delete;

    EventSink& events() override { return events_; }
    MainLoop& loop() override { return posts_; }
    MainWindow* main_window() override { return gtk_window_ ? &window_ : nullptr; }
    const WindowWatch& window_watch() const override { return watch_; }
    void request_exit(int code) override;
    int run() override;

    GtkWindow* gtk_window() const { return gtk_window_; }
    GtkWidget* view_widget() const { return GTK_WIDGET(view_); }
    // The last placement asked for, in logical pixels, restored when the window is shown again.
    void remember_position(int x, int y);
    void restore_position();

  private:
    // application.cpp
    void startup();
    void command_line(GApplicationCommandLine* cl);
    void wake_loop();
    void watch_quit_signals();
    void quit_when_bus_closes();
    void begin_quit();
    void await_storage(double last_write_ms);
    bool storage_landed() const;
    void finish_quit();

    // main_window.cpp
    void build_window();
    void apply_transparency();
    void publish_geometry();

    // web_view.cpp
    void build_view();
    WebKitWebContext* make_web_context();
    WebKitUserContentManager* make_content_manager();
    void connect_view_signals();
    void on_message(JSCValue* value, WebKitScriptMessageReply* reply);
    bool deliver_event(const std::string& name, const json& payload);
    void on_web_process_ended(WebKitWebProcessTerminationReason reason);
    void load_page();
    // Asks the page to write what it has not written yet; `done` runs once it has (told when it
    // last handed a change to its storage, in milliseconds of the Unix epoch, 0 for never), or
    // once it could not (no page, a page that failed: 0).
    void flush_page(void (*done)(GtkShell*, double last_write_ms));
    static void on_test_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                GtkShell* self);

    const AppConfig& config_;
    ShellOptions options_;
    Dispatcher& dispatcher_;
    Hooks hooks_;
    GtkMainWindow window_;
    PostQueue posts_;
    EventQueue events_;
    std::thread::id main_thread_;
    WindowWatch watch_;
    std::unique_ptr<FileDrops> drops_;

    GtkApplication* app_ = nullptr;
    GtkWindow* gtk_window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    WebKitWebContext* context_ = nullptr;
    bool started_ = false;
    std::unique_ptr<FolderLock> data_lock_;  // held for the life of the process
    std::string refusal_;                    // why this launch ends instead of starting
    HandOverDeadline* deadline_ = nullptr;   // while run() registers and hands over
    std::atomic<int> exit_code_{0};
    bool quitting_ = false;
    bool quit_finished_ = false;
    guint quit_deadline_ = 0;
    std::string storage_dir_;  // where the engine keeps the page's storage
    std::chrono::system_clock::time_point storage_since_;
    guint storage_poll_ = 0;
    RestartBackoff page_restarts_;
    guint page_restart_ = 0;
    bool placed_ = false;
    int placed_x_ = 0, placed_y_ = 0;
};

// Removes a pending timer or watch of the loop, if any, and forgets its id.
inline void remove_source(guint& id) {
    if (id) g_source_remove(id);
    id = 0;
}

// Answers a request for a file of the embedded front end (app_scheme.cpp).
void serve_app_file(WebKitURISchemeRequest* request);

// Reports files dragged from other applications onto the view as "drag://" events; drags that start
// inside the page stay the web view's own business (file_drops.cpp).
class FileDrops {
  public:
    explicit FileDrops(EventSink& events) : events_(events) {}
    ~FileDrops();
    FileDrops(const FileDrops&) = delete;
    FileDrops& operator=(const FileDrops&) = delete;

    void connect(GtkWidget* view);

  private:
    gboolean motion(GtkWidget* view, GdkDragContext* ctx, int x, int y, guint time);
    void leave();
    gboolean drop(GtkWidget* view, GdkDragContext* ctx, guint time);
    void data(GdkDragContext* ctx, int x, int y, GtkSelectionData* selection, guint time);
    void cancel_pending_leave();

    EventSink& events_;
    bool dragging_ = false;
    guint pending_leave_ = 0;
};

}  // namespace nimbara
