// The island's window: placement in physical pixels, visibility, transparency and the snapshot of
// its place for threads that must not touch GTK.
#include <string>

#include "shell/gtk/gtk_shell.hpp"
#include "shell/gtk/x11_primary.hpp"

namespace nimbara {
namespace {

Monitor monitor_of(GdkMonitor* monitor, bool primary) {
    GdkRectangle g;
    gdk_monitor_get_geometry(monitor, &g);
    int scale = gdk_monitor_get_scale_factor(monitor);
    if (scale < 1) scale = 1;
    // GDK reports logical pixels; the placement arithmetic works in physical ones.
    return Monitor{rect_at(g.x * scale, g.y * scale, g.width * scale, g.height * scale), primary,
                   static_cast<double>(scale)};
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
    gtk_window_resize(window, width, height);
}

int window_scale(GtkWindow* window) {
    int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
    return scale < 1 ? 1 : scale;
}

void set_icons(GtkWindow* window, const std::vector<IconImage>& images) {
    GList* icons = nullptr;
    for (const auto& icon : images) {
        GInputStream* in = g_memory_input_stream_new_from_data(
            icon.png.data(), static_cast<gssize>(icon.png.size()), nullptr);
        if (GdkPixbuf* pix = gdk_pixbuf_new_from_stream(in, nullptr, nullptr))
            icons = g_list_append(icons, pix);
        g_object_unref(in);
    }
    if (icons) {
        gtk_window_set_icon_list(window, icons);
        g_list_free_full(icons, g_object_unref);
    }
}

void apply_window_config(GtkWindow* window, const WindowConfig& wc) {
    gtk_window_set_title(window, wc.title.c_str());
    gtk_window_set_decorated(window, wc.decorations);
    // Not resizable by the user: see pin_size.
    gtk_window_set_resizable(window, TRUE);
    gtk_window_set_keep_above(window, wc.always_on_top);
    gtk_window_set_skip_taskbar_hint(window, wc.skip_taskbar);
    gtk_window_set_skip_pager_hint(window, wc.skip_taskbar);
    gtk_window_set_accept_focus(window, wc.focusable);
    gtk_window_set_focus_on_map(window, TRUE);
    gtk_window_set_default_size(window, static_cast<int>(wc.width), static_cast<int>(wc.height));
    pin_size(window, static_cast<int>(wc.width), static_cast<int>(wc.height));
    gtk_widget_set_app_paintable(GTK_WIDGET(window), TRUE);
}

constexpr const char* kWindowGone = "window not found";

}  // namespace

// ---- the shell's window --------------------------------------------------------------------

void GtkShell::remember_position(int x, int y) {
    placed_ = true;
    placed_x_ = x;
    placed_y_ = y;
}

void GtkShell::restore_position() {
    if (placed_ && gtk_window_) gtk_window_move(gtk_window_, placed_x_, placed_y_);
}

void GtkShell::build_window() {
    GtkWidget* widget = gtk_application_window_new(app_);
    gtk_window_ = GTK_WINDOW(widget);
    apply_window_config(gtk_window_, config_.window);
    set_icons(gtk_window_, config_.icons);

    apply_transparency();
    g_signal_connect_swapped(gtk_widget_get_screen(widget), "composited-changed",
                             G_CALLBACK(+[](GtkShell* self) { self->apply_transparency(); }), this);
    g_signal_connect(widget, "delete-event",
                     G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer) -> gboolean {
                         // Closing the island hides it; the tray brings it back.
                         gtk_widget_hide(w);
                         return TRUE;
                     }),
                     nullptr);

    // Keep the snapshot for other threads current on every move, resize, show and hide.
    g_signal_connect_swapped(widget, "configure-event", G_CALLBACK(+[](GtkShell* self) -> gboolean {
                                 self->publish_geometry();
                                 return FALSE;
                             }),
                             this);
    g_signal_connect_swapped(widget, "map",
                             G_CALLBACK(+[](GtkShell* self) { self->publish_geometry(); }), this);
    g_signal_connect_swapped(widget, "unmap",
                             G_CALLBACK(+[](GtkShell* self) { self->publish_geometry(); }), this);

    build_view();
    gtk_container_add(GTK_CONTAINER(widget), GTK_WIDGET(view_));
    gtk_widget_show(GTK_WIDGET(view_));
    gtk_widget_realize(widget);  // exists and loads the page, but stays hidden
}

