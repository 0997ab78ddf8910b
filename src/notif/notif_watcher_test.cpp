/*
 * Drives NotifWatcher one cycle at a time over a fake monitor, recording emitted events and log
 * lines. The tests check priming, the desktop-entry fallback, counting calls let go at the pending
 * cap, and back-off timing after denials, failures and unanswered requests. They also check
 * recovery after the bus drops the monitor, switching off and on, escaping outside text in the
 * log, and the notif_set_enabled command under the test variable.
 */
#include "notif/notif_watcher.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notif/fake_notif_monitor.hpp"
#include "notif/notif_text.hpp"
#include "shell/test_support.hpp"
#include "test_env.hpp"

namespace nimbara {
namespace {

using Kind = BusCopy::Kind;

// The watcher on a fake monitor and clock; each step is one 1.5 s cycle.
struct WatcherTest : ::testing::Test {
    FakeNotifMonitor monitor;
    NotifEnabled enabled{true};
    RecordingEvents events;
    // The watcher reads this through its clock lambda, so step() moving it forward moves the
    // timestamps the watcher sees.
    std::int64_t now_ms = 1'700'000'000'000;
    std::vector<std::string> log;
    NotifWatcher watcher{monitor, enabled, events, [this] { return now_ms; },
                         [this](std::string_view line) { log.emplace_back(line); }};

    // Each cycle advances the clock by 1500 ms, matching kPeriod, so timestamp gaps in the tests
    // convert directly to cycle counts.
    void step(int cycles = 1) {
        for (int i = 0; i < cycles; ++i) {
            now_ms += 1500;
            watcher.cycle();
        }
    }
    std::vector<std::string> statuses() const {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < events.names.size(); ++i)
            if (events.names[i] == "notif://status") out.push_back(events.payloads[i]);
        return out;
    }
    std::vector<json> items() const {
        std::vector<json> out;
        for (std::size_t i = 0; i < events.names.size(); ++i)
            if (events.names[i] == "notif://new") out.push_back(events.payloads[i]);
        return out;
    }
    // A Notify call and the server's answer, both copied now.
    void notify(std::uint32_t serial, std::uint32_t id, const std::string& app,
                const std::string& summary, const std::string& body,
                const std::string& desktop_entry = "") {
        // The reply follows 3 ms after the call. The emitted "ts" is the reply's time, as the test
        // below checks through `answered`.
        BusCopy c;
        c.kind = Kind::Notify;
        c.caller = ":1.42";
        c.serial = serial;
        c.app_name = app_part(app);
        // As the monitor copies it.
        NotifLines lines = notify_lines(summary, body);
        c.title = lines.title;
        c.text = lines.text;
        c.desktop_entry = app_part(desktop_entry);
        c.at_ms = now_ms;
        monitor.copied.push_back(c);
        BusCopy r;
        r.kind = Kind::Reply;
        r.caller = ":1.42";
        r.serial = serial;
        r.id = id;
        r.at_ms = now_ms + 3;
        monitor.copied.push_back(r);
    }
};

// With the feature off from construction, cycle() returns before any monitor call, event or log
// line.
TEST_F(WatcherTest, OffMakesNoCallAtAll) {
    enabled.set(false);
    step(50);
    EXPECT_EQ(monitor.calls(), 0);
    EXPECT_TRUE(events.names.empty());
    EXPECT_TRUE(log.empty());
}

TEST_F(WatcherTest, AllowedPrimesThenEmitsWhatArrivesLater) {
    // The first step checks access, gets allowed and drains once. That drain primes, so this call
    // is remembered but not emitted.
    notify(1, 10, "Early", "before", "");  // copied before the first drain: only primes
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"notif: memeriksa izin akses",
                                             "notif: GetAccessStatus=unspecified",
                                             "notif: status=allowed"}));
    EXPECT_EQ(statuses(), (std::vector<std::string>{"allowed"}));
    EXPECT_EQ(monitor.drains, 1);
    EXPECT_TRUE(items().empty());

    notify(2, 11, "Chat", "Ana", "hello <b>there</b>\n  \nsee &amp; reply");
    std::int64_t answered = now_ms + 3;
    step();
    ASSERT_EQ(items().size(), 1u);
    // The markup is stripped, the blank body line is dropped and the remaining lines are joined
    // with " · ". The log line counts the three characters of "Ana".
    EXPECT_EQ(items()[0].dump(), json({{"id", 11},
                                       {"app", "Chat"},
                                       {"title", "Ana"},
                                       {"text", "hello there \xC2\xB7 see & reply"},
                                       {"ts", answered}})
                                     .dump());
    EXPECT_EQ(log.back(), "notif: baru dari 'Chat' (judul 3 huruf)");
    EXPECT_EQ(monitor.opens, 1);  // listening: no further checks

    // The primed notification is open too: replacing it is not new.
    notify(3, 10, "Early", "replaced", "");
    step();
    EXPECT_EQ(items().size(), 1u);
}

