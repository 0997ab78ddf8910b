#include "shell/linux/appindicator_tray.hpp"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <filesystem>

#include "shell/debug_log.hpp"
#include "shell/user_dirs.hpp"

namespace nimbara {
namespace {

namespace fs = std::filesystem;

class GtkTrayItem final : public TrayMenuItem {
  public:
    GtkTrayItem(std::string id, GtkWidget* widget) : id_(std::move(id)), widget_(widget) {
        g_object_ref_sink(widget_);
    }
    ~GtkTrayItem() override { g_object_unref(widget_); }
    GtkTrayItem(const GtkTrayItem&) = delete;
    GtkTrayItem& operator=(const GtkTrayItem&) = delete;

    const std::string& id() const override { return id_; }
    Status set_text(std::string_view text) override {
        gtk_menu_item_set_label(GTK_MENU_ITEM(widget_), std::string(text).c_str());
        return {};
    }
    GtkWidget* widget() const { return widget_; }

  private:
    std::string id_;
    GtkWidget* widget_;
};

// The library's XEmbed fallback icon carries no tooltip of its own; this subclass gives it the
// indicator's title, which StatusNotifier hosts already show.
struct NimbaraIndicator {
    AppIndicator parent;
};
struct NimbaraIndicatorClass {
    AppIndicatorClass parent_class;
};
G_DEFINE_TYPE(NimbaraIndicator, nimbara_indicator, APP_INDICATOR_TYPE)

GtkStatusIcon* fallback_with_tooltip(AppIndicator* self) {
    GtkStatusIcon* icon = APP_INDICATOR_CLASS(nimbara_indicator_parent_class)->fallback(self);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (icon) gtk_status_icon_set_tooltip_text(icon, app_indicator_get_title(self));
    G_GNUC_END_IGNORE_DEPRECATIONS
    return icon;
}

void nimbara_indicator_class_init(NimbaraIndicatorClass* klass) {
    APP_INDICATOR_CLASS(klass)->fallback = fallback_with_tooltip;
}

void nimbara_indicator_init(NimbaraIndicator*) {}

// The library's XEmbed fallback looks for the indicator's theme path in the default icon theme's
// search path, and when the path is missing its loop reads on past the end of that list for as
// long as it meets NULLs, which faults where the list ends a heap region (seen under
// AddressSanitizer on a later launch). With the directory already there the loop stops at it.
void put_on_icon_search_path(const std::string& dir) {
    GtkIconTheme* theme = gtk_icon_theme_get_default();
    gchar** paths = nullptr;
    gint count = 0;
    gtk_icon_theme_get_search_path(theme, &paths, &count);
    bool present = false;
    for (gint i = 0; i < count && !present; ++i) present = g_strcmp0(paths[i], dir.c_str()) == 0;
    g_strfreev(paths);
    if (!present) gtk_icon_theme_append_search_path(theme, dir.c_str());
}

}  // namespace

struct AppIndicatorTray::Impl {
    std::string id;
    std::string scratch_dir;
    GtkWidget* menu = nullptr;
    AppIndicator* indicator = nullptr;
    MenuHandler handler;

    // Item ids are handed to GTK as strings owned by the item widgets.
    static void on_activate(GtkMenuItem* item, gpointer self) {
        auto* impl = static_cast<Impl*>(self);
        const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "nimbara-id"));
        if (impl->handler && id) impl->handler(id);
    }

    Outcome<std::string> icon_file(const TrayIcon& icon) {
        if (!icon.png_path.empty()) return fs::absolute(icon.png_path).string();
        // The indicator takes icons by file, so the bytes are written first: one file per user
        // under a fixed name, rewritten at each start, since the process never gets to remove it.
        std::string dir = scratch_dir.empty() ? private_runtime_dir().string() : scratch_dir;
        if (dir.empty()) return Outcome<std::string>::failure("the user has no private folder");
        std::string path = dir + "/" + id + "-tray.png";
        GError* error = nullptr;
        if (!g_file_set_contents_full(path.c_str(), icon.png_bytes.data(),
                                      static_cast<gssize>(icon.png_bytes.size()),
                                      G_FILE_SET_CONTENTS_CONSISTENT, 0600, &error)) {
            std::string text = error->message;
            g_error_free(error);
            return Outcome<std::string>::failure(text);
        }
        return path;
    }
};

