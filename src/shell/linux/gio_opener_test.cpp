/*
 * Tests GioOpener and the autostart entry inside a sandboxed XDG world. A global gtest environment
 * builds temporary data and config folders whose only application is a logging stub, makes it the
 * default for http, https, text/plain and folders, and points the XDG variables at them before any
 * test runs. Each opener test deletes the stub's log first, calls the opener, then polls the log,
 * because the stub runs as a separate process and writes later. The autostart test instead loads
 * the generated entry with GDesktopAppInfo and launches it, checking that GLib starts the program
 * with no arguments from awkward paths.
 */
#include "shell/linux/gio_opener.hpp"

#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "shell/test_support.hpp"
#include "shell/xdg_autostart.hpp"

namespace nimbara {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A world of XDG folders where the only application is a stub that writes each argument it gets
// to a log, and it is the default for web addresses, text files and folders. The system's own
// applications are out of sight, so nothing real is ever launched.
class StubHandlers : public ::testing::Environment {
  public:
    // Static so the fixture and the tests can read the paths SetUp chose: root is the mkdtemp
    // folder, and log is the file the stub appends to.
    static inline fs::path root, log;

    void SetUp() override {
        // mkdtemp rewrites the six X's in place, so the template must be a writable array, not a
        // string literal.
        char tmpl[] = "/tmp/nimbara-opener-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        log = root / "opened.log";
        fs::create_directories(root / "data/applications");
        fs::create_directories(root / "config");
        fs::create_directories(root / "system");
        // Only the system's MIME database is borrowed, linked under the folder XDG_DATA_DIRS will
        // name, so GIO can still type a .txt file or a folder without seeing any system
        // application.
        fs::create_symlink("/usr/share/mime", root / "system/mime");

        fs::path stub = root / "stub.sh";
        // The stub prints each argument on its own line, so a launch with one argument adds
        // exactly one line to the log.
        std::ofstream(stub) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '"
                            << log.string() << "'; done\n";
        // owner_all replaces the mode with read, write and execute for the owner only, which is
        // enough for GIO to run the stub.
        fs::permissions(stub, fs::perms::owner_all);
        const char* types =
            "x-scheme-handler/http;x-scheme-handler/https;text/plain;inode/directory;";
        std::ofstream(root / "data/applications/nimbara-stub.desktop")
            << "[Desktop Entry]\nType=Application\nName=Stub\nExec=" << stub.string()
            << " %u\nMimeType=" << types << "\n";
        // A mimeapps.list in XDG_CONFIG_HOME makes the stub the default for each type it claims,
        // not merely one candidate among others.
        std::ofstream mimeapps(root / "config/mimeapps.list");
        mimeapps << "[Default Applications]\n";
        for (const char* t :
             {"x-scheme-handler/http", "x-scheme-handler/https", "text/plain", "inode/directory"})
            mimeapps << t << "=nimbara-stub.desktop\n";
        mimeapps.close();

        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root / "system").c_str(), 1);
        // XDG_CONFIG_DIRS names the same sandbox folder, so no system-wide mimeapps.list is
        // consulted.
        setenv("XDG_CONFIG_DIRS", (root / "config").c_str(), 1);
        // Reveal must not reach a real desktop's file manager from here.
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/nimbara-test-bus", 1);
        unsetenv("DISPLAY");
    }
    // Runs once after all tests and removes the whole sandbox, including the log and anything the
    // tests created under root.
    void TearDown() override { fs::remove_all(root); }
};
// Registering at namespace scope makes gtest run SetUp before the first test; gtest takes
// ownership of the environment object.
const auto* const kStubs = ::testing::AddGlobalTestEnvironment(new StubHandlers);

template <typename Condition>
bool testing_wait(Condition condition) {
    for (auto until = std::chrono::steady_clock::now() + 5s;
         std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(20ms))
        if (condition()) return true;
    return condition();
}

class GioOpenerTest : public ::testing::Test {
  protected:
    // Each test starts with no log, so opened() counts only lines from this test's launches.
    void SetUp() override { fs::remove(StubHandlers::log); }

    // The stub runs in its own process: wait for its lines.
    static std::vector<std::string> opened(std::size_t want) {
        std::vector<std::string> lines;
        // Re-reads the whole log every 20 ms until it holds at least want lines or 5 s pass, then
        // returns whatever it found.
        for (auto until = std::chrono::steady_clock::now() + 5s;
             std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(20ms)) {
            lines.clear();
            std::ifstream in(StubHandlers::log);
            for (std::string l; std::getline(in, l);) lines.push_back(l);
            if (lines.size() >= want) break;
        }
        return lines;
    }
};

