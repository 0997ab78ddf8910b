#include "shell/linux/appindicator_tray.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>

#include "platform/fake_window.hpp"
#include "shell/linux/display_test_support.hpp"
#include "shell/test_support.hpp"
#include "shell/tray_menu.hpp"

// X11 last: its macros (Status, Bool, None) would break the C++ headers above.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtkx.h>
#undef Status
#undef Bool

namespace nimbara {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

const std::string kIcon = std::string(NIMBARA_SOURCE_DIR) + "/config/icons/nimbara-32.png";

// The menu the indicator shows, found among GTK's toplevels (it lives in a popup window).
GtkWidget* find_tray_menu() {
    GList* tops = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    for (GList* l = tops; l && !found; l = l->next) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(l->data));
        if (child && GTK_IS_MENU(child)) found = child;
    }
    g_list_free(tops);
    return found;
}

Strings labels(GtkWidget* menu) {
    Strings out;
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* l = items; l; l = l->next)
        out.emplace_back(gtk_menu_item_get_label(GTK_MENU_ITEM(l->data)));
    g_list_free(items);
    return out;
}

void activate(GtkWidget* menu, std::size_t index) {
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    gtk_menu_item_activate(GTK_MENU_ITEM(g_list_nth_data(items, index)));
    g_list_free(items);
}

// The XEmbed plug the indicator falls back to when no StatusNotifier host is on the bus.
bool icon_embedded() {
    GList* tops = gtk_window_list_toplevels();
    bool embedded = false;
    for (GList* l = tops; l; l = l->next)
        if (GTK_IS_PLUG(l->data) && gtk_plug_get_embedded(GTK_PLUG(l->data))) embedded = true;
    g_list_free(tops);
    return embedded;
}

std::string plug_tooltip() {
    std::string out;
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l; l = l->next)
        if (GTK_IS_PLUG(l->data)) {
            gchar* tip = gtk_widget_get_tooltip_text(GTK_WIDGET(l->data));
            if (tip) out = tip;
            g_free(tip);
        }
    g_list_free(tops);
    return out;
}

struct TrayHarness : CommandHarness {
    AppIndicatorTray tray;
    TrayItemsSlot slot;
    FakeMainWindow window;
    RecordingEvents events;
    std::vector<int> exits;
    Status build(const TrayIcon& icon) {
        register_tray_commands(dispatcher, slot);
        return build_tray(tray, slot, icon, window, events, [this](int c) { exits.push_back(c); });
    }
};

TEST(AppIndicatorTray, MenuItemsActAndFollowTheLanguage) {
    NIMBARA_REQUIRE_DISPLAY();
    TrayHarness h;
    Status s = h.build(TrayIcon{kIcon, {}});
    ASSERT_TRUE(s.ok()) << s.error();
    GtkWidget* menu = find_tray_menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(labels(menu), (Strings{"Show / Hide", "Settings", "Quit"}));

    ASSERT_TRUE(h.call("set_language", {{"lang", "id"}}).ok);
    EXPECT_EQ(labels(menu), (Strings{"Tampilkan / Sembunyikan", "Pengaturan", "Keluar"}));
    ASSERT_TRUE(h.call("set_language", {{"lang", "en"}}).ok);
    EXPECT_EQ(labels(menu), (Strings{"Show / Hide", "Settings", "Quit"}));

    activate(menu, 0);
    EXPECT_TRUE(h.window.visible);
    activate(menu, 1);
    EXPECT_EQ(h.events.names, Strings{"ui://open-settings"});
    activate(menu, 2);
    EXPECT_EQ(h.exits, std::vector<int>{0});
}

TEST(AppIndicatorTray, IconGivenAsBytesOrMissing) {
    NIMBARA_REQUIRE_DISPLAY();
    std::ifstream in(kIcon, std::ios::binary);
    std::string png{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(png.empty());
    gchar* made = g_dir_make_tmp("nimbara-tray-bytes-XXXXXX", nullptr);
    ASSERT_NE(made, nullptr);
    std::filesystem::path dir = made;
    g_free(made);
    auto show = [&](const std::string& scratch, const TrayIcon& icon) {
        AppIndicatorTray tray("nimbara-bytes-test", scratch);
        auto item = tray.create_item("quit", "Quit").value();
        EXPECT_TRUE(tray.create_menu({item}).ok());
        return tray.show_icon(icon, "Nimbara", [](const std::string&) {});
    };
    // Every start writes the same file again: one per user, never one per launch.
    for (int launch = 0; launch < 2; ++launch) {
        Status s = show(dir.string(), TrayIcon{{}, png});
        ASSERT_TRUE(s.ok()) << s.error();
    }
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"nimbara-bytes-test-tray.png"});
    std::ifstream written(dir / "nimbara-bytes-test-tray.png", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), png);
    EXPECT_EQ(std::filesystem::status(dir / "nimbara-bytes-test-tray.png").permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // A folder the picture cannot be written to leaves a tray that goes by the icon's name.
    std::ofstream(dir / "a-file") << "x";
    Status unwritable = show((dir / "a-file").string(), TrayIcon{{}, png});
    EXPECT_TRUE(unwritable.ok()) << unwritable.error();
    spin_for(300ms);  // the fallback icon comes up without a theme path too
    std::filesystem::remove_all(dir);

    AppIndicatorTray tray("nimbara-missing-test");
    auto item = tray.create_item("quit", "Quit").value();
    ASSERT_TRUE(tray.create_menu({item}).ok());
    EXPECT_EQ(tray.show_icon(TrayIcon{"/no/such/icon.png", {}}, "Nimbara", {}).error(),
              "tray icon not found: /no/such/icon.png");
}

