/*
 * Tests the autostart commands and the XDG autostart manager. The commands run through a
 * CommandHarness, first against a FakeStartAtLogin and then against a real XdgAutostart whose
 * XDG_CONFIG_HOME is a temporary folder. Table tests check the free helpers desktop_exec_value and
 * autostart_entry_enabled. The TempConfigHome fixture points the variable at its folder in SetUp,
 * before each test builds its manager with for_current_user, so the entry path lands under root.
 * TearDown restores the earlier value, or unsets the variable if it was absent, and removes the
 * folder.
 */
#include "shell/autostart.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "shell/fake_start_at_login.hpp"
#include "shell/test_support.hpp"
#include "shell/xdg_autostart.hpp"

namespace nimbara {
namespace {

namespace fs = std::filesystem;

// The fake starts disabled, so the first get answers false. A successful set carries a null value,
// and the next get answers true. With query_error set, get still succeeds but answers false. With
// change_error set, a set answers with exactly that text. A string "false" in place of a boolean
// is refused too. Both of these later sets fail, so enabled keeps the true from the earlier set.
TEST(AutostartCommands, PassTheManagersAnswersOn) {
    CommandHarness h;
    FakeStartAtLogin manager;
    register_autostart_commands(h.dispatcher, manager);

    EXPECT_EQ(h.call("autostart_get").value, false);
    auto set = h.call("autostart_set", {{"enabled", true}});
    ASSERT_TRUE(set.ok) << set.error;
    EXPECT_TRUE(set.value.is_null());
    EXPECT_EQ(h.call("autostart_get").value, true);

    manager.query_error = "registry unreadable";
    auto get = h.call("autostart_get");
    EXPECT_TRUE(get.ok) << "a failed question is answered false, not as an error";
    EXPECT_EQ(get.value, false);

    manager.change_error = "access denied";
    EXPECT_EQ(h.call("autostart_set", {{"enabled", false}}).error, "access denied");
    EXPECT_FALSE(h.call("autostart_set", {{"enabled", "false"}}).ok) << "mistyped argument";
    EXPECT_TRUE(manager.enabled);
}

// A private XDG_CONFIG_HOME for the test's lifetime.
class TempConfigHome : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so tmpl holds the created folder's name
        // afterwards. A null return stops SetUp before any variable is changed.
        char tmpl[] = "/tmp/nimbara-autostart-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // Records whether the variable existed at all, not only its text, so an absent variable is
        // restored by unsetting it rather than by setting it empty.
        saved = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    }
    void TearDown() override {
        if (saved)
            setenv("XDG_CONFIG_HOME", saved->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(root);
    }
    // The path the manager is expected to use, root/autostart/Nimbara.desktop; the round-trip test
    // compares it with entry_path.
    fs::path entry() const { return root / "autostart" / "Nimbara.desktop"; }
    std::string read_entry() const {
        std::ifstream in(entry());
        // Reads the whole entry; a missing file gives an empty string because the stream fails at
        // once.
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path root;
    std::optional<std::string> saved;
};

// At first there is no autostart folder, so get answers false. Enabling twice must leave exactly
// one file. Its text must hold the running executable, read through /proc/self/exe and quoted
// after Exec=, and the given name after Name=. Disabling twice must succeed both times, so a
// disable with no entry present is still not an error.
TEST_F(TempConfigHome, RoundTripThroughTheCommands) {
    XdgAutostart manager = XdgAutostart::for_current_user("Nimbara");
    EXPECT_EQ(manager.entry_path(), entry());
    CommandHarness h;
    register_autostart_commands(h.dispatcher, manager);

    EXPECT_EQ(h.call("autostart_get").value, false) << "no autostart folder yet";
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(h.call("autostart_set", {{"enabled", true}}).ok);
    EXPECT_EQ(h.call("autostart_get").value, true);
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(root / "autostart")) files.push_back(e.path());
    EXPECT_EQ(files, std::vector<fs::path>{entry()}) << "true twice leaves one entry";

    std::string text = read_entry();
    std::string exe = fs::read_symlink("/proc/self/exe").string();
    EXPECT_NE(text.find("Exec=\"" + exe + "\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Name=Nimbara\n"), std::string::npos) << text;

    for (int i = 0; i < 2; ++i) ASSERT_TRUE(h.call("autostart_set", {{"enabled", false}}).ok);
    EXPECT_FALSE(fs::exists(entry()));
    EXPECT_EQ(h.call("autostart_get").value, false);
}

// Appends each switch-off line to an entry written by enable; is_enabled must then read false.
// Enabling again must read true, which the next loop turn relies on because it appends to the
// rewritten text.
TEST_F(TempConfigHome, EntrySwitchedOffByTheUserCountsAsDisabledUntilEnabledAgain) {
    XdgAutostart manager = XdgAutostart::for_current_user("Nimbara");
    ASSERT_TRUE(manager.enable().ok());
    for (const char* line : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
        std::string text = read_entry();
        std::ofstream(entry()) << text << line << "\n";
        EXPECT_EQ(manager.is_enabled().value(), false) << line;
        ASSERT_TRUE(manager.enable().ok());
        EXPECT_EQ(manager.is_enabled().value(), true) << "enable rewrites the entry";
    }
}

// Creating entry()/x turns the entry path into a folder, so reading it fails with "cannot read
// <path>". The get command turns that failure into false, while the set command passes on the
// manager's "cannot remove" text. The autostart folder is then replaced by a plain file, so enable
// fails with "cannot create <folder>".
TEST_F(TempConfigHome, UnreadableOrUnwritablePlacesFailInTheManagersWords) {
    XdgAutostart manager = XdgAutostart::for_current_user("Nimbara");
    // An entry that is a folder cannot be read (permissions do not stop root, a folder does).
    fs::create_directories(entry() / "x");
    auto get = manager.is_enabled();
    ASSERT_FALSE(get.ok());
    EXPECT_NE(get.error().find("cannot read " + entry().string()), std::string::npos)
        << get.error();
    CommandHarness h;
    register_autostart_commands(h.dispatcher, manager);
    EXPECT_EQ(h.call("autostart_get").value, false);
    EXPECT_NE(h.call("autostart_set", {{"enabled", false}}).error.find("cannot remove"),
              std::string::npos);
    fs::remove_all(entry());

    // The autostart folder is a file: nothing can be created under it.
    fs::remove_all(root / "autostart");
    std::ofstream(root / "autostart") << "not a folder";
    Status s = manager.enable();
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error().find("cannot create " + (root / "autostart").string()), std::string::npos)
        << s.error();
}