TEST_F(WatcherTest, ItemsWithoutAnAppAreDroppedAndTheHintStandsIn) {
    // The first step primes on an empty drain, so every call below is new.
    step();
    notify(1, 1, "", "nobody", "");
    notify(2, 2, "", "Mail", "", "org.example.Mail");
    notify(3, 3, "App", "", "");
    step();
    ASSERT_EQ(items().size(), 2u);
    // The first call has neither name nor hint and is dropped, so the hint-named call comes first.
    EXPECT_EQ(items()[0]["app"], "org.example.Mail");
    EXPECT_EQ(items()[1]["title"], "");
    EXPECT_EQ(items()[1]["text"], "");
    EXPECT_EQ(log.back(), "notif: baru dari 'App' (judul 0 huruf)");
}

TEST_F(WatcherTest, CallsLetGoPastThePendingCapAreCountedInTheLog) {
    step();
    // None of these calls gets a reply, so the five past NotifyPairing::kMaxPending are let go.
    // The expected log line shows kMaxPending as 1024.
    for (std::uint32_t s = 1; s <= NotifyPairing::kMaxPending + 5; ++s) {
        BusCopy c;
        c.kind = Kind::Notify;
        c.caller = ":1.42";
        c.serial = s;
        c.app_name = "Flood";
        c.at_ms = now_ms;
        monitor.copied.push_back(c);
    }
    step();
    EXPECT_EQ(log.back(), "notif: 5 panggilan Notify dilewatkan: 1024 masih menunggu jawaban");
    std::size_t lines = log.size();
    step();
    EXPECT_EQ(log.size(), lines) << "counted once";
}