TEST_F(GioOpenerTest, OpenUrlHandsTheAddressToTheDefaultBrowser) {
    GioOpener opener;
    CommandHarness h;
    register_opener_commands(h.dispatcher, opener);
    // The space, query and fragment must reach the handler exactly as given, because the stub logs
    // its argument verbatim.
    auto r = h.call("open_url", {{"url", "https://example.com/a b?q=1#x"}});
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_TRUE(h.call("open_url", {{"url", "http://"}}).ok);
    auto got = opened(2);
    // The two launches run as separate processes and may log in either order, hence the sort.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"http://", "https://example.com/a b?q=1#x"}));

    // Any other scheme is refused through the command layer with this exact error text.
    EXPECT_EQ(h.call("open_url", {{"url", "mailto:x"}}).error, "hanya http/https");
}

TEST_F(GioOpenerTest, OpenPathOpensFilesAndFoldersAndReportsMissingOnes) {
    // A non-ASCII file name checks that the path is passed through unchanged.
    fs::path file = StubHandlers::root / "notes é.txt";
    std::ofstream(file) << "hello\n";
    GioOpener opener;
    ASSERT_TRUE(opener.open_path(file.string()).ok());
    // GIO hands local files to a %u handler as plain paths.
    EXPECT_EQ(opened(1), std::vector<std::string>{file.string()});

    fs::remove(StubHandlers::log);
    fs::path cwd = fs::current_path();
    // A relative path resolves against the current folder, which is switched here and restored
    // before any assertion can end the test early.
    fs::current_path(StubHandlers::root);
    Status rel = opener.open_path("notes é.txt");
    fs::current_path(cwd);
    ASSERT_TRUE(rel.ok()) << rel.error();
    // Only the count is checked here; the logged form of a relative path is not pinned down.
    EXPECT_EQ(opened(1).size(), 1u);

    Status missing = opener.open_path((StubHandlers::root / "missing.txt").string());
    ASSERT_FALSE(missing.ok());
    // GIO's own error text is passed on, so only its "No such file" wording is matched.
    EXPECT_NE(missing.error().find("No such file"), std::string::npos) << missing.error();
    EXPECT_EQ(opener.open_path("").error(), "cannot open an empty path");
}

TEST_F(GioOpenerTest, RevealWithoutAFileManagerOpensTheFolder) {
    fs::create_directories(StubHandlers::root / "shelf");
    fs::path file = StubHandlers::root / "shelf/item.txt";
    std::ofstream(file) << "x";
    GioOpener opener;  // the session bus address leads nowhere
    Status s = opener.reveal(file.string());
    ASSERT_TRUE(s.ok()) << s.error();
    // With the bus unreachable, reveal falls back to opening the containing folder, which the stub
    // logs by its path.
    EXPECT_EQ(opened(1), std::vector<std::string>{(StubHandlers::root / "shelf").string()});

    // The folder itself, given with a trailing "/", opens the folder that holds it.
    fs::remove(StubHandlers::log);
    ASSERT_TRUE(opener.reveal((StubHandlers::root / "shelf/").string()).ok());
    EXPECT_EQ(opened(1), std::vector<std::string>{StubHandlers::root.string()});

    EXPECT_EQ(opener.reveal("").error(), "cannot reveal an empty path");
    // A missing target fails before any hand-over, with the opener's own message naming the path.
    EXPECT_EQ(opener.reveal((StubHandlers::root / "gone.txt").string()).error(),
              "no such file or folder: " + (StubHandlers::root / "gone.txt").string());
}

TEST_F(GioOpenerTest, FailedHandOverIsAnsweredInGiosWords) {
    GioOpener opener(GioOpener::FileManager::None);
    fs::path odd = StubHandlers::root / "data.nimbara-unknown-type";
    // Binary content under an unregistered extension gives GIO a type that no sandboxed
    // application, the stub included, claims.
    std::ofstream(odd) << std::string("\x00\x01\x02", 3);
    Status s = opener.open_path(odd.string());
    ASSERT_FALSE(s.ok()) << "no application handles this type";
    EXPECT_FALSE(s.error().empty());
}

