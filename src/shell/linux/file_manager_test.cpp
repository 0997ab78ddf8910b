/*
 * Checks that GioOpener::reveal hands the session bus's file manager an absolute, percent-escaped
 * file URI for a relative path. FakeFileManager claims the FileManager1 name from a thread with
 * its own main context and records each ShowItems URI under a mutex. The test reveals a file with
 * a space in its name from inside a temporary folder and compares the single recorded URI.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "shell/linux/display_test_support.hpp"
#include "shell/linux/gio_opener.hpp"

namespace nimbara {
namespace {

namespace fs = std::filesystem;

constexpr const char* kInterface = R"(<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems">
      <arg type="as" name="URIs" direction="in"/>
      <arg type="s" name="StartupId" direction="in"/>
    </method>
  </interface>
</node>)";

// A file manager on the session bus that remembers what it was asked to show. It serves from a
// thread of its own, because the opener waits for the answer on the calling thread.
class FakeFileManager {
  public:
    // Waits until run has set ready_, so serving() already holds its final answer when the
    // constructor returns.
    FakeFileManager() {
        thread_ = std::thread([this] { run(); });
        while (!ready_) std::this_thread::yield();
    }
    ~FakeFileManager() {
        g_main_loop_quit(loop_);
        thread_.join();
    }
    bool serving() const { return serving_; }
    std::vector<std::string> shown() {
        std::lock_guard lock(mutex_);
        return shown_;
    }

  private:
    void run() {
        GMainContext* ctx = g_main_context_new();
        // Pushed before the connection is made and the object registered, so incoming calls are
        // dispatched to this thread's loop and not the test's.
        g_main_context_push_thread_default(ctx);
        loop_ = g_main_loop_new(ctx, FALSE);
        // A private connection, not the shared one the opener gets, so the opener's call travels
        // through the bus daemon to this thread.
        GDBusConnection* conn = g_dbus_connection_new_for_address_sync(
            g_getenv("DBUS_SESSION_BUS_ADDRESS"),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (conn) {
            GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
            static const GDBusInterfaceVTable vtable{
                &FakeFileManager::on_call, nullptr, nullptr, {}};
            g_dbus_connection_register_object(conn, "/org/freedesktop/FileManager1",
                                              node->interfaces[0], &vtable, this, nullptr, nullptr);
            // Flag 4 asks the daemon not to queue the request, and reply 1 means this connection
            // became the primary owner.
            GVariant* r = g_dbus_connection_call_sync(
                conn, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "RequestName", g_variant_new("(su)", "org.freedesktop.FileManager1", 4u),
                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
            if (r) {
                guint32 code = 0;
                g_variant_get(r, "(u)", &code);
                serving_ = code == 1;
                g_variant_unref(r);
            }
            g_dbus_node_info_unref(node);
        }
        // Set even when the connection or the name failed, so the constructor never waits forever
        // and serving() reports false.
        ready_ = true;
        if (serving_) g_main_loop_run(loop_);
        if (conn) g_object_unref(conn);
        g_main_loop_unref(loop_);
        g_main_context_pop_thread_default(ctx);
        g_main_context_unref(ctx);
    }

    // Every call gets an empty reply; the startup id is read but not kept.
    static void on_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                        GVariant* params, GDBusMethodInvocation* invocation, gpointer self) {
        auto* fm = static_cast<FakeFileManager*>(self);
        if (std::string(method) == "ShowItems") {
            GVariantIter* uris = nullptr;
            const char* startup = nullptr;
            g_variant_get(params, "(as&s)", &uris, &startup);
            const char* uri = nullptr;
            // Needed because this runs on the fake's thread while the test reads shown() from its
            // own.
            std::lock_guard lock(fm->mutex_);
            while (g_variant_iter_loop(uris, "&s", &uri)) fm->shown_.emplace_back(uri);
            g_variant_iter_free(uris);
        }
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    std::thread thread_;
    GMainLoop* loop_ = nullptr;
    std::atomic<bool> ready_{false}, serving_{false};
    std::mutex mutex_;
    std::vector<std::string> shown_;
};

TEST(FileManagerReveal, ShowItemsGetsTheAbsoluteItemAddress) {
    if (!g_getenv("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "needs a session bus (run under dbus-run-session)";
    FakeFileManager fm;
    ASSERT_TRUE(fm.serving()) << "another file manager owns the name on this bus";

    char tmpl[] = "/tmp/nimbara-reveal-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    fs::path dir = tmpl;
    // The space checks that reveal escapes it as %20.
    std::ofstream(dir / "a b.txt") << "x";
    fs::path cwd = fs::current_path();
    // Makes the relative name below resolve inside the temporary folder; the old folder is
    // restored before any assertion can return early.
    fs::current_path(dir);

    GioOpener opener;
    Status s = opener.reveal("a b.txt");
    fs::current_path(cwd);
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_EQ(fm.shown(), std::vector<std::string>{"file://" + dir.string() + "/a%20b.txt"});
    fs::remove_all(dir);
}

}  // namespace
}  // namespace nimbara
