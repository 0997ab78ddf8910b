#include "notif/notif_watcher.hpp"

#include <cstdlib>
#include <system_error>
#include <thread>

#include "core/dispatcher.hpp"
#include "core/event_table.hpp"
#include "core/fail_fast.hpp"
#include "core/text.hpp"
#include "notif/notif_text.hpp"
#include "shell/debug_log.hpp"

namespace nimbara {

std::optional<std::string> process_env(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

// starts_ grows only when an on request follows an off request. For example, ask(false) then
// ask(true) adds one start even if no cycle ran between them. on_ stores on || forced, so a forced
// off request leaves the feature on while asked_off_ still records it. A later on request then
// counts as a fresh start.
void NotifEnabled::ask(bool on, bool forced) {
    if (on && asked_off_) ++starts_;
    asked_off_ = !on;
    on_.store(on || forced);
}

void register_notif_commands(Dispatcher& dispatcher, NotifEnabled& enabled, EnvLookup env) {
    // The environment is read on every call, so the test variable is honoured whenever it is
    // present. The handler keeps a reference to `enabled`, which must outlive the dispatcher.
    dispatcher.on_body("notif_set_enabled", [&enabled, env = std::move(env)](const Args& args) {
        enabled.ask(args.boolean("enabled"), env(kNotifTestVariable).has_value());
        return CommandResult::success();
    });
}

std::int64_t wall_clock_ms() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    // A clock set before 1970 yields 0, never a negative time.
    return ms < 0 ? 0 : static_cast<std::int64_t>(ms);
}

NotifWatcher::NotifWatcher(NotificationMonitor& monitor, const NotifEnabled& enabled,
                           EventSink& events, WallClock now, LogLine log)
    : monitor_(monitor),
      enabled_(enabled),
      events_(events),
      now_(std::move(now)),
      log_(std::move(log)) {}

void NotifWatcher::emit_status(std::string_view status) {
    (void)events_.emit(event::kNotifStatus, std::string(status));
}

void NotifWatcher::forget() {
    listening_ = false;
    primed_ = false;
    pairing_.clear();
}

// starts_seen_ is updated before the check, so one fresh start causes exactly one restart.
void NotifWatcher::cycle() {
    unsigned starts = enabled_.starts();
    bool restart = starts != starts_seen_;
    starts_seen_ = starts;
    // The monitor is closed only if a check got as far as listening or priming, because failed
    // checks already closed it. On a restart with the feature still on, control falls through, so
    // this same cycle opens a fresh monitor and reports a new status.
    if (!enabled_.on() || restart) {
        if (listening_ || primed_) {
            forget();
            monitor_.close();
        }
        if (!enabled_.on()) return;
    }
    if (listening_) {
        list();
        return;
    }
    // One back-off cycle is spent per call. With kBackOff 8, the next check runs on the ninth
    // cycle after the failure.
    if (back_off_ > 0) {
        --back_off_;
        return;
    }
    check_access();
}

void NotifWatcher::check_access() {
    log_("notif: memeriksa izin akses");
    // A failure to open is treated like a failed request: error status and the short back-off.
    if (std::optional<std::string> error = monitor_.open()) {
        log_("notif: listener tidak tersedia: " + log_text(*error));
        emit_status("error");
        back_off_ = kBackOff;
        return;
    }
    // The desktop keeps no per-program consent to ask about first; the bus decides on request.
    log_("notif: GetAccessStatus=unspecified");
    MonitorAnswer answer = monitor_.become_monitor();
    std::string_view status;
    switch (answer.kind) {
        case MonitorAnswer::Kind::NoAnswer:
            log_("notif: RequestAccess tidak merespons dalam 20 dtk");
            emit_status("error");
            // An unanswered request waits kNoAnswerBackOff cycles, longer than the other failures.
            back_off_ = kNoAnswerBackOff;
            monitor_.close();
            return;
        case MonitorAnswer::Kind::Failed:
            log_("notif: RequestAccess gagal: " + log_text(answer.error));
            emit_status("error");
            back_off_ = kBackOff;
            monitor_.close();
            return;
        case MonitorAnswer::Kind::Denied:
            status = "denied";
            break;
        case MonitorAnswer::Kind::Allowed:
            status = "allowed";
            break;
    }
    log_("notif: status=" + std::string(status));
    emit_status(status);
    if (answer.kind == MonitorAnswer::Kind::Allowed) {
        // The first list() after a check only primes, so notifications already on screen are not
        // reported as new.
        list();
    } else {
        back_off_ = kBackOff;
        monitor_.close();
    }
}

void NotifWatcher::list() {
    std::optional<std::vector<BusCopy>> copies = monitor_.drain();
    if (!copies) {
        // The bus dropped the monitor: nothing would arrive while the page still shows
        // "allowed", so start over with a fresh check next cycle.
        forget();
        monitor_.close();
        return;
    }
    // take() pairs each Notify call with the server's reply and returns only the calls the server
    // accepted. take_let_go() returns the count of calls dropped at the pending cap since the last
    // call, so each drop is logged once.
    std::vector<AcceptedNotify> accepted = pairing_.take(std::move(*copies), now_());
    if (std::size_t let_go = pairing_.take_let_go())
        log_("notif: " + std::to_string(let_go) + " panggilan Notify dilewatkan: " +
             std::to_string(NotifyPairing::kMaxPending) + " masih menunggu jawaban");
    // emit is read before primed_ is set, so the drain right after a fresh check or a forget()
    // records only.
    bool emit = primed_;
    primed_ = true;
    listening_ = true;
    if (!emit) return;
    for (const AcceptedNotify& n : accepted) {
        std::optional<std::string> app = notification_app(n.call.app_name, n.call.desktop_entry);
        // A notification with neither an app name nor a desktop-entry hint is dropped.
        if (!app) continue;
        log_("notif: baru dari '" + log_text(*app) + "' (judul " +
             std::to_string(decode_utf8(n.call.title).size()) + " huruf)");
        json item = json::object();
        item["id"] = n.id;
        item["app"] = std::move(*app);
        item["title"] = n.call.title;
        item["text"] = n.call.text;
        item["ts"] = n.at_ms < 0 ? 0 : n.at_ms;
        (void)events_.emit(event::kNotifNew, std::move(item));
    }
}

void start_notif_thread(EventSink& events, NotifEnabled& enabled,
                        NotificationMonitorFactory make_monitor) {
    try {
        // The thread is detached and loops forever, so `events` and `enabled` must outlive the
        // process's use of them. Constructing std::thread throws std::system_error when no thread
        // can be started.
        std::thread([&events, &enabled, make_monitor = std::move(make_monitor)] {
            // set() bypasses ask(), so forcing the feature on at start counts no fresh start.
            if (process_env(kNotifTestVariable)) enabled.set(true);
            std::unique_ptr<NotificationMonitor> monitor = make_monitor();
            NotifWatcher watcher(*monitor, enabled, events, wall_clock_ms,
                                 [](std::string_view line) { debug_log(line); });
            for (;;) {
                // The sleep comes before the cycle, so the first access check runs one period
                // after start.
                std::this_thread::sleep_for(NotifWatcher::kPeriod);
                watcher.cycle();
            }
        }).detach();
    } catch (const std::system_error&) {
        fail_fast("failed to spawn thread");
    }
}

}  // namespace nimbara
