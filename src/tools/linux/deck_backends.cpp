/*
 * Linux backends for the deck. The clipboard writer hands GTK a heap copy of the text, with
 * callbacks that serve and free it. The launcher passes the command line to /bin/sh as a single
 * argument.
 */
#include "tools/linux/deck_backends.hpp"

#include <gtk/gtk.h>

#include <string>

#include "shell/linux/gio_opener.hpp"

namespace nimbara {
namespace {

// Runs each time another program asks for the text; the stored copy stays until forget_text frees
// it.
void serve_text(GtkClipboard*, GtkSelectionData* selection, guint, gpointer text) {
    gtk_selection_data_set_text(selection, static_cast<std::string*>(text)->c_str(), -1);
}

void forget_text(GtkClipboard*, gpointer text) {
    delete static_cast<std::string*>(text);
}

}  // namespace

Status GtkClipboardWriter::write_text(std::string_view text) {
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add_text_targets(list, 0);
    gint count = 0;
    GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
    gtk_target_list_unref(list);
    // GTK cuts served text at a NUL; keep the same cut so what is served is what was written.
    auto* owned = new std::string(text.substr(0, text.find('\0')));
    gboolean taken =
        gtk_clipboard_set_with_data(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), targets,
                                    static_cast<guint>(count), serve_text, forget_text, owned);
    gtk_target_table_free(targets, count);
    if (!taken) {
        delete owned;
        return Status::failure("the clipboard could not be taken");
    }
    return {};
}

Status ShellLauncher::run_command_line(std::string_view line) {
    // The "--" ends sh's options, so a line starting with a dash runs as a command.
    return spawn_unattached({"/bin/sh", "-c", "--", std::string(line)});
}

}  // namespace nimbara