// Covers four environment cases. An absolute XDG_CONFIG_HOME is used as given. An empty or
// relative one falls back to HOME/.config. With neither variable set, all three operations must
// fail. Both variables are saved first and restored after the loop, and absent ones are unset.
TEST(XdgAutostartPlaces, ConfigHomeFallsBackToHomeAndRelativeIsIgnored) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string entry;  // empty: the manager must refuse to work
    };
    const char* old_xdg = std::getenv("XDG_CONFIG_HOME");
    const char* old_home = std::getenv("HOME");
    std::optional<std::string> saved_xdg, saved_home;
    if (old_xdg) saved_xdg = old_xdg;
    if (old_home) saved_home = old_home;
    for (const Case& c : {Case{"/x/conf", "/home/u", "/x/conf/autostart/Nimbara.desktop"},
                          Case{"", "/home/u", "/home/u/.config/autostart/Nimbara.desktop"},
                          Case{"rel/conf", "/home/u", "/home/u/.config/autostart/Nimbara.desktop"},
                          Case{nullptr, nullptr, ""}}) {
        // A null field means the variable is unset, not set to an empty value.
        c.xdg ? setenv("XDG_CONFIG_HOME", c.xdg, 1) : unsetenv("XDG_CONFIG_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        XdgAutostart m = XdgAutostart::for_current_user("Nimbara");
        if (c.entry.empty()) {
            EXPECT_FALSE(m.is_enabled().ok());
            EXPECT_FALSE(m.enable().ok());
            EXPECT_FALSE(m.disable().ok());
        } else {
            EXPECT_EQ(m.entry_path(), c.entry);
        }
    }
    saved_xdg ? setenv("XDG_CONFIG_HOME", saved_xdg->c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    saved_home ? setenv("HOME", saved_home->c_str(), 1) : unsetenv("HOME");
}

// Every expected value is the program path in double quotes. The quote, dollar, backquote and
// backslash cases expect added backslashes in front of each such character. A real newline becomes
// backslash followed by n. A path holding % expects the % doubled and the value prefixed by env.
TEST(DesktopExecValue, QuotesAndEscapesEveryReservedCharacter) {
    struct Case {
        std::string program, exec;
    };
    for (const Case& c : {
             Case{"/usr/bin/nimbara", R"("/usr/bin/nimbara")"},
             Case{"/opt/My Apps/nimbara", R"("/opt/My Apps/nimbara")"},
             Case{"/a\"b/$HOME/`x`", R"("/a\\"b/\\$HOME/\\`x\\`")"},
             Case{"/a\\b", R"("/a\\\\b")"},
             Case{"/100%/n", R"(env "/100%%/n")"},
             Case{"/a\nb", R"("/a\nb")"},
         }) {
        EXPECT_EQ(desktop_exec_value(c.program), c.exec) << c.program;
    }
}

// Only keys under [Desktop Entry] count. Spaces around = and CRLF line ends are accepted,
// commented lines and other groups are ignored, Hidden=false leaves the entry enabled, and empty
// text counts as enabled.
TEST(AutostartEntryEnabled, ReadsOnlyTheMainGroup) {
    EXPECT_TRUE(autostart_entry_enabled("[Desktop Entry]\nExec=x\n"));
    EXPECT_TRUE(autostart_entry_enabled(""));
    EXPECT_FALSE(autostart_entry_enabled("[Desktop Entry]\nHidden = true\n"));
    EXPECT_FALSE(autostart_entry_enabled("[Desktop Entry]\r\nX-GNOME-Autostart-enabled=false\r\n"));
    EXPECT_TRUE(autostart_entry_enabled("[Desktop Entry]\nHidden=false\n"));
    EXPECT_TRUE(autostart_entry_enabled("[Desktop Entry]\n#Hidden=true\n"));
    EXPECT_TRUE(autostart_entry_enabled("[Desktop Action x]\nHidden=true\n"));
}

}  // namespace
}  // namespace nimbara
