/*
 * Tests the monitor against a real test bus, with a fake notification server running as a child
 * process. Notifications are sent by running notify-send, gdbus or dbus-send as children whose
 * session bus is the test bus. The watcher is cycled until it emits events, and the tests check
 * its events and log lines. Other tests cover a bus that refuses monitoring, an address with
 * nothing behind it, and a socket that accepts a connection and then stays silent until the time
 * limit.
 */
#include "notif/linux/dbus_notif_monitor.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "child_process.hpp"
#include "fake_mpris.hpp"
#include "notif/notif_watcher.hpp"
#include "shell/test_support.hpp"

namespace nimbara {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::TestBus;

// Runs a program to its end with the bus as its session bus; its standard output.
std::string run(const TestBus& bus, std::vector<std::string> argv) {
    // g_spawn_sync wants a null-terminated char* array; the pointers stay valid because argv is
    // this function's own copy.
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    // Copies the environment and overwrites the session bus address, so that the child talks to
    // the test bus and not the desktop's.
    gchar** env = g_get_environ();
    env = g_environ_setenv(env, "DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), TRUE);
    gchar* out = nullptr;
    gint status = 0;
    GError* error = nullptr;
    // Waits for the child to end, searching PATH for it, and captures only its standard output; a
    // failure to spawn fails the test but still returns an empty string.
    bool ran = g_spawn_sync(nullptr, args.data(), env, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out,
                            nullptr, &status, &error);
    g_strfreev(env);
    EXPECT_TRUE(ran) << (error ? error->message : "");
    if (error) g_error_free(error);
    std::string text = out ? out : "";
    g_free(out);
    return text;
}

// Notify through gdbus, for arguments notify-send cannot give (an empty app, summary or body, hints
// of our choosing, wrong types).
void gdbus_notify(const TestBus& bus, std::vector<std::string> args) {
    std::vector<std::string> argv{"gdbus",         "call",
                                  "--address",     bus.address(),
                                  "--dest",        "org.freedesktop.Notifications",
                                  "--object-path", "/org/freedesktop/Notifications",
                                  "--method",      "org.freedesktop.Notifications.Notify"};
    // The caller's arguments follow in Notify's order: app name, replaced id, icon, summary, body,
    // actions, hints, timeout.
    argv.insert(argv.end(), args.begin(), args.end());
    run(bus, argv);
}

class FakeNotificationServer {
  public:
    explicit FakeNotificationServer(const TestBus& bus)
        : child_({NIMBARA_PYTHON, NIMBARA_FAKES_DIR "/notification_server.py", "--address",
                  bus.address()}) {
        // Waiting for the ready line makes sure the server owns its name before any test sends to
        // it.
        EXPECT_EQ(child_.read_line(10s), R"({"ready": true})");
    }
    void close(std::uint32_t id) {
        child_.write_line("{\"close\": " + std::to_string(id) + "}");
        // Other lines are skipped until the acknowledgement arrives, so the closing has gone out
        // on the bus before the test goes on.
        while (child_.read_line(10s).find("ack") == std::string::npos) {
        }
    }

  private:
    ChildProcess child_;
};

struct NotifBusTest : ::testing::Test {
    TestBus bus;
    // Kept in an optional so that a test can destroy the server and start a new one on the same
    // bus.
    std::optional<FakeNotificationServer> server{std::in_place, bus};
    NotifEnabled enabled{true};
    RecordingEvents events;
    std::vector<std::string> log;
    // Declared before the watcher that is built from it, so it is constructed before the watcher
    // and destroyed after it.
    DbusNotifMonitor monitor{bus.address()};
    NotifWatcher watcher{monitor, enabled, events, wall_clock_ms,
                         [this](std::string_view line) { log.emplace_back(line); }};

    std::vector<json> items() const {
        std::vector<json> out;
        for (std::size_t i = 0; i < events.names.size(); ++i)
            if (events.names[i] == "notif://new") out.push_back(events.payloads[i]);
        return out;
    }
    // Cycles (without the sleep) until `count` items have arrived, or a few seconds passed.
    std::vector<json> cycle_until(std::size_t count) {
        // At most 100 rounds of 30 ms each, so a missing item fails the test after about three
        // seconds.
        for (int i = 0; i < 100 && items().size() < count; ++i) {
            watcher.cycle();
            std::this_thread::sleep_for(30ms);
        }
        return items();
    }
    // Cycles long enough for anything on its way to have arrived.
    void settle() {
        // Sleeps before each cycle, so that the last cycle still drains anything sent just before
        // settle was called.
        for (int i = 0; i < 10; ++i) {
            std::this_thread::sleep_for(30ms);
            watcher.cycle();
        }
    }
    void notify_send(std::vector<std::string> args) {
        args.insert(args.begin(), "notify-send");
        run(bus, args);
    }
};

TEST_F(NotifBusTest, NotificationsAfterTheMonitorStartsArriveWithTheirTexts) {
    notify_send({"-a", "Before", "sent before allowed"});
    // The first cycle opens the monitor. A notification sent before that is never seen, so the
    // only event is the status.
    watcher.cycle();
    EXPECT_EQ(events.names, std::vector<std::string>{"notif://status"});
    EXPECT_EQ(events.payloads, std::vector<json>{"allowed"});
    EXPECT_EQ(log, (std::vector<std::string>{"notif: memeriksa izin akses",
                                             "notif: GetAccessStatus=unspecified",
                                             "notif: status=allowed"}));

    std::int64_t before = wall_clock_ms();
    // The line made only of spaces is dropped, and the two remaining lines are joined with a
    // separator.
    notify_send({"-a", "Chat", "Ana", "first\n   \nthird"});
    notify_send({"-a", "Mail", "Markup", "<b>bold</b> &amp; <a href=\"https://x.test\">link</a>"});
    // An empty app name with a desktop-entry hint: the app shown comes from the hint.
    gdbus_notify(bus, {"", "0", "", "", "", "[]", "{'desktop-entry': <'org.example.Mail'>}", "5"});
    gdbus_notify(bus, {"Blank", "0", "", "", "", "[]", "{}", "5"});
    std::vector<json> got = cycle_until(4);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0]["app"], "Chat");
    EXPECT_EQ(got[0]["title"], "Ana");
    EXPECT_EQ(got[0]["text"], "first \xC2\xB7 third");
    EXPECT_GE(got[0]["ts"].get<std::int64_t>(), before);
    EXPECT_LE(got[0]["ts"].get<std::int64_t>(), wall_clock_ms());
    EXPECT_EQ(got[1]["text"], "bold & link");
    EXPECT_EQ(got[2]["app"], "org.example.Mail");
    EXPECT_EQ(got[3]["app"], "Blank");
    EXPECT_EQ(got[3]["title"], "");
    EXPECT_EQ(got[3]["text"], "");
    std::vector<std::string> keys;
    for (const auto& [key, value] : got[0].items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "app", "title", "text", "ts"}));
    // The log gives the title's length, not its text.
    EXPECT_EQ(log.back(), "notif: baru dari 'Blank' (judul 0 huruf)");
    EXPECT_TRUE(watcher.listening());
}

