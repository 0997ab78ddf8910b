#include "shell/linux/gio_opener.hpp"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <unistd.h>

#include <array>
#include <memory>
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

// Content types of files the kernel runs itself; scripts are opened as documents instead.
constexpr std::array<std::string_view, 3> kProgramTypes = {
    "application/x-executable", "application/x-pie-executable", "application/x-sharedlib"};

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GPtr = std::unique_ptr<T, Unref>;

// True for an ELF program this user may run; a failed query leaves it to the default handler.
bool is_program(GFile* file) {
    GPtr<GFileInfo> info(g_file_query_info(file,
                                           G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE
                                           "," G_FILE_ATTRIBUTE_ACCESS_CAN_EXECUTE
                                           "," G_FILE_ATTRIBUTE_STANDARD_TYPE,
                                           G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    if (!info || g_file_info_get_file_type(info.get()) != G_FILE_TYPE_REGULAR) return false;
    if (!g_file_info_get_attribute_boolean(info.get(), G_FILE_ATTRIBUTE_ACCESS_CAN_EXECUTE))
        return false;
    const char* type = g_file_info_get_content_type(info.get());
    for (std::string_view t : kProgramTypes)
        if (type && t == type) return true;
    return false;
}

Status launch_desktop_entry(const std::string& path) {
    GPtr<GDesktopAppInfo> app(g_desktop_app_info_new_from_filename(path.c_str()));
    if (!app) return Status::failure("not a valid launcher: " + path);
    GError* error = nullptr;
    if (!g_app_info_launch(G_APP_INFO(app.get()), nullptr, nullptr, &error))
        return Status::failure(take_error(error));
    return {};
}

void new_session(gpointer) {
    ::setsid();
}

}  // namespace

Status spawn_unattached(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    GError* error = nullptr;
    // Without G_SPAWN_DO_NOT_REAP GLib starts the program through an intermediate child, so it is
    // not our child and leaves no zombie; descriptors above 2 are closed by default.
    auto flags = static_cast<GSpawnFlags>(G_SPAWN_CHILD_INHERITS_STDIN);
    if (!g_spawn_async(nullptr, args.data(), nullptr, flags, new_session, nullptr, nullptr, &error))
        return Status::failure(take_error(error));
    return {};
}

Status GioOpener::open_target(std::string_view target) {
    std::string text(target);
    if (g_uri_peek_scheme(text.c_str())) return launch_default(text);
    if (text.empty()) return Status::failure("cannot open an empty path");
    GPtr<GFile> file(g_file_new_for_path(text.c_str()));
    char* absolute = g_file_get_path(file.get());
    std::string path = absolute ? absolute : text;
    g_free(absolute);
    if (path.ends_with(".desktop") && g_file_query_exists(file.get(), nullptr))
        return launch_desktop_entry(path);
    if (is_program(file.get())) return spawn_unattached({path});
    return open_path(text);
}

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
