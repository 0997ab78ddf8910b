#include "notif/linux/dbus_notif_monitor.hpp"

#include <gio/gio.h>

#include <mutex>
#include <string_view>

#include "notif/notif_text.hpp"
#include "notif/notif_watcher.hpp"

namespace nimbara {

// Copies taken on GDBus's own thread, handed to the watcher's under the lock.
struct DbusNotifMonitor::Queue {
    // Far more than arrives within one cycle; only a flood reaches it.
    static constexpr std::size_t kMax = 4096;

    std::mutex mutex;
    std::vector<BusCopy> copies;
    std::string own_name;
    WallClock now;
};

namespace {

constexpr const char* kBus = "org.freedesktop.DBus";

struct ErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

std::string text_of(GVariant* body, gsize index) {
    GVariant* child = g_variant_get_child_value(body, index);
    std::string out = g_variant_get_string(child, nullptr);
    g_variant_unref(child);
    return out;
}

// A string argument read in place: the message holds it, however big, only while it is copied.
std::string_view view_of(GVariant* child) {
    gsize length = 0;
    const gchar* text = g_variant_get_string(child, &length);
    return {text, length};
}

// Notify's texts, reduced to what the rules show: another program may send megabytes a call, and
// calls wait in the queue and for their answer.
void copy_texts(GVariant* body, BusCopy& copy) {
    GVariant* app = g_variant_get_child_value(body, 0);
    GVariant* summary = g_variant_get_child_value(body, 3);
    GVariant* text = g_variant_get_child_value(body, 4);
    copy.app_name = app_part(view_of(app));
    NotifLines lines = notify_lines(view_of(summary), view_of(text));
    copy.title = std::move(lines.title);
    copy.text = std::move(lines.text);
    g_variant_unref(text);
    g_variant_unref(summary);
    g_variant_unref(app);
    GVariant* hints = g_variant_get_child_value(body, 6);
    GVariant* entry = g_variant_lookup_value(hints, "desktop-entry", G_VARIANT_TYPE_STRING);
    if (entry) {
        copy.desktop_entry = app_part(view_of(entry));
        g_variant_unref(entry);
    }
    g_variant_unref(hints);
}

// The copy worth keeping of an incoming message, or nothing.
std::optional<BusCopy> copy_of(GDBusMessage* message) {
    BusCopy copy;
    const gchar* signature = g_dbus_message_get_signature(message);
    std::string_view sig = signature ? signature : "";
    GVariant* body = g_dbus_message_get_body(message);
    switch (g_dbus_message_get_message_type(message)) {
        case G_DBUS_MESSAGE_TYPE_METHOD_CALL: {
            if (g_strcmp0(g_dbus_message_get_interface(message), kNotificationsName) != 0 ||
                g_strcmp0(g_dbus_message_get_member(message), "Notify") != 0)
                return std::nullopt;
            // The server refuses other arguments; such a call never gets an id.
            if (sig != "susssasa{sv}i" || !body) return std::nullopt;
            const gchar* sender = g_dbus_message_get_sender(message);
            if (!sender) return std::nullopt;
            copy.kind = BusCopy::Kind::Notify;
            copy.caller = sender;
            copy.serial = g_dbus_message_get_serial(message);
            const gchar* destination = g_dbus_message_get_destination(message);
            copy.server = destination ? destination : "";
            copy_texts(body, copy);
            return copy;
        }
        case G_DBUS_MESSAGE_TYPE_METHOD_RETURN:
        case G_DBUS_MESSAGE_TYPE_ERROR: {
            const gchar* destination = g_dbus_message_get_destination(message);
            const gchar* sender = g_dbus_message_get_sender(message);
            if (!destination || !sender) return std::nullopt;
            copy.caller = destination;
            copy.server = sender;
            copy.serial = g_dbus_message_get_reply_serial(message);
            // An answer that carries no id pairs its call with nothing.
            bool id =
                g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_RETURN &&
                sig == "u" && body;
            copy.kind = id ? BusCopy::Kind::Reply : BusCopy::Kind::Error;
            if (id) g_variant_get(body, "(u)", &copy.id);
            return copy;
        }
        case G_DBUS_MESSAGE_TYPE_SIGNAL: {
            const gchar* sender = g_dbus_message_get_sender(message);
            if (!sender) return std::nullopt;
            copy.server = sender;
            // Only the bus itself speaks as the bus: a program cannot fake this signal.
            if (g_strcmp0(sender, kBus) == 0 &&
                g_strcmp0(g_dbus_message_get_interface(message), kBus) == 0 &&
                g_strcmp0(g_dbus_message_get_member(message), "NameOwnerChanged") == 0) {
                if (sig != "sss" || !body || text_of(body, 0) != kNotificationsName)
                    return std::nullopt;
                copy.kind = BusCopy::Kind::OwnerChanged;
                copy.server = text_of(body, 1);
                return copy;
            }
            if (g_strcmp0(g_dbus_message_get_interface(message), kNotificationsName) != 0 ||
                g_strcmp0(g_dbus_message_get_member(message), "NotificationClosed") != 0 ||
                sig != "uu" || !body)
                return std::nullopt;
            copy.kind = BusCopy::Kind::Closed;
            g_variant_get(body, "(uu)", &copy.id, nullptr);
            return copy;
        }
        default:
            return std::nullopt;
    }
}

// Runs on GDBus's thread for every message. Only the answer to our own request goes on to GDBus:
// everything else is someone else's traffic, and GDBus must never answer others' calls (a monitor
// that sends anything is thrown off the bus).
GDBusMessage* filter(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer data) {
    if (!incoming) return message;
    auto& queue = **static_cast<std::shared_ptr<DbusNotifMonitor::Queue>*>(data);
    if (g_strcmp0(g_dbus_message_get_destination(message), queue.own_name.c_str()) == 0)
        return message;
    std::optional<BusCopy> copy = copy_of(message);
    g_object_unref(message);
    if (copy) {
        copy->at_ms = queue.now();
        std::lock_guard lock(queue.mutex);
        if (queue.copies.size() < DbusNotifMonitor::Queue::kMax)
            queue.copies.push_back(std::move(*copy));
    }
    return nullptr;
}

void forget_queue(gpointer data) {
    delete static_cast<std::shared_ptr<DbusNotifMonitor::Queue>*>(data);
}

struct Connecting {
    GDBusConnection* connection = nullptr;
    GError* error = nullptr;
    bool done = false;
    bool timed_out = false;
    GCancellable* cancel = nullptr;
};

void connected(GObject*, GAsyncResult* result, gpointer data) {
    auto* c = static_cast<Connecting*>(data);
    c->connection = g_dbus_connection_new_for_address_finish(result, &c->error);
    c->done = true;
}

gboolean give_up(gpointer data) {
    auto* c = static_cast<Connecting*>(data);
    c->timed_out = true;
    g_cancellable_cancel(c->cancel);
    return G_SOURCE_REMOVE;
}

}  // namespace

std::string describe_error(const GError* error) {
    if (!error) return "unknown error";
    if (g_dbus_error_is_remote_error(error)) {
        gchar* name = g_dbus_error_get_remote_error(error);
        GError* plain = g_error_copy(error);
        g_dbus_error_strip_remote_error(plain);
        std::string out = std::string(plain->message) + " (" + name + ")";
        g_error_free(plain);
        g_free(name);
        return out;
    }
    return std::string(error->message) + " (" + g_quark_to_string(error->domain) + " " +
           std::to_string(error->code) + ")";
}

DbusNotifMonitor::DbusNotifMonitor(std::string address, WallClock now,
                                   std::chrono::milliseconds limit)
    : address_(std::move(address)), now_(now ? std::move(now) : wall_clock_ms), limit_(limit) {}

DbusNotifMonitor::~DbusNotifMonitor() {
    close();
}

std::optional<std::string> DbusNotifMonitor::open() {
    close();
    std::string address = address_;
    if (address.empty()) {
        GError* raw = nullptr;
        gchar* session = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &raw);
        ErrorPtr error(raw);
        if (!session) return describe_error(error.get());
        address = session;
        g_free(session);
    }

