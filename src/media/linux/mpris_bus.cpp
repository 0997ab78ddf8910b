/*
 * Wraps a private D-Bus connection to list MPRIS players, read their properties and call their
 * methods with blocking calls. It also provides helpers that read loosely typed metadata values.
 * Every call first goes through connect(), which makes the connection lazily and makes it again
 * once it has closed, so a bus that was lost is tried afresh on the next call. Each reply is
 * unreferenced before the method returns; get() passes ownership of the unboxed value to the
 * caller in a VariantPtr. shown_player puts the watcher's published choice before a fresh pass of
 * the choice rule.
 */
#include "media/linux/mpris_bus.hpp"

#include <limits>

namespace nimbara {

MprisBus::MprisBus(std::string address, std::chrono::milliseconds timeout)
    : address_(std::move(address)), timeout_ms_(static_cast<int>(timeout.count())) {}

// The connection is closed before the last reference is dropped.
MprisBus::~MprisBus() {
    if (connection_) {
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
}

bool MprisBus::connect() {
    if (connection_ && !g_dbus_connection_is_closed(connection_)) return true;
    // A closed connection is dropped and replaced, never reused.
    if (connection_) {
        g_object_unref(connection_);
        connection_ = nullptr;
    }
    gchar* session = nullptr;
    const char* address = address_.c_str();
    // An empty address means the session bus; its address string is looked up here and freed once
    // the connection is made.
    if (address_.empty()) {
        session = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (!session) return false;
        address = session;
    }
    // A connection of our own: closing it never touches the program's shared session connection,
    // and a closed one never ends the process.
    connection_ = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    // Nothing is allocated when an explicit address is used; g_free accepts null.
    g_free(session);
    if (connection_) g_dbus_connection_set_exit_on_close(connection_, FALSE);
    return connection_ != nullptr;
}

std::optional<std::vector<std::string>> MprisBus::players() {
    if (!connect()) return std::nullopt;
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "ListNames", nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, timeout_ms_, nullptr,
        nullptr);
    // Null on error or time-out gives nothing, which callers can tell apart from an empty list of
    // players.
    if (!reply) return std::nullopt;
    std::vector<std::string> out;
    GVariantIter* names = nullptr;
    const gchar* name = nullptr;
    // "&s" borrows each string from the reply, so the names are copied into `out` before the reply
    // is unreferenced.
    g_variant_get(reply, "(as)", &names);
    while (g_variant_iter_next(names, "&s", &name)) {
        std::string_view n(name);
        // A name must be strictly longer than the prefix, so a name that is only the prefix is
        // skipped.
        if (n.size() > kMprisPrefix.size() && n.starts_with(kMprisPrefix)) out.emplace_back(n);
    }
    g_variant_iter_free(names);
    g_variant_unref(reply);
    return out;
}

VariantPtr MprisBus::get(const std::string& player, const char* interface, const char* property) {
    if (!connect()) return nullptr;
    // NO_AUTO_START keeps the call from launching a player that has gone away.
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, player.c_str(), "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties",
        "Get", g_variant_new("(ss)", interface, property), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, timeout_ms_, nullptr, nullptr);
    if (!reply) return nullptr;
    GVariant* value = nullptr;
    // "(v)" unboxes the value and returns a new reference, so the value outlives the unreferenced
    // reply.
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    return VariantPtr(value);
}

std::vector<PlayerStatus> MprisBus::statuses(const std::vector<std::string>& players) {
    std::vector<PlayerStatus> out;
    out.reserve(players.size());
    for (const std::string& name : players) {
        VariantPtr status = get(name, kMprisPlayer, "PlaybackStatus");
        // A missing or non-string status reads as "", which the chooser gets like any other
        // status.
        bool text = status && g_variant_is_of_type(status.get(), G_VARIANT_TYPE_STRING);
        out.push_back({name, text ? g_variant_get_string(status.get(), nullptr) : ""});
    }
    return out;
}

void MprisBus::call(const std::string& player, const char* method, GVariant* parameters) {
    if (!connect()) {
        // Sinks and drops the parameters, so a floating variant built by the caller is freed even
        // when no call is made.
        if (parameters) g_variant_unref(g_variant_ref_sink(parameters));
        return;
    }
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, player.c_str(), "/org/mpris/MediaPlayer2", kMprisPlayer, method, parameters,
        nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, timeout_ms_, nullptr, nullptr);
    // The reply and any error are dropped; the caller learns nothing of the outcome.
    if (reply) g_variant_unref(reply);
}

std::string metadata_text(GVariant* metadata, const char* key) {
    // The lookup with an expected type returns null for a mistyped entry, so it reads as "".
    VariantPtr value(g_variant_lookup_value(metadata, key, G_VARIANT_TYPE_STRING));
    return value ? g_variant_get_string(value.get(), nullptr) : "";
}

std::string metadata_artists(GVariant* metadata) {
    // Any type is looked up here; a single string or a string array is accepted. An array is
    // joined with ", ", so ["A","B"] gives "A, B" and an empty array gives "".
    VariantPtr value(g_variant_lookup_value(metadata, "xesam:artist", nullptr));
    if (!value) return "";
    if (g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING))
        return g_variant_get_string(value.get(), nullptr);
    if (!g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING_ARRAY)) return "";
    std::string out;
    gsize count = g_variant_n_children(value.get());
    for (gsize i = 0; i < count; ++i) {
        const gchar* artist = nullptr;
        g_variant_get_child(value.get(), i, "&s", &artist);
        if (i > 0) out += ", ";
        out += artist;
    }
    return out;
}

std::optional<std::int64_t> variant_int64(GVariant* value) {
    if (!value) return std::nullopt;
    // Widens every D-Bus integer class; an unsigned 64-bit value above the signed maximum, such as
    // 1<<63, gives nothing, as do doubles and strings.
    switch (g_variant_classify(value)) {
        case G_VARIANT_CLASS_BYTE:
            return g_variant_get_byte(value);
        case G_VARIANT_CLASS_INT16:
            return g_variant_get_int16(value);
        case G_VARIANT_CLASS_UINT16:
            return g_variant_get_uint16(value);
        case G_VARIANT_CLASS_INT32:
            return g_variant_get_int32(value);
        case G_VARIANT_CLASS_UINT32:
            return g_variant_get_uint32(value);
        case G_VARIANT_CLASS_INT64:
            return g_variant_get_int64(value);
        case G_VARIANT_CLASS_UINT64: {
            guint64 v = g_variant_get_uint64(value);
            if (v > static_cast<guint64>(std::numeric_limits<std::int64_t>::max()))
                return std::nullopt;
            return static_cast<std::int64_t>(v);
        }
        default:
            return std::nullopt;
    }
}

std::optional<std::int64_t> metadata_int64(GVariant* metadata, const char* key) {
    VariantPtr value(g_variant_lookup_value(metadata, key, nullptr));
    return variant_int64(value.get());
}

std::optional<std::string> shown_player(const CurrentPlayer& current, MprisBus& bus) {
    CurrentPlayer::Choice choice = current.read();
    // A published choice is used even when it names no player: then no command is sent, and the
    // bus is not asked again.
    if (choice.published) return choice.name;
    std::optional<std::vector<std::string>> players = bus.players();
    if (!players) return std::nullopt;
    // A fresh chooser has no memory of earlier picks and judges only the statuses read now.
    return PlayerChooser().choose(bus.statuses(*players));
}

}  // namespace nimbara
