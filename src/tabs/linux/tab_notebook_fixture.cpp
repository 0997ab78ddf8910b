// A GTK 3 window at the top-left of the screen holding a notebook, for the tab probe's tests and
// benchmark. Once drawn it prints one line:
//   {"pid":P,"frame":[l,t,r,b],"tabs":[[l,t,r,b],…]}
// with the window's outer frame and the screen rectangle of every tab label on view, then runs
// until its standard input closes.
// Options: --tabs N (20), --bottom, --scrollable, --width W (1000), --height H (600).
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Fixture {
    GtkWidget* window = nullptr;
    GtkWidget* notebook = nullptr;
    bool printed = false;
};

std::string rect_json(int x, int y, int w, int h) {
    char text[64];
    std::snprintf(text, sizeof text, "[%d,%d,%d,%d]", x, y, x + w, y + h);
    return text;
}

gboolean report(gpointer data) {
    auto* f = static_cast<Fixture*>(data);
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gtk_widget_get_window(f->window), &frame);
    std::string tabs;
    int pages = gtk_notebook_get_n_pages(GTK_NOTEBOOK(f->notebook));
    for (int i = 0; i < pages; ++i) {
        GtkWidget* page = gtk_notebook_get_nth_page(GTK_NOTEBOOK(f->notebook), i);
        GtkWidget* label = gtk_notebook_get_tab_label(GTK_NOTEBOOK(f->notebook), page);
        if (!label || !gtk_widget_get_mapped(label) || !gtk_widget_get_child_visible(label))
            continue;
        GtkAllocation a;
        gtk_widget_get_allocation(label, &a);
        // The same origin the toolkit's accessibility support uses for a widget's extents.
        GdkWindow* parent = gtk_widget_get_parent_window(label);
        if (!parent) parent = gtk_widget_get_window(label);
        int ox = 0, oy = 0;
        gdk_window_get_origin(parent, &ox, &oy);
        if (!tabs.empty()) tabs += ",";
        tabs += rect_json(a.x + ox, a.y + oy, a.width, a.height);
    }
    std::printf("{\"pid\":%d,\"frame\":%s,\"tabs\":[%s]}\n", static_cast<int>(::getpid()),
                rect_json(frame.x, frame.y, frame.width, frame.height).c_str(), tabs.c_str());
    std::fflush(stdout);
    return G_SOURCE_REMOVE;
}

gboolean on_map(GtkWidget*, GdkEvent*, gpointer data) {
    auto* f = static_cast<Fixture*>(data);
    if (!f->printed) {
        f->printed = true;
        // Let the window manager place the frame and the notebook lay its tabs out first.
        g_timeout_add(400, report, f);
    }
    return FALSE;
}

gboolean on_input(GIOChannel* channel, GIOCondition condition, gpointer) {
    char buffer[256];
    gsize read = 0;
    if (condition & (G_IO_HUP | G_IO_ERR) ||
        g_io_channel_read_chars(channel, buffer, sizeof buffer, &read, nullptr) !=
            G_IO_STATUS_NORMAL) {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    int tabs = 20, width = 1000, height = 600;
    bool bottom = false, scrollable = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&] { return i + 1 < argc ? std::atoi(argv[++i]) : 0; };
        if (a == "--tabs")
            tabs = next();
        else if (a == "--width")
            width = next();
        else if (a == "--height")
            height = next();
        else if (a == "--bottom")
            bottom = true;
        else if (a == "--scrollable")
            scrollable = true;
    }

    Fixture f;
    f.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(f.window), "tab-notebook");
    gtk_window_set_default_size(GTK_WINDOW(f.window), width, height);
    gtk_window_move(GTK_WINDOW(f.window), 0, 0);
    f.notebook = gtk_notebook_new();
    gtk_notebook_set_tab_pos(GTK_NOTEBOOK(f.notebook), bottom ? GTK_POS_BOTTOM : GTK_POS_TOP);
    gtk_notebook_set_scrollable(GTK_NOTEBOOK(f.notebook), scrollable);
    for (int i = 0; i < tabs; ++i) {
        char title[32], page[40];
        std::snprintf(title, sizeof title, "Tab %d", i + 1);
        std::snprintf(page, sizeof page, "Page of tab %d", i + 1);
        gtk_notebook_append_page(GTK_NOTEBOOK(f.notebook), gtk_label_new(page),
                                 gtk_label_new(title));
    }
    gtk_container_add(GTK_CONTAINER(f.window), f.notebook);
    g_signal_connect(f.window, "map-event", G_CALLBACK(on_map), &f);
    g_signal_connect(f.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    GIOChannel* input = g_io_channel_unix_new(STDIN_FILENO);
    g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_input,
                   nullptr);
    gtk_widget_show_all(f.window);
    gtk_main();
    g_io_channel_unref(input);
    return 0;
}