    // Connecting has no time limit of its own: wait on a context of this thread instead.
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    Connecting c;
    c.cancel = g_cancellable_new();
    g_dbus_connection_new_for_address(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, c.cancel, connected, &c);
    GSource* timer = g_timeout_source_new(static_cast<guint>(limit_.count()));
    g_source_set_callback(timer, give_up, &c, nullptr);
    g_source_attach(timer, context);
    while (!c.done) g_main_context_iteration(context, TRUE);
    g_source_destroy(timer);
    g_source_unref(timer);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    g_object_unref(c.cancel);

    ErrorPtr error(c.error);
    if (!c.connection) {
        if (c.timed_out)
            return "Timeout was reached (" + std::string(g_quark_to_string(G_IO_ERROR)) + " " +
                   std::to_string(G_IO_ERROR_TIMED_OUT) + ")";
        return describe_error(error.get());
    }
    connection_ = c.connection;
    g_dbus_connection_set_exit_on_close(connection_, FALSE);

    queue_ = std::make_shared<Queue>();
    queue_->own_name = g_dbus_connection_get_unique_name(connection_);
    queue_->now = now_;
    filter_ = g_dbus_connection_add_filter(connection_, filter, new std::shared_ptr<Queue>(queue_),
                                           forget_queue);
    return std::nullopt;
}

