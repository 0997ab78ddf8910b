#pragma once

#include <gio/gio.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "notif/notif_monitor.hpp"

namespace nimbara {

// The D-Bus side of the notification watcher: a connection of its own to the session bus, turned
// into a monitor of the notification server's traffic. A monitor may send nothing, so it never
// shares the program's own session connection (the single-instance guard's).
class DbusNotifMonitor final : public NotificationMonitor {
  public:
    using WallClock = std::function<std::int64_t()>;

    // An empty address means the program's session bus. Connecting and the request each wait at
    // most `limit`.
    explicit DbusNotifMonitor(std::string address = {}, WallClock now = nullptr,
                              std::chrono::milliseconds limit = std::chrono::seconds(20));
    ~DbusNotifMonitor() override;
    DbusNotifMonitor(const DbusNotifMonitor&) = delete;
    DbusNotifMonitor& operator=(const DbusNotifMonitor&) = delete;

    std::optional<std::string> open() override;
    MonitorAnswer become_monitor() override;
    std::optional<std::vector<BusCopy>> drain() override;
    void close() override;

    struct Queue;  // what the bus thread's filter shares with us

  private:
    std::string address_;
    WallClock now_;
    std::chrono::milliseconds limit_;
    GDBusConnection* connection_ = nullptr;
    unsigned filter_ = 0;
    std::shared_ptr<Queue> queue_;
};

// A GLib error as the debug log shows it: its message, then the D-Bus error name (or the domain and
// code) in parentheses.
std::string describe_error(const GError* error);

}  // namespace nimbara