void GtkShell::publish_geometry() {
    if (!gtk_window_) return;
    WindowSnapshot s;
    int scale = window_scale(gtk_window_);
    s.scale = scale;
    s.visible = gtk_widget_get_mapped(GTK_WIDGET(gtk_window_));
    if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(gtk_window_))) {
        int x = 0, y = 0;
        gdk_window_get_origin(gdk, &x, &y);
        s.place = rect_at(x * scale, y * scale, gdk_window_get_width(gdk) * scale,
                          gdk_window_get_height(gdk) * scale);
    }
    watch_.publish(s);
}

void GtkShell::apply_transparency() {
    if (!gtk_window_) return;
    GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(gtk_window_));
    bool composited = gdk_screen_is_composited(screen);
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen);
        rgba && !gtk_widget_get_realized(GTK_WIDGET(gtk_window_)))
        gtk_widget_set_visual(GTK_WIDGET(gtk_window_), rgba);
    if (!view_) return;
    // Without a compositor transparent pixels come out as garbage or black; paint black instead,
    // the colour of a notch, so the island reads as a solid bar rather than a broken frame.
    GdkRGBA colour = composited ? GdkRGBA{0, 0, 0, 0} : GdkRGBA{0, 0, 0, 1};
    webkit_web_view_set_background_color(view_, &colour);
}

// ---- the window as the commands see it -----------------------------------------------------

Outcome<std::vector<Monitor>> GtkMainWindow::monitors() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return Outcome<std::vector<Monitor>>::failure("no display");
    // GDK falls back to the first monitor when the screen names no primary output; the island
    // wants "no primary" then, so that it stays on the monitor that holds it.
    GdkMonitor* primary =
        names_primary_output(display) ? gdk_display_get_primary_monitor(display) : nullptr;
    std::vector<Monitor> out;
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        GdkMonitor* m = gdk_display_get_monitor(display, i);
        if (m) out.push_back(monitor_of(m, m == primary));
    }
    return out;
}

std::optional<Rect> GtkMainWindow::frame() {
    GtkWindow* w = shell_.gtk_window();
    GdkWindow* gdk = w ? gtk_widget_get_window(GTK_WIDGET(w)) : nullptr;
    if (!gdk) return std::nullopt;  // not realised: the monitor at the origin will hold it
    GdkRectangle r;
    gdk_window_get_frame_extents(gdk, &r);
    int scale = window_scale(w);
    return rect_at(r.x * scale, r.y * scale, r.width * scale, r.height * scale);
}

Status GtkMainWindow::resize(std::uint32_t width, std::uint32_t height) {
    GtkWindow* w = shell_.gtk_window();
    if (!w) return Status::failure(kWindowGone);
    int scale = window_scale(w);
    int lw = static_cast<int>(width / static_cast<std::uint32_t>(scale));
    int lh = static_cast<int>(height / static_cast<std::uint32_t>(scale));
    if (lw < 1 || lh < 1) return Status::failure("invalid window size");
    pin_size(w, lw, lh);
    return {};
}

Status GtkMainWindow::move(std::int32_t x, std::int32_t y) {
    GtkWindow* w = shell_.gtk_window();
    if (!w) return Status::failure(kWindowGone);
    int scale = window_scale(w);
    shell_.remember_position(x / scale, y / scale);
    gtk_window_move(w, x / scale, y / scale);
    return {};
}

Outcome<bool> GtkMainWindow::is_visible() {
    GtkWindow* w = shell_.gtk_window();
    if (!w) return Outcome<bool>::failure(kWindowGone);
    return static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(w)));
}

Status GtkMainWindow::show() {
    GtkWindow* w = shell_.gtk_window();
    if (!w) return Status::failure(kWindowGone);
    if (!gtk_widget_get_visible(GTK_WIDGET(w))) {
        gtk_widget_show(GTK_WIDGET(w));
        // Window managers may place a re-mapped window anew; the island belongs where it was put.
        shell_.restore_position();
    }
    return {};
}

Status GtkMainWindow::hide() {
    GtkWindow* w = shell_.gtk_window();
    if (!w) return Status::failure(kWindowGone);
    gtk_widget_hide(GTK_WIDGET(w));
    return {};
}

Status GtkMainWindow::set_always_on_top(bool on) {
    GtkWindow* w = shell_.gtk_window();
    if (!w) return Status::failure(kWindowGone);
    gtk_window_set_keep_above(w, on);
    return {};
}

Status GtkMainWindow::focus() {
    GtkWindow* w = shell_.gtk_window();
    if (!w) return Status::failure(kWindowGone);
    gtk_window_present_with_time(w, GDK_CURRENT_TIME);
    gtk_widget_grab_focus(shell_.view_widget());
    return {};
}

}  // namespace nimbara