AppIndicatorTray::AppIndicatorTray(std::string id, std::string scratch_dir)
    : impl_(std::make_shared<Impl>()) {
    impl_->id = std::move(id);
    impl_->scratch_dir = std::move(scratch_dir);
}

AppIndicatorTray::~AppIndicatorTray() {
    if (impl_->indicator) g_object_unref(impl_->indicator);
    if (impl_->menu) g_object_unref(impl_->menu);
}

Outcome<std::shared_ptr<TrayMenuItem>> AppIndicatorTray::create_item(std::string_view id,
                                                                     std::string_view text) {
    GtkWidget* widget = gtk_menu_item_new_with_label(std::string(text).c_str());
    auto item = std::make_shared<GtkTrayItem>(std::string(id), widget);
    g_object_set_data_full(G_OBJECT(widget), "nimbara-id", g_strdup(item->id().c_str()), g_free);
    g_signal_connect(widget, "activate", G_CALLBACK(&Impl::on_activate), impl_.get());
    return std::shared_ptr<TrayMenuItem>(item);
}

Status AppIndicatorTray::create_menu(const std::vector<std::shared_ptr<TrayMenuItem>>& items) {
    if (impl_->menu) return Status::failure("the tray menu exists already");
    impl_->menu = gtk_menu_new();
    g_object_ref_sink(impl_->menu);
    for (const auto& item : items) {
        auto* gtk_item = dynamic_cast<GtkTrayItem*>(item.get());
        if (!gtk_item) return Status::failure("tray item " + item->id() + " is not a GTK item");
        gtk_menu_shell_append(GTK_MENU_SHELL(impl_->menu), gtk_item->widget());
    }
    gtk_widget_show_all(impl_->menu);
    return {};
}

Status AppIndicatorTray::show_icon(const TrayIcon& icon, std::string_view tooltip,
                                   MenuHandler handler) {
    if (!impl_->menu) return Status::failure("the tray menu has not been created");
    if (impl_->indicator) return Status::failure("the tray icon exists already");
    auto file = impl_->icon_file(icon);
    if (file && !g_file_test(file.value().c_str(), G_FILE_TEST_IS_REGULAR))
        return Status::failure("tray icon not found: " + file.value());
    impl_->handler = std::move(handler);

    std::string tip(tooltip);
    if (file) {
        fs::path path(file.value());
        // A theme path plus an icon name is what StatusNotifier hosts read; the XEmbed fallback
        // finds the same file through it.
        std::string dir = path.parent_path().string();
        put_on_icon_search_path(dir);
        impl_->indicator = APP_INDICATOR(
            g_object_new(nimbara_indicator_get_type(), "id", impl_->id.c_str(), "category",
                         "ApplicationStatus", "icon-name", path.stem().c_str(), "icon-theme-path",
                         dir.c_str(), "title", tip.c_str(), nullptr));
    } else {
        // No folder to write the picture to (a foreign or broken runtime folder, a full disk):
        // the menu still matters more than the picture, so the icon goes by its name in the
        // desktop's icon theme.
        debug_log("tray: the icon file could not be written (" + file.error() +
                  "); the icon goes by the name " + impl_->id);
        impl_->indicator = APP_INDICATOR(g_object_new(
            nimbara_indicator_get_type(), "id", impl_->id.c_str(), "category", "ApplicationStatus",
            "icon-name", impl_->id.c_str(), "title", tip.c_str(), nullptr));
    }
    app_indicator_set_menu(impl_->indicator, GTK_MENU(impl_->menu));
    app_indicator_set_status(impl_->indicator, APP_INDICATOR_STATUS_ACTIVE);
    return {};
}

}  // namespace nimbara
