#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nimbara {

// The well-known name a notification server owns while it serves.
inline constexpr const char* kNotificationsName = "org.freedesktop.Notifications";

// One message a monitor copied off the bus, reduced to what the watcher reads.
struct BusCopy {
    enum class Kind {
        Notify,  // a Notify call with the expected arguments
        Reply,   // the notification server's answer to a call: the id it gave
        Error,   // the server's error answer to a call
        Closed,  // the server's NotificationClosed signal
        // The bus's NameOwnerChanged for kNotificationsName: a server started, quit or was
        // replaced.
        OwnerChanged,
    };
    Kind kind = Kind::Notify;
    // Notify: the calling connection and its serial. Reply and Error: the connection answered and
    // the serial of the call answered.
    std::string caller;
    std::uint32_t serial = 0;
    // Notify: the name the call was addressed to. Reply, Error and Closed: the unique name of the
    // server that sent it. OwnerChanged: the previous owner's unique name, empty when there was
    // none.
    std::string server;
    // Notify's arguments the island shows, reduced when copied to what the text rules use (see
    // notify_lines() and notification_app()), so a call holds a few KiB whatever its size on the
    // bus. The hint is empty when absent or not a string.
    std::string app_name;
    std::string desktop_entry;
    std::string title;
    std::string text;
    std::uint32_t id = 0;    // Reply: the id given; Closed: the id closed
    std::int64_t at_ms = 0;  // wall clock when the copy was taken
};

// The bus's answer to a request to watch the notification traffic.
struct MonitorAnswer {
    enum class Kind {
        Allowed,
        Denied,    // the bus refused (access denied)
        Failed,    // another error; `error` says which
        NoAnswer,  // nothing within the time limit; the connection has been closed
    };
    Kind kind = Kind::Failed;
    std::string error;
};

// A connection that sees other programs' notifications. Used from one thread only.
class NotificationMonitor {
  public:
    virtual ~NotificationMonitor() = default;
    // Opens a connection of its own to the desktop's session bus (closing any earlier one); the
    // error text when that fails.
    virtual std::optional<std::string> open() = 0;
    // Turns the open connection into a monitor of Notify calls, their answers and closings.
    virtual MonitorAnswer become_monitor() = 0;
    // The copies taken since the last drain, in arrival order; nothing once the connection has
    // closed under us.
    virtual std::optional<std::vector<BusCopy>> drain() = 0;
    // Closes the connection, if any; a later open() starts afresh.
    virtual void close() = 0;
};

using NotificationMonitorFactory = std::function<std::unique_ptr<NotificationMonitor>()>;

}  // namespace nimbara
