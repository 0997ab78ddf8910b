/*
 * Tests tray building, set_language and menu clicks against a fake tray and a fake window.
 * Commands run inline through CommandHarness, so each answer is ready as soon as call returns.
 * TrayHarness registers set_language first and then builds the tray in its constructor. Every test
 * therefore starts with English items and a shown icon, and exit codes are recorded instead of
 * ending the run. Step failures are injected through FakeTray's error maps, keyed by item id or by
 * "menu" or "icon".
 */
#include "shell/tray_menu.hpp"

#include <gtest/gtest.h>

#include "platform/fake_window.hpp"
#include "shell/fake_tray.hpp"
#include "shell/test_support.hpp"

namespace nimbara {
namespace {

using Texts = std::vector<std::string>;
// The expected texts in item order, compared against FakeTray::texts().
const Texts kEnglish{"Show / Hide", "Settings", "Quit"};
const Texts kIndonesian{"Tampilkan / Sembunyikan", "Pengaturan", "Keluar"};

struct TrayHarness : CommandHarness {
    FakeTray tray;
    FakeMainWindow window;
    RecordingEvents events;
    TrayItemsSlot slot;
    std::vector<int> exits;
    Status built;

    // The build result is stored rather than asserted, so each test decides what to check about
    // it.
    TrayHarness() {
        register_tray_commands(dispatcher, slot);
        built = build_tray(tray, slot, TrayIcon{"/icons/nimbara-32.png", {}}, window, events,
                           [this](int code) { exits.push_back(code); });
    }
};

TEST(TrayBuild, ThreeEnglishItemsInOrderThenTheIcon) {
    TrayHarness h;
    ASSERT_TRUE(h.built.ok()) << h.built.error();
    EXPECT_EQ(h.tray.menu, (Texts{"toggle", "settings", "quit"}));
    EXPECT_EQ(h.tray.texts(), kEnglish);
    EXPECT_TRUE(h.tray.shown);
    EXPECT_EQ(h.tray.tooltip, "Nimbara");
    EXPECT_EQ(h.tray.icon.png_path, "/icons/nimbara-32.png");
}

TEST(TrayBuild, FirstFailureStopsTheSetup) {
    struct Case {
        std::string failing, error;
        std::size_t items_made;
        bool menu_made;
    };
    // items_made counts items made before the failure. A failing toggle leaves 0, a failing quit
    // leaves 2 (toggle and settings), and a failing menu leaves all 3 with no menu. A failing icon
    // leaves items and menu but nothing shown.
    for (const Case& c : {Case{"toggle", "no toggle", 0, false}, Case{"quit", "no quit", 2, false},
                          Case{"menu", "no menu", 3, false}, Case{"icon", "no icon", 3, true}}) {
        FakeTray tray;
        FakeMainWindow window;
        RecordingEvents events;
        TrayItemsSlot slot;
        tray.create_errors[c.failing] = c.error;
        Status s = build_tray(tray, slot, TrayIcon{"x.png", {}}, window, events, [](int) {});
        EXPECT_EQ(s.error(), c.error) << c.failing;
        EXPECT_EQ(tray.items.size(), c.items_made) << c.failing;
        EXPECT_EQ(!tray.menu.empty(), c.menu_made) << c.failing;
        EXPECT_FALSE(tray.shown) << c.failing;
    }
}

// TrayIcon{} has both path and bytes empty; the death message must contain "icon".
TEST(TrayBuildDeathTest, NoIconEndsTheProcess) {
    FakeTray tray;
    FakeMainWindow window;
    RecordingEvents events;
    TrayItemsSlot slot;
    EXPECT_DEATH((void)build_tray(tray, slot, TrayIcon{}, window, events, [](int) {}), "icon");
}

TEST(TrayItemsSlotDeathTest, LookupBeforeTheTrayIsBuiltEndsTheProcess) {
    CommandHarness h;
    TrayItemsSlot slot;
    register_tray_commands(h.dispatcher, slot);
    // build_tray is never called here, so the slot is empty and the fail_fast message naming the
    // tray ends the call.
    EXPECT_DEATH(h.call("set_language", {{"lang", "id"}}), "tray");
}

TEST(SetLanguage, OnlyExactlyIdChoosesIndonesian) {
    struct Case {
        std::string lang;
        const Texts& want;
    };
    for (const Case& c : {Case{"id", kIndonesian}, Case{"ID", kEnglish}, Case{"en", kEnglish},
                          Case{"id-ID", kEnglish}, Case{"", kEnglish}, Case{" id", kEnglish},
                          Case{std::string("id\0", 3), kEnglish}}) {
        TrayHarness h;
        h.call("set_language", {{"lang", "id"}});  // start from the other language
        auto r = h.call("set_language", {{"lang", c.lang}});
        // A successful set_language answers with a null value.
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(r.value.is_null());
        EXPECT_EQ(h.tray.texts(), c.want) << "lang \"" << c.lang << '"';
    }
}

TEST(SetLanguage, IdTwiceStaysIndonesianAndAnswersNullBothTimes) {
    TrayHarness h;
    for (int i = 0; i < 2; ++i) {
        auto r = h.call("set_language", {{"lang", "id"}});
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(r.value.is_null());
    }
    EXPECT_EQ(h.tray.texts(), kIndonesian);
}

TEST(SetLanguage, FirstFailedRetitleIsAnsweredAndLaterItemsKeepTheirText) {
    TrayHarness h;
    // toggle is retitled first, settings then fails, and quit is never tried, so only the first
    // text changes.
    h.tray.set_text_errors["settings"] = "menu item is gone";
    auto r = h.call("set_language", {{"lang", "id"}});
    EXPECT_EQ(r.error, "menu item is gone");
    EXPECT_EQ(h.tray.texts(), (Texts{"Tampilkan / Sembunyikan", "Settings", "Quit"}));
}

TEST(SetLanguage, MissingOrMistypedLangIsRefusedBeforeTheBody) {
    TrayHarness h;
    // No args, a null lang and a number lang are all refused; the unchanged English texts show the
    // body never ran.
    EXPECT_FALSE(h.call("set_language").ok);
    EXPECT_FALSE(h.call("set_language", {{"lang", nullptr}}).ok);
    EXPECT_FALSE(h.call("set_language", {{"lang", 1}}).ok);
    EXPECT_EQ(h.tray.texts(), kEnglish);
}

// A window that cannot say whether it is visible.
class UnsureWindow final : public MainWindow, public WindowLocator {
  public:
    FakeMainWindow inner;
    MainWindow* main_window() override { return this; }
    Outcome<std::vector<Monitor>> monitors() override { return inner.screens; }
    std::optional<Rect> frame() override { return inner.outer; }
    Status resize(std::uint32_t w, std::uint32_t h) override { return inner.resize(w, h); }
    Status move(std::int32_t x, std::int32_t y) override { return inner.move(x, y); }
    // Always fails, to exercise the branch that hides when visibility is unknown.
    Outcome<bool> is_visible() override { return Outcome<bool>::failure("window destroyed"); }
    Status show() override { return inner.show(); }
    Status hide() override { return inner.hide(); }
    Status set_always_on_top(bool on) override { return inner.set_always_on_top(on); }
    Status focus() override { return inner.focus(); }
};

TEST(TrayMenuEvent, ToggleFlipsVisibilityWithoutFocusOrOnTop) {
    TrayHarness h;
    h.tray.click("toggle");
    EXPECT_TRUE(h.window.visible);
    h.tray.click("toggle");
    EXPECT_FALSE(h.window.visible);
    // The first click shows the hidden fake and the second hides it; no focus or always-on-top
    // call is made.
    EXPECT_EQ(h.window.calls, (Texts{"show", "hide"}));
    EXPECT_TRUE(h.events.names.empty()) << "the page is not told";

    UnsureWindow unsure;
    RecordingEvents events;
    unsure.inner.visible = true;
    // inner.visible is true but is_visible fails, and the answer is still hide.
    on_tray_menu_event("toggle", unsure, events, [](int) {});
    EXPECT_EQ(unsure.inner.calls, Texts{"hide"});

    h.window.gone = true;
    h.window.calls.clear();
    h.tray.click("toggle");
    EXPECT_TRUE(h.window.calls.empty());
}

TEST(TrayMenuEvent, SettingsShowsFocusesAndTellsThePage) {
    TrayHarness h;
    h.tray.click("settings");
    EXPECT_EQ(h.window.calls, (Texts{"show", "focus"}));
    EXPECT_EQ(h.events.names, Texts{"ui://open-settings"});
    EXPECT_TRUE(h.events.payloads[0].is_null());
    EXPECT_TRUE(h.exits.empty());
}

TEST(TrayMenuEvent, QuitExitsWithZeroAndOtherIdsDoNothing) {
    TrayHarness h;
    // Variants in case, spacing or wording match no id and touch neither window, events nor exit.
    for (const char* id : {"Quit", "", "toggle ", "exit"}) h.tray.click(id);
    EXPECT_TRUE(h.exits.empty());
    EXPECT_TRUE(h.window.calls.empty());
    EXPECT_TRUE(h.events.names.empty());

    h.tray.click("quit");
    EXPECT_EQ(h.exits, std::vector<int>{0});
    EXPECT_TRUE(h.events.names.empty());
}

}  // namespace
}  // namespace nimbara