TEST_F(NotifBusTest, AReplacementCountsOnlyAfterTheOriginalClosed) {
    watcher.cycle();
    // The -p option prints the id the server gave; the trailing newline is stripped before the id
    // is used.
    std::string id = run(bus, {"notify-send", "-p", "-a", "Clock", "Timer", "1 minute"});
    id.erase(id.find_last_not_of('\n') + 1);
    ASSERT_EQ(cycle_until(1).size(), 1u);
    EXPECT_EQ(items()[0]["id"], std::stoul(id));

    notify_send({"-r", id, "-a", "Clock", "Timer", "2 minutes"});
    settle();
    EXPECT_EQ(items().size(), 1u) << "a replacement of an open notification is not new";

    // Once the server has closed the id, a replacement that reuses it counts as a new
    // notification.
    server->close(static_cast<std::uint32_t>(std::stoul(id)));
    notify_send({"-r", id, "-a", "Clock", "Timer", "done"});
    ASSERT_EQ(cycle_until(2).size(), 2u);
    EXPECT_EQ(items()[1]["id"], std::stoul(id));
    EXPECT_EQ(items()[1]["text"], "done");
}

// A notification daemon restarted: the new one numbers from 1 again and never closes the old ids.
TEST_F(NotifBusTest, ANewServerStartsWithNothingOpen) {
    watcher.cycle();
    notify_send({"-a", "Mail", "first"});
    ASSERT_EQ(cycle_until(1).size(), 1u);
    // Destroying the child makes the name change owners. The new server numbers from 1 again, so
    // its id 1 must count as new even though the old id 1 was never closed.
    server.reset();
    server.emplace(bus);
    notify_send({"-a", "Mail", "second"});
    notify_send({"-a", "Mail", "third"});
    std::vector<json> got = cycle_until(3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0]["id"], 1);
    EXPECT_EQ(got[1]["title"], "second");
    EXPECT_EQ(got[1]["id"], 1);
    EXPECT_EQ(got[2]["title"], "third");
    EXPECT_EQ(got[2]["id"], 2);

    notify_send({"-r", "1", "-a", "Mail", "second, replaced"});
    settle();
    EXPECT_EQ(items().size(), 3u) << "a replacement on the new server is not new";
}