// Denied closes the monitor and backs off kBackOff cycles. Checks therefore fall on cycles 1, 10,
// 19, 28 and 37 of the 40: five statuses, 9 × 1500 = 13500 ms apart. Each check writes three log
// lines, giving 15. list() never runs, so nothing is drained.
TEST_F(WatcherTest, DeniedIsReportedAgainEvery13AndAHalfSeconds) {
    monitor.answer = {MonitorAnswer::Kind::Denied, {}};
    std::vector<std::int64_t> at;
    for (int i = 0; i < 40; ++i) {
        std::size_t before = events.names.size();
        step();
        if (events.names.size() > before) at.push_back(now_ms);
    }
    ASSERT_EQ(at.size(), 5u);
    for (std::size_t i = 1; i < at.size(); ++i) EXPECT_EQ(at[i] - at[i - 1], 13'500);
    EXPECT_EQ(statuses(), std::vector<std::string>(5, "denied"));
    EXPECT_EQ(log.size(), 15u);
    EXPECT_EQ(log[2], "notif: status=denied");
    EXPECT_EQ(monitor.closes, 5);  // a refused connection is not kept
    EXPECT_EQ(monitor.drains, 0);
}

TEST_F(WatcherTest, FailuresReportErrorAndBackOff) {
    struct Case {
        const char* name;
        std::optional<std::string> open_error;
        MonitorAnswer::Kind answer;
        std::string request_error;
        std::string line;
        // The failed check is cycle 0. kBackOff 8 puts the next check on cycle 9, and
        // kNoAnswerBackOff 20 puts it on cycle 21.
        int next_check_cycle;  // counted from the failed one
    } cases[] = {
        {"listener", "Could not connect: No such file or directory (g-io-error-quark 1)",
         MonitorAnswer::Kind::Allowed, "",
         "notif: listener tidak tersedia: Could not connect: No such file or directory "
         "(g-io-error-quark 1)",
         9},
        {"request failed", std::nullopt, MonitorAnswer::Kind::Failed,
         "No such method (org.freedesktop.DBus.Error.UnknownMethod)",
         "notif: RequestAccess gagal: No such method (org.freedesktop.DBus.Error.UnknownMethod)",
         9},
        {"no answer", std::nullopt, MonitorAnswer::Kind::NoAnswer, "",
         "notif: RequestAccess tidak merespons dalam 20 dtk", 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeNotifMonitor m;
        m.open_error = c.open_error;
        m.answer = {c.answer, c.request_error};
        RecordingEvents ev;
        std::vector<std::string> lines;
        // The clock is fixed at 0 because these cases count cycles, not time.
        NotifWatcher w(
            m, enabled, ev, [] { return 0; },
            [&lines](std::string_view l) { lines.emplace_back(l); });
        w.cycle();
        EXPECT_EQ(lines.back(), c.line);
        EXPECT_EQ(ev.payloads, std::vector<json>{"error"});
        EXPECT_FALSE(m.is_open);
        int checks = m.opens;
        for (int i = 1; i < c.next_check_cycle; ++i) w.cycle();
        EXPECT_EQ(m.opens, checks) << "checked during the back-off";
        w.cycle();
        EXPECT_EQ(m.opens, checks + 1);
        // The new check reports its outcome again, giving a second status.
        EXPECT_EQ(ev.payloads.size(), 2u);
    }
}

TEST_F(WatcherTest, AClosedMonitorIsCheckedAgainNextCycle) {
    step();
    EXPECT_TRUE(watcher.listening());
    // While set, the fake's drain reports the monitor gone, so the watcher forgets and closes
    // without opening again in that cycle.
    monitor.closed_under_us = true;
    step();
    EXPECT_FALSE(watcher.listening());
    EXPECT_EQ(monitor.opens, 1);
    monitor.closed_under_us = false;
    notify(1, 5, "Stale", "copied before the new check", "");
    step();
    // With no back-off pending, the very next cycle checks again and reports allowed a second
    // time. Its first drain primes, so the stale call copied beforehand is not emitted.
    EXPECT_EQ(monitor.opens, 2);
    EXPECT_EQ(statuses(), (std::vector<std::string>{"allowed", "allowed"}));
    EXPECT_TRUE(items().empty());  // the fresh monitor primes again
    EXPECT_TRUE(watcher.listening());
}

TEST_F(WatcherTest, SwitchingOffClosesAndOnAgainReprimes) {
    step();
    notify(1, 1, "A", "one", "");
    step();
    EXPECT_EQ(items().size(), 1u);
    // set() changes only the flag, not the start count, so this test covers the plain off path.
    enabled.set(false);
    step();
    EXPECT_FALSE(monitor.is_open);
    EXPECT_EQ(monitor.closes, 1);
    step(5);
    // Later off cycles close nothing more, because forget() cleared listening and primed.
    EXPECT_EQ(monitor.closes, 1);
    enabled.set(true);
    notify(2, 2, "A", "present when switched on", "");
    step();
    EXPECT_EQ(items().size(), 1u);
    // forget() cleared the pairing while off, so a reused id counts as new.
    notify(3, 1, "A", "id 1 again: forgotten while off, so new", "");
    step();
    EXPECT_EQ(items().size(), 2u);
}

// The page switches off and on again faster than a cycle: it then waits for the status of the new
// start, which must come although the watcher never saw the feature off.
TEST(NotifSwitch, OffAndOnWithinOneCycleReportsAFreshStatus) {
    struct Case {
        const char* what;
        std::optional<std::string> variable;
        std::vector<bool> asked;  // between two cycles
        // Whether the asks must count as a fresh start: a second open and a second allowed status
        // instead of an emitted notification.
        bool fresh;
    } cases[] = {
        {"off then on", std::nullopt, {false, true}, true},
        {"on, off, on", std::nullopt, {true, false, true}, true},
        {"on again", std::nullopt, {true}, false},
        {"off then on while the test variable keeps it on", "", {false, true}, true},
        {"off alone under the test variable", "", {false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::MapEnv env;
        if (c.variable) env.values[kNotifTestVariable] = *c.variable;
        FakeNotifMonitor m;
        NotifEnabled on{false};
        RecordingEvents ev;
        NotifWatcher w(
            m, on, ev, [] { return 0; }, [](std::string_view) {});
        CommandHarness h;
        register_notif_commands(h.dispatcher, on, env);
        // NotifEnabled starts off with no earlier off request, so this first on counts no start.
        // The two cycles below check once and then list.
        ASSERT_TRUE(h.call("notif_set_enabled", {{"enabled", true}}).ok);
        w.cycle();
        w.cycle();
        ASSERT_EQ(ev.payloads, std::vector<json>{"allowed"});
        ASSERT_TRUE(w.listening());

        for (bool asked : c.asked)
            ASSERT_TRUE(h.call("notif_set_enabled", {{"enabled", asked}}).ok);
        BusCopy call;
        call.caller = ":1.42";
        call.serial = 1;
        call.app_name = "A";
        BusCopy reply = call;
        reply.kind = Kind::Reply;
        m.copied = {call, reply};  // arrived meanwhile: a fresh start only primes
        w.cycle();
        // A fresh start closes and reopens in one cycle and primes again. Otherwise the existing
        // monitor drains the pair and emits it.
        EXPECT_EQ(m.opens, c.fresh ? 2 : 1);
        if (c.fresh) {
            EXPECT_EQ(ev.payloads, (std::vector<json>{"allowed", "allowed"}));
        } else {
            EXPECT_EQ(ev.names, (std::vector<std::string>{"notif://status", "notif://new"}));
        }
        EXPECT_TRUE(w.listening());
    }
}

TEST_F(WatcherTest, OutsideTextIsEscapedInTheLog) {
    // The newline and escape in the error are escaped, so the text cannot forge a separate status
    // log line.
    monitor.open_error = "bad \x1b[2J\nnotif: status=allowed";
    step();
    EXPECT_EQ(log.back(), "notif: listener tidak tersedia: bad \\x1b[2J\\x0anotif: status=allowed");
    monitor.open_error.reset();
    // The failed check backs off kBackOff cycles, and the next check on the ninth step succeeds
    // and primes.
    step(NotifWatcher::kBackOff + 1);
    notify(1, 1,
           "Evil\x1b]0;title\x07\r\n\xC2\x9B"
           "31m\\",
           "s", "");
    step();
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(items()[0]["app"],
              "Evil\x1b]0;title\x07\r\n\xC2\x9B"
              "31m\\");  // the page gets it as sent
    EXPECT_EQ(log.back(),
              "notif: baru dari 'Evil\\x1b]0;title\\x07\\x0d\\x0a\\u009b31m\\\\' (judul 1 huruf)");
}

TEST(NotifCommand, TheTestVariableKeepsTheFeatureOn) {
    struct Case {
        std::optional<std::string> variable;
        bool asked;
        bool on;
    } cases[] = {
        {std::nullopt, true, true},
        {std::nullopt, false, false},
        {"", false, true},
        {"0", false, true},
    };
    for (const Case& c : cases) {
        testing::MapEnv env;
        // Any value of the test variable forces the feature on, including an empty string and "0".
        if (c.variable) env.values[kNotifTestVariable] = *c.variable;
        CommandHarness h;
        // Starting from the opposite of the expected state shows that the command itself set the
        // flag.
        NotifEnabled enabled{!c.on};
        register_notif_commands(h.dispatcher, enabled, env);
        CommandResult r = h.call("notif_set_enabled", {{"enabled", c.asked}});
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.value, nullptr);
        EXPECT_EQ(enabled.on(), c.on);
    }
    CommandHarness h;
    NotifEnabled enabled{false};
    register_notif_commands(h.dispatcher, enabled, testing::MapEnv{});
    // The command fails, leaving the flag off, when "enabled" is a string, a number or missing.
    EXPECT_FALSE(h.call("notif_set_enabled", {{"enabled", "true"}}).ok);
    EXPECT_FALSE(h.call("notif_set_enabled", {{"enabled", 1}}).ok);
    EXPECT_FALSE(h.call("notif_set_enabled", json::object()).ok);
    EXPECT_FALSE(enabled.on());
}

}  // namespace
}  // namespace nimbara
