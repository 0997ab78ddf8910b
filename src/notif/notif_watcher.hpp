#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/events.hpp"
#include "notif/notif_monitor.hpp"
#include "notif/notify_pairing.hpp"

namespace nimbara {

class Dispatcher;

// Whether the page wants notifications: written by notif_set_enabled on the main thread, read by
// the watcher once a cycle.
class NotifEnabled {
  public:
    explicit NotifEnabled(bool on) : on_(on) {}

    bool on() const { return on_.load(); }
    void set(bool on) { on_.store(on); }
    // The page's request; `forced` keeps the feature on whatever it asks. A request for on that
    // follows one for off is a fresh start even when the watcher never saw the feature off (both
    // came within one cycle): the page waits for the status of that start.
    void ask(bool on, bool forced);
    // How many fresh starts the page asked for.
    unsigned starts() const { return starts_.load(); }

  private:
    std::atomic<bool> on_;
    std::atomic<unsigned> starts_{0};
    bool asked_off_ = false;  // the page's last request was off; the main thread's alone
};

// Reads one environment variable; nothing when it is absent.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> process_env(const char* name);

// Forces the feature on for tests, whatever its value (also empty).
inline constexpr const char* kNotifTestVariable = "PLEN_NOTIF_TEST";

// notif_set_enabled {enabled}: on when asked or when the test variable exists (looked up at every
// call).
void register_notif_commands(Dispatcher& dispatcher, NotifEnabled& enabled,
                             EnvLookup env = process_env);

// Watches other programs' notifications while the feature is on: asks the bus for a monitor,
// reports the outcome as notif://status, then every cycle emits notif://new for each notification
// the server accepted since. Failed or refused requests are retried after a pause of cycles.
class NotifWatcher {
  public:
    static constexpr std::chrono::milliseconds kPeriod{1500};
    static constexpr unsigned kBackOff = 8;           // cycles after a refusal or a failure
    static constexpr unsigned kNoAnswerBackOff = 20;  // cycles after a request nobody answered

    using WallClock = std::function<std::int64_t()>;  // ms since 1970, 0 before it
    using LogLine = std::function<void(std::string_view)>;

    NotifWatcher(NotificationMonitor& monitor, const NotifEnabled& enabled, EventSink& events,
                 WallClock now, LogLine log);

    // One cycle, without its sleep.
    void cycle();

    bool listening() const { return listening_; }
    unsigned back_off() const { return back_off_; }

  private:
    void check_access();
    void list();
    void forget();
    void emit_status(std::string_view status);

    NotificationMonitor& monitor_;
    const NotifEnabled& enabled_;
    EventSink& events_;
    WallClock now_;
    LogLine log_;
    bool listening_ = false;
    bool primed_ = false;
    unsigned back_off_ = 0;
    unsigned starts_seen_ = 0;
    NotifyPairing pairing_;
};

// Milliseconds since 1970 by the system clock, 0 before it.
std::int64_t wall_clock_ms();

// The watcher on a detached thread of its own, which makes its monitor through the factory. Sets
// the feature on at start when the test variable exists. Ends the process if it cannot start.
void start_notif_thread(EventSink& events, NotifEnabled& enabled,
                        NotificationMonitorFactory make_monitor);

}  // namespace nimbara