TEST_F(NotifBusTest, OddCallsAreDroppedAndTheMonitorStays) {
    watcher.cycle();
    // Six strings do not match Notify's signature, and the three-argument gdbus call is short as
    // well; copy_of drops both, and the watcher must keep listening afterwards.
    run(bus, {"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.Notifications",
              "/org/freedesktop/Notifications", "org.freedesktop.Notifications.Notify",
              "string:Odd", "uint32:0", "string:", "string:wrong", "string:types", "string:five"});
    gdbus_notify(bus, {"Short", "0", ""});
    settle();
    EXPECT_TRUE(items().empty());
    notify_send({"-a", "After", "still watching"});
    ASSERT_EQ(cycle_until(1).size(), 1u);
    EXPECT_EQ(items()[0]["app"], "After");
}

TEST(NotifBus, ABusThatRefusesMonitoringGivesDenied) {
    // A bus configured to refuse BecomeMonitor: the watcher reports denied and backs off for its
    // full interval.
    TestBus bus(NIMBARA_FAKES_DIR "/no_monitoring_bus.conf");
    NotifEnabled enabled{true};
    RecordingEvents events;
    DbusNotifMonitor monitor(bus.address());
    NotifWatcher watcher(monitor, enabled, events, wall_clock_ms, [](std::string_view) {});
    watcher.cycle();
    EXPECT_EQ(events.payloads, std::vector<json>{"denied"});
    EXPECT_EQ(watcher.back_off(), NotifWatcher::kBackOff);
}

TEST(NotifBus, ABadAddressGivesError) {
    NotifEnabled enabled{true};
    RecordingEvents events;
    std::vector<std::string> log;
    DbusNotifMonitor monitor("unix:path=/nonexistent/nimbara-bus");
    NotifWatcher watcher(monitor, enabled, events, wall_clock_ms,
                         [&log](std::string_view line) { log.emplace_back(line); });
    watcher.cycle();
    EXPECT_EQ(events.payloads, std::vector<json>{"error"});
    ASSERT_EQ(log.size(), 2u);
    // The second log line holds the error text, which describe_error builds from the message
    // followed by the error domain and code.
    EXPECT_EQ(log[1].rfind("notif: listener tidak tersedia: ", 0), 0u) << log[1];
    EXPECT_NE(log[1].find(" (g-io-error-quark "), std::string::npos) << log[1];
}

// A bus that takes the connection and then never speaks: opening gives up at the limit.
TEST(NotifBus, ASilentBusIsGivenUpOnAtTheLimit) {
    std::string path = ::testing::TempDir() + "nimbara-silent-bus-" + std::to_string(getpid());
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must fit in sun_path with room left for a terminating zero. path.copy writes no
    // terminator, so it relies on the zeroed address.
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    path.copy(address.sun_path, path.size());
    // Removes a socket left over from an earlier run, which would make bind fail.
    unlink(path.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(listener, 4), 0);

    // The kernel queues the connection without accepting it, so the authentication handshake gets
    // no answer, and open can only finish through its own 300 ms timer.
    DbusNotifMonitor monitor("unix:path=" + path, wall_clock_ms, 300ms);
    auto start = std::chrono::steady_clock::now();
    std::optional<std::string> error = monitor.open();
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(error, "Timeout was reached (g-io-error-quark 24)");
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 5s);
    // A failed open leaves no connection, so drain reports a closed connection.
    EXPECT_EQ(monitor.drain(), std::nullopt);
    close(listener);
    unlink(path.c_str());
}

}  // namespace
}  // namespace nimbara