TEST_F(GioOpenerTest, OpenTargetRunsProgramsAndLaunchersButOnlyOpensEverythingElse) {
    GioOpener opener;
    fs::path dir = StubHandlers::root / "targets";
    fs::create_directories(dir);
    fs::path marker = dir / "ran";
    // Writes a file and makes it executable, so each target below would run if the opener chose to
    // run it.
    auto executable = [](const fs::path& p, const std::string& body) {
        std::ofstream(p) << body;
        fs::permissions(p, fs::perms::owner_all);
    };

    // An address goes to its handler unchanged.
    ASSERT_TRUE(opener.open_target("https://example.com/a?b=$(c)").ok());
    // The $(c) would be expanded if the address went through a shell; the log shows it arrived
    // literally.
    EXPECT_EQ(opened(1), std::vector<std::string>{"https://example.com/a?b=$(c)"});

    // A script is a document: handed to its handler, never run.
    fs::remove(StubHandlers::log);
    fs::path script = dir / "touch.sh";
    executable(script, "#!/bin/sh\ntouch '" + marker.string() + "'\n");
    ASSERT_TRUE(opener.open_target(script.string()).ok());
    EXPECT_EQ(opened(1), std::vector<std::string>{script.string()});
    // The marker would exist if the script had been run instead of handed over.
    EXPECT_FALSE(fs::exists(marker));

    // A launcher starts its application.
    fs::path started = dir / "started";
    fs::path entry_program = dir / "entry-program";
    executable(entry_program, "#!/bin/sh\necho \"$#\" > '" + started.string() + "'\n");
    // This .desktop file lies outside any application folder and is still started; its Exec
    // program writes its argument count to started.
    fs::path entry = dir / "tool.desktop";
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Tool\nExec="
                         << entry_program.string() << "\n";
    ASSERT_TRUE(opener.open_target(entry.string()).ok());
    // Only the marker's existence is checked here, not the count written into it.
    EXPECT_TRUE(testing_wait([&] { return fs::exists(started); }));

    // An ELF program starts as itself, with no arguments, and the handler sees nothing.
    fs::remove(StubHandlers::log);
    fs::path program = dir / "true-copy";
    // A copy of /bin/true is an ELF program that exits at once.
    fs::copy_file("/bin/true", program);
    fs::permissions(program, fs::perms::owner_all);
    Status ran = opener.open_target(program.string());
    EXPECT_TRUE(ran.ok()) << ran.error();
    // A fixed pause, since there is nothing positive to wait for: had the handler been used, its
    // log line would appear within this time.
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(fs::exists(StubHandlers::log));

    Status missing = opener.open_target((dir / "missing.pdf").string());
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("No such file"), std::string::npos) << missing.error();
    EXPECT_EQ(opener.open_target("").error(), "cannot open an empty path");
}

// The autostart entry is started by GIO's own desktop-entry code, as a session would start it.
TEST(XdgAutostartEntry, GioStartsTheProgramAtAwkwardPaths) {
    // GLib looks for the program before it expands "%%": a "%" in the path once made the whole
    // entry invalid to it.
    for (const char* dir : {"plain", "My Apps", "a\"b $x `y` n\\m", "100%", "%u and %%"}) {
        // Each folder name holds characters that an Exec line must escape: spaces, quotes, $,
        // backticks, a backslash and %.
        fs::path exe = StubHandlers::root / "programs" / dir / "nimbara";
        fs::path marker = StubHandlers::root / "started";
        fs::create_directories(exe.parent_path());
        fs::remove(marker);
        // The script records its argument count and $0, showing both that no %-code became an
        // argument and which path started it.
        std::ofstream(exe) << "#!/bin/sh\necho \"$#\" \"$0\" > '" << marker.string() << "'\n";
        fs::permissions(exe, fs::perms::owner_all);

        fs::path file = StubHandlers::root / "entry.desktop";
        std::ofstream(file) << autostart_entry_text("Nimbara", exe);
        // Loading through GIO's own parser checks that GLib accepts the entry; a null result means
        // it rejected it.
        GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(file.c_str());
        ASSERT_NE(info, nullptr) << exe;
        EXPECT_EQ(g_app_info_get_name(G_APP_INFO(info)), std::string("Nimbara"));
        GError* error = nullptr;
        // A null launch context and no files start the program as a session would start it at
        // login.
        ASSERT_TRUE(g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error))
            << exe << ": " << (error ? error->message : "");
        g_object_unref(info);

        std::string line;
        // Polls until the marker holds a line; a fresh ifstream each round re-reads a file the
        // child may have created in the meantime.
        for (auto until = std::chrono::steady_clock::now() + 5s;
             line.empty() && std::chrono::steady_clock::now() < until;
             std::this_thread::sleep_for(20ms))
            std::getline(std::ifstream(marker), line);
        EXPECT_EQ(line, "0 " + exe.string()) << "started with no arguments, as itself";
    }
}

}  // namespace
}  // namespace nimbara
