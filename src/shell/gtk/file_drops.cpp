// Files dragged from other applications onto the island: reported to the page, never navigated to.
#include "core/event_table.hpp"
#include "shell/gtk/gtk_shell.hpp"

namespace nimbara {
namespace {

// Drags that start inside the page (text, images) stay the web view's own business.
bool is_file_drag(GdkDragContext* ctx) {
    // A non-null source widget means the drag began in this process, that is inside the page, so
    // it is left to the web view. Only drags from other applications that offer "text/uri-list"
    // count as file drags.
    if (gtk_drag_get_source_widget(ctx) != nullptr) return false;
    for (GList* t = gdk_drag_context_list_targets(ctx); t; t = t->next) {
        // gdk_atom_name allocates the name, so it is freed before the loop can return.
        gchar* name = gdk_atom_name(GDK_POINTER_TO_ATOM(t->data));
        bool uri_list = g_strcmp0(name, "text/uri-list") == 0;
        g_free(name);
        if (uri_list) return true;
    }
    return false;
}

// One shape serves enter, over, leave and drop: {paths, position: {x, y}}. Only a drop carries
// real paths; leave reports position 0,0.
json drag_payload(json paths, int x, int y) {
    return json{{"paths", std::move(paths)}, {"position", {{"x", x}, {"y", y}}}};
}

// URIs that g_filename_from_uri cannot turn into local paths, such as http links, are skipped. A
// drop of two web links therefore yields an empty array.
json dropped_paths(GtkSelectionData* selection) {
    json paths = json::array();
    gchar** uris = gtk_selection_data_get_uris(selection);
    for (gchar** u = uris; u && *u; ++u) {
        if (gchar* file = g_filename_from_uri(*u, nullptr, nullptr)) {
            paths.push_back(file);
            g_free(file);
        }
    }
    g_strfreev(uris);
    return paths;
}

}  // namespace

// A leave timer still pending would otherwise fire with a pointer to a destroyed object.
FileDrops::~FileDrops() {
    cancel_pending_leave();
}

// Each handler receives this as user data, so the object must outlive the view's signals. For file
// drags, leave and data-received stop the emission so the web view's own handling never runs.
// Motion and drop claim the drag by returning TRUE.
void FileDrops::connect(GtkWidget* view) {
    g_signal_connect(view, "drag-motion",
                     G_CALLBACK(+[](GtkWidget* w, GdkDragContext* c, int x, int y, guint t,
                                    FileDrops* d) { return d->motion(w, c, x, y, t); }),
                     this);
    g_signal_connect(view, "drag-leave",
                     G_CALLBACK(+[](GtkWidget* w, GdkDragContext* c, guint, FileDrops* d) {
                         if (!is_file_drag(c)) return;
                         d->leave();
                         g_signal_stop_emission_by_name(w, "drag-leave");
                     }),
                     this);
    g_signal_connect(view, "drag-drop",
                     G_CALLBACK(+[](GtkWidget* w, GdkDragContext* c, int, int, guint t,
                                    FileDrops* d) { return d->drop(w, c, t); }),
                     this);
    g_signal_connect(view, "drag-data-received",
                     G_CALLBACK(+[](GtkWidget* w, GdkDragContext* c, int x, int y,
                                    GtkSelectionData* s, guint, guint t, FileDrops* d) {
                         if (!is_file_drag(c)) return;
                         d->data(c, x, y, s, t);
                         g_signal_stop_emission_by_name(w, "drag-data-received");
                     }),
                     this);
}

// Can be called whether or not a timer is pending; the id is zeroed so a later call does not
// remove a source that is already gone.
void FileDrops::cancel_pending_leave() {
    if (pending_leave_) g_source_remove(pending_leave_);
    pending_leave_ = 0;
}

gboolean FileDrops::motion(GtkWidget*, GdkDragContext* ctx, int x, int y, guint time) {
    // Not a file drag: returning FALSE lets the web view handle it as usual.
    if (!is_file_drag(ctx)) return FALSE;
    // A drag that leaves and comes back within the leave delay keeps its state, so it is reported
    // as over rather than as a fresh enter.
    cancel_pending_leave();
    (void)events_.emit(dragging_ ? event::kDragOver : event::kDragEnter,
                       drag_payload(json::array(), x, y));
    // Set after the emit so that the first motion reports enter and every later one reports over.
    dragging_ = true;
    // Accepting as a copy tells the source application that the files are not to be moved.
    gdk_drag_status(ctx, GDK_ACTION_COPY, time);
    return TRUE;
}

void FileDrops::leave() {
    // GTK sends "leave" right before "drop" too; wait a moment so a drop is not reported as a
    // cancelled drag.
    cancel_pending_leave();
    // The leave is reported 100 ms later, and only if no motion or drop data arrives first, since
    // both of those cancel the timer.
    pending_leave_ = g_timeout_add(
        100,
        [](gpointer self) -> gboolean {
            auto* d = static_cast<FileDrops*>(self);
            // The id is zeroed before anything else because the source ends when the callback
            // returns.
            d->pending_leave_ = 0;
            // If a drop has already cleared dragging_, no leave is reported after it.
            if (d->dragging_) {
                d->dragging_ = false;
                (void)d->events_.emit(event::kDragLeave, drag_payload(json::array(), 0, 0));
            }
            return G_SOURCE_REMOVE;
        },
        this);
}

// Asks for the URI list; it arrives through drag-data-received and is handled by data. Returning
// TRUE tells GTK that the drop is being handled.
gboolean FileDrops::drop(GtkWidget* view, GdkDragContext* ctx, guint time) {
    if (!is_file_drag(ctx)) return FALSE;
    gtk_drag_get_data(view, ctx, gdk_atom_intern_static_string("text/uri-list"), time);
    return TRUE;
}

void FileDrops::data(GdkDragContext* ctx, int x, int y, GtkSelectionData* selection, guint time) {
    // The leave that GTK sends just before a drop must not report the drag as cancelled.
    cancel_pending_leave();
    json paths = dropped_paths(selection);
    // Checked before the move below, which empties paths.
    bool any = !paths.empty();
    dragging_ = false;
    (void)events_.emit(event::kDragDrop, drag_payload(std::move(paths), x, y));
    // Success is reported to the source only when at least one path came through; FALSE means the
    // source keeps its data.
    gtk_drag_finish(ctx, any, FALSE, time);
}

}  // namespace nimbara