// The library's fallback scans the icon theme's search path for the indicator's theme path and
// reads past the end of that list when the path is missing, so the tray puts it there first, once.
TEST(AppIndicatorTray, IconDirectoryIsOnTheThemeSearchPathOnce) {
    NIMBARA_REQUIRE_DISPLAY();
    auto occurrences = [](const std::string& dir) {
        gchar** paths = nullptr;
        gint count = 0;
        gtk_icon_theme_get_search_path(gtk_icon_theme_get_default(), &paths, &count);
        int found = 0;
        for (gint i = 0; i < count; ++i) found += g_strcmp0(paths[i], dir.c_str()) == 0;
        g_strfreev(paths);
        return found;
    };
    gchar* made = g_dir_make_tmp("nimbara-tray-XXXXXX", nullptr);
    ASSERT_NE(made, nullptr);
    std::string dir = made;
    g_free(made);
    std::string icon = dir + "/nimbara.png";
    std::filesystem::copy_file(kIcon, icon);
    ASSERT_EQ(occurrences(dir), 0);
    for (const char* id : {"nimbara-path-test-1", "nimbara-path-test-2"}) {
        AppIndicatorTray tray(id);
        auto item = tray.create_item("quit", "Quit").value();
        ASSERT_TRUE(tray.create_menu({item}).ok());
        ASSERT_TRUE(tray.show_icon(TrayIcon{icon, {}}, "Nimbara", {}).ok());
        // Before the fallback runs, since that is where the library scans the list.
        EXPECT_EQ(occurrences(dir), 1) << id;
        spin_for(300ms);  // long enough for the fallback icon when no StatusNotifier host answers
        EXPECT_EQ(occurrences(dir), 1) << id;
    }
    std::filesystem::remove_all(dir);
}

// Under a real XEmbed tray (trayer) the icon is embedded; a screenshot is left for a person to
// look at, at $NIMBARA_TRAY_SCREENSHOT or /tmp/nimbara-tray.png.
TEST(AppIndicatorTray, ShowsInAnXEmbedTray) {
    NIMBARA_REQUIRE_DISPLAY();
    if (std::system("command -v trayer >/dev/null") != 0) GTEST_SKIP() << "trayer is not installed";
    Display* dpy = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    Atom selection = XInternAtom(dpy, "_NET_SYSTEM_TRAY_S0", False);
    if (XGetSelectionOwner(dpy, selection) != None) GTEST_SKIP() << "a tray already runs here";

    GPid trayer = 0;
    const char* argv[] = {"trayer",        "--edge",        "top",      "--align", "right",
                          "--widthtype",   "request",       "--height", "40",      "--tint",
                          "0x336699",      "--transparent", "true",     "--alpha", "0",
                          "--SetDockType", "true",          nullptr};
    ASSERT_TRUE(g_spawn_async(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH,
                              nullptr, nullptr, &trayer, nullptr));
    bool tray_up = spin_until([&] { return XGetSelectionOwner(dpy, selection) != None; });

    TrayHarness h;
    Status s = h.build(TrayIcon{kIcon, {}});
    bool embedded = tray_up && s.ok() && spin_until(icon_embedded);
    spin_for(500ms);  // let the icon draw before the picture is taken

    const char* shot = std::getenv("NIMBARA_TRAY_SCREENSHOT");
    std::string path = shot && *shot ? shot : "/tmp/nimbara-tray.png";
    std::string cmd = "import -window root '" + path + "' 2>/dev/null";
    int shot_rc = std::system(cmd.c_str());
    kill(trayer, SIGTERM);
    g_spawn_close_pid(trayer);

    ASSERT_TRUE(tray_up) << "trayer did not take the tray selection";
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_TRUE(embedded) << "the icon never reached the tray";
    EXPECT_EQ(plug_tooltip(), "Nimbara");
    EXPECT_EQ(shot_rc, 0) << "screenshot failed: " << cmd;
}

}  // namespace
}  // namespace nimbara