MonitorAnswer DbusNotifMonitor::become_monitor() {
    if (!connection_) return {MonitorAnswer::Kind::Failed, "not connected"};
    // A well-known sender in a rule stands for whoever owns that name when a message passes.
    const char* rules[] = {
        "type='method_call',interface='org.freedesktop.Notifications',member='Notify'",
        "type='method_return',sender='org.freedesktop.Notifications'",
        "type='error',sender='org.freedesktop.Notifications'",
        ("type='signal',sender='org.freedesktop.Notifications',"
         "interface='org.freedesktop.Notifications',member='NotificationClosed'"),
        // A restarted server never closes its earlier self's ids and numbers from 1 again.
        ("type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
         "member='NameOwnerChanged',arg0='org.freedesktop.Notifications'"),
    };
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
    for (const char* rule : rules) g_variant_builder_add(&builder, "s", rule);
    GError* raw = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus.Monitoring", "BecomeMonitor", g_variant_new("(asu)", &builder, 0u),
        nullptr, G_DBUS_CALL_FLAGS_NONE, static_cast<int>(limit_.count()), nullptr, &raw);
    ErrorPtr error(raw);
    if (reply) {
        g_variant_unref(reply);
        return {MonitorAnswer::Kind::Allowed, {}};
    }
    if (g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED))
        return {MonitorAnswer::Kind::Denied, {}};
    if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
        close();
        return {MonitorAnswer::Kind::NoAnswer, {}};
    }
    return {MonitorAnswer::Kind::Failed, describe_error(error.get())};
}

std::optional<std::vector<BusCopy>> DbusNotifMonitor::drain() {
    if (!connection_ || g_dbus_connection_is_closed(connection_)) return std::nullopt;
    std::lock_guard lock(queue_->mutex);
    return std::exchange(queue_->copies, {});
}

void DbusNotifMonitor::close() {
    if (!connection_) return;
    // The filter may still be running on GDBus's thread: it keeps its own hold on the queue.
    g_dbus_connection_remove_filter(connection_, filter_);
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
    connection_ = nullptr;
    filter_ = 0;
    queue_.reset();
}

}  // namespace nimbara
