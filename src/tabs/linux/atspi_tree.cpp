/*
 * Implements AccessibleTree over the AT-SPI D-Bus interfaces with GIO's blocking calls. Every read
 * passes through bus(), which keeps one private connection. When that connection is missing or
 * closed, bus() finds the accessibility bus address, from AT_SPI_BUS_ADDRESS through the env hook
 * or else from org.a11y.Bus GetAddress on the session bus, connects, and bumps generation_.
 * Reconnect attempts are spaced by kReconnectPause through retry_after_, which open() clears so
 * that it tries at once. A read counts itself in calls_ only once a connection exists, and a
 * failed or timed-out reply becomes nullopt.
 */
#include "tabs/linux/atspi_tree.hpp"

#include <gio/gio.h>

#include <cstdlib>

namespace nimbara {
namespace {

constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr const char* kComponent = "org.a11y.atspi.Component";
constexpr std::uint32_t kScreenCoordinates = 0;
// Starting the accessibility bus through D-Bus activation takes longer than reading a tree.
constexpr int kAddressTimeoutMs = 5000;
constexpr auto kReconnectPause = std::chrono::seconds(2);

// Connects as a client to the message bus at address and turns off exit-on-close, so a bus that
// goes away leaves the process running and bus() later sees the connection as closed.
GDBusConnection* connect_to(const char* address) {
    GDBusConnection* c = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (c) g_dbus_connection_set_exit_on_close(c, FALSE);
    return c;
}

void close_and_unref(GDBusConnection* c) {
    g_dbus_connection_close_sync(c, nullptr, nullptr);
    g_object_unref(c);
}

// The accessibility bus's address as org.a11y.Bus gives it, starting the bus if need be.
std::optional<std::string> ask_bus_address(const std::string& session_address) {
    gchar* owned = nullptr;
    const char* address = session_address.c_str();
    // An empty session_address means the process's own session bus; its looked-up address is freed
    // as soon as the connection attempt is made.
    if (session_address.empty()) {
        owned = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (!owned) return std::nullopt;
        address = owned;
    }
    GDBusConnection* session = connect_to(address);
    g_free(owned);
    if (!session) return std::nullopt;
    GVariant* reply = g_dbus_connection_call_sync(
        session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
        G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, kAddressTimeoutMs, nullptr, nullptr);
    // The session connection serves only this one call and is closed straight after.
    close_and_unref(session);
    if (!reply) return std::nullopt;
    const gchar* text = nullptr;
    // The &s format borrows the text from reply, so it is copied into out before the reply is
    // released; an empty address counts as none.
    g_variant_get(reply, "(&s)", &text);
    std::optional<std::string> out;
    if (text && *text) out = text;
    g_variant_unref(reply);
    return out;
}

// Turns an (a(so)) reply into refs; &s and &o borrow from the reply, so the caller keeps it alive
// until this returns and unrefs it afterwards. An empty array gives an empty vector, not nullopt.
std::optional<std::vector<AccessibleRef>> read_refs(GVariant* reply) {
    std::vector<AccessibleRef> out;
    GVariantIter* iter = nullptr;
    const gchar* name = nullptr;
    const gchar* path = nullptr;
    g_variant_get(reply, "(a(so))", &iter);
    while (g_variant_iter_next(iter, "(&s&o)", &name, &path)) out.push_back({name, path});
    g_variant_iter_free(iter);
    return out;
}

}  // namespace

struct AtspiTree::Bus {
    GDBusConnection* connection = nullptr;
    ~Bus() {
        if (connection) close_and_unref(connection);
    }
};

std::optional<std::string> atspi_process_env(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

AtspiTree::AtspiTree(Options options) : options_(std::move(options)) {
    if (!options_.env) options_.env = atspi_process_env;
}

AtspiTree::~AtspiTree() = default;

AtspiTree::Bus* AtspiTree::bus() {
    // A live connection is reused; a closed one is dropped here so that the steps below make a new
    // one.
    if (bus_ && !g_dbus_connection_is_closed(bus_->connection)) return bus_.get();
    bus_.reset();
    auto now = std::chrono::steady_clock::now();
    // retry_after_ is set before the attempt whether it succeeds or not: after an attempt at time
    // t, every read that finds no connection before t + 2 s returns nullopt without connecting.
    if (now < retry_after_) return nullptr;
    retry_after_ = now + kReconnectPause;
    std::optional<std::string> address = options_.env("AT_SPI_BUS_ADDRESS");
    // An unset or empty AT_SPI_BUS_ADDRESS falls back to asking org.a11y.Bus.
    if (!address || address->empty()) address = ask_bus_address(options_.session_address);
    if (!address) return nullptr;
    GDBusConnection* c = connect_to(address->c_str());
    if (!c) return nullptr;
    bus_ = std::make_unique<Bus>();
    bus_->connection = c;
    // On a new connection the same bus names may belong to other applications, so generation_
    // changes to tell callers that refs from before are stale.
    ++generation_;
    return bus_.get();
}

bool AtspiTree::open() {
    // Clearing retry_after_ lets an explicit open() connect immediately, even inside the reconnect
    // pause.
    retry_after_ = {};
    return bus() != nullptr;
}

namespace {

// One call on the accessibility bus; null when it failed or took too long.
GVariant* call(GDBusConnection* c, const std::string& bus, const std::string& path,
               const char* interface, const char* method, GVariant* args, const char* reply_type,
               int timeout_ms) {
    // NO_AUTO_START keeps a call to a vanished name from starting a service. GIO checks the reply
    // against reply_type, so a reply of the wrong shape also comes back as null.
    return g_dbus_connection_call_sync(c, bus.c_str(), path.c_str(), interface, method, args,
                                       G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                       timeout_ms, nullptr, nullptr);
}

}  // namespace

std::optional<std::vector<AccessibleRef>> AtspiTree::applications() {
    // The registry's root object lists the applications as its children.
    return children({"org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"});
}

std::optional<std::uint32_t> AtspiTree::call_for_uint(const std::string& bus,
                                                      const std::string& path,
                                                      const char* interface, const char* method,
                                                      GVariant* args) {
    Bus* b = this->bus();
    if (!b) {
        // args is a floating reference: sinking it and then unreffing it consumes it when no call
        // is made, just as a sent call would.
        if (args) g_variant_unref(g_variant_ref_sink(args));
        return std::nullopt;
    }
    // Only calls actually sent are counted, so a tree that never reaches a bus reports zero.
    ++calls_;
    GVariant* reply = call(b->connection, bus, path, interface, method, args, "(u)",
                           static_cast<int>(options_.call_timeout.count()));
    if (!reply) return std::nullopt;
    guint32 value = 0;
    g_variant_get(reply, "(u)", &value);
    g_variant_unref(reply);
    return value;
}

std::optional<std::uint32_t> AtspiTree::bus_pid(const std::string& name) {
    // Asks the message bus itself, not an application, for the process that owns the name.
    return call_for_uint("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "GetConnectionUnixProcessID", g_variant_new("(s)", name.c_str()));
}

std::optional<std::uint32_t> AtspiTree::role(const AccessibleRef& node) {
    return call_for_uint(node.bus, node.path, kAccessible, "GetRole", nullptr);
}

std::optional<std::vector<AccessibleRef>> AtspiTree::children(const AccessibleRef& node) {
    Bus* b = bus();
    if (!b) return std::nullopt;
    ++calls_;
    GVariant* reply = call(b->connection, node.bus, node.path, kAccessible, "GetChildren", nullptr,
                           "(a(so))", static_cast<int>(options_.call_timeout.count()));
    if (!reply) return std::nullopt;
    auto out = read_refs(reply);
    g_variant_unref(reply);
    return out;
}

std::optional<Rect> AtspiTree::extents(const AccessibleRef& node) {
    Bus* b = bus();
    if (!b) return std::nullopt;
    ++calls_;
    GVariant* reply = call(b->connection, node.bus, node.path, kComponent, "GetExtents",
                           g_variant_new("(u)", kScreenCoordinates), "((iiii))",
                           static_cast<int>(options_.call_timeout.count()));
    if (!reply) return std::nullopt;
    gint32 x = 0, y = 0, w = 0, h = 0;
    g_variant_get(reply, "((iiii))", &x, &y, &w, &h);
    g_variant_unref(reply);
    // rect_from_extents works in 64 bits and holds edges at the 32-bit ends, so x + w cannot
    // overflow for large replies.
    return rect_from_extents(x, y, w, h);
}

}  // namespace nimbara
