#include "shell/linux/gio_opener.hpp"

#include <gio/gio.h>

#include <string>

namespace nimbara {
namespace {

// How long the file manager may take to answer; it usually answers at once, and the caller is
// the event loop.
constexpr int kShowItemsTimeoutMs = 3000;

std::string take_error(GError* error) {
    std::string text = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    return text;
}

Status launch_default(const std::string& uri) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error))
        return Status::failure(take_error(error));
    return {};
}

std::string file_uri(const std::string& path) {
    GFile* file = g_file_new_for_path(path.c_str());
    char* uri = g_file_get_uri(file);
    std::string out = uri;
    g_free(uri);
    g_object_unref(file);
    return out;
}

Status show_items(const std::string& uri) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) return Status::failure(take_error(error));
    const char* uris[] = {uri.c_str(), nullptr};
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, kShowItemsTimeoutMs, nullptr, &error);
    g_object_unref(bus);
    if (!reply) return Status::failure(take_error(error));
    g_variant_unref(reply);
    return {};
}

}  // namespace

Status GioOpener::open_url(std::string_view url) {
    return launch_default(std::string(url));
}

Status GioOpener::open_path(std::string_view path) {
    // An empty path would otherwise name the current folder.
    if (path.empty()) return Status::failure("cannot open an empty path");
    return launch_default(file_uri(std::string(path)));
}

Status GioOpener::reveal(std::string_view path) {
    auto absolute = existing_absolute_path(path);
    if (!absolute) return Status::failure(absolute.error());
    if (file_manager_ == FileManager::SessionBus && show_items(file_uri(absolute.value().string())))
        return {};
    // No file manager on the bus: the folder opens without the item selected.
    if (Status s = launch_default(file_uri(absolute.value().parent_path().string())); !s)
        return Status::failure("cannot show " + absolute.value().string() + ": " + s.error());
    return {};
}

}  // namespace nimbara
