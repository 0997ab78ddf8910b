#include "tabs/tab_walk.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "tabs/fake_accessible_tree.hpp"

namespace nimbara {
namespace {

using ::testing::ElementsAre;
using Ref = AccessibleRef;
constexpr std::uint32_t kFiller = 1;
constexpr std::int32_t kOffScreen = std::numeric_limits<std::int32_t>::min();

class WalkTest : public ::testing::Test {
  protected:
    FakeAccessibleTree tree;
    SteadyNow now = [this] { return tree.now(); };

    static Ref ref(const std::string& path) { return FakeAccessibleTree::ref(path); }

    // A node with the given role whose children are the given paths.
    void node(const std::string& path, std::uint32_t role, std::vector<std::string> kids = {}) {
        auto& n = tree.at(path);
        n.role = role;
        std::vector<Ref> refs;
        for (auto& k : kids) refs.push_back(ref(k));
        n.children = refs;
    }
    // `count` tabs t0, t1, … under `parent`, tab i at x = 10 i, 10 wide, y 30 to 60.
    void tabs_under(const std::string& parent, int count) {
        std::vector<std::string> kids;
        for (int i = 0; i < count; ++i) {
            std::string path = "/t" + std::to_string(i);
            node(path, kRolePageTab);
            tree.at(path).extents = rect_at(10 * i, 30, 10, 30);
            kids.push_back(path);
        }
        node(parent, kFiller, kids);
    }
    std::vector<Rect> walk() { return collect_tab_rects(tree, ref("/root"), now); }
};

TEST_F(WalkTest, StopsAfter700ElementsAndSeesTheLastChildrenFirst) {
    // Of 1,000 tabs only 698 are examined after the root and the tab list: the last ones.
    node("/root", kFiller, {"/list"});
    tabs_under("/list", 1000);
    std::vector<Rect> found = walk();
    ASSERT_EQ(found.size(), 698u);
    EXPECT_EQ(found.front().left, 9990);  // t999 first
    EXPECT_EQ(found.back().left, 3020);   // t302 last; t0 … t301 are never seen
    EXPECT_EQ(tree.calls, 2 + 2 + 2 * 698);
}

TEST_F(WalkTest, StopsOnceMoreThan700MsHavePassed) {
    // Each read costs 30 ms: the root 60 ms, each tab 60 ms; after 11 tabs 720 ms have passed.
    tree.per_call = std::chrono::milliseconds(30);
    tabs_under("/root", 20);
    EXPECT_EQ(walk().size(), 11u);
}

TEST_F(WalkTest, TabsContributeTheirRectangleButNotTheirChildren) {
    node("/root", kFiller, {"/tab"});
    node("/tab", kRolePageTab, {"/inner"});
    tree.at("/tab").extents = rect_at(0, 0, 50, 20);
    node("/inner", kRolePageTab);
    tree.at("/inner").extents = rect_at(100, 0, 50, 20);
    EXPECT_THAT(walk(), ElementsAre(rect_at(0, 0, 50, 20)));
    EXPECT_THAT(tree.children_asked, ElementsAre(ref("/root")));
}

TEST_F(WalkTest, ElementsAtDepthTenAreReadButNotOpened) {
    for (int d = 0; d < 10; ++d)
        node(d == 0 ? "/root" : "/d" + std::to_string(d), kFiller, {"/d" + std::to_string(d + 1)});
    // /d10 sits at depth 10: a tab there counts, a container there is not opened.
    node("/d10", kRolePageTab);
    tree.at("/d10").extents = rect_at(0, 0, 5, 5);
    EXPECT_EQ(walk().size(), 1u);

    node("/d10", kFiller, {"/d11"});
    node("/d11", kRolePageTab);
    tree.at("/d11").extents = rect_at(0, 0, 5, 5);
    EXPECT_TRUE(walk().empty());
}

TEST_F(WalkTest, DocumentsAreNeverEntered) {
    struct Case {
        std::uint32_t role;
        bool entered;
    };
    for (Case c : {Case{81, true}, Case{82, false}, Case{83, true}, Case{91, true}, Case{92, false},
                   Case{94, false}, Case{96, false}, Case{97, true}}) {
        node("/root", c.role, {"/tab"});
        node("/tab", kRolePageTab);
        tree.at("/tab").extents = rect_at(0, 0, 5, 5);
        EXPECT_EQ(walk().size(), c.entered ? 1u : 0u) << "role " << c.role;
    }
}

TEST_F(WalkTest, FailedReadsGiveAPartialWalk) {
    node("/root", kFiller, {"/no-role", "/no-children", "/no-extents"});
    // An element whose role cannot be read is still opened.
    tree.at("/no-role").children = std::vector<Ref>{ref("/tab")};
    node("/tab", kRolePageTab);
    tree.at("/tab").extents = rect_at(1, 2, 3, 4);
    node("/no-children", kFiller);
    tree.at("/no-children").children = std::nullopt;
    node("/no-extents", kRolePageTab);
    EXPECT_THAT(walk(), ElementsAre(rect_at(1, 2, 3, 4)));
    // A root that cannot be read at all gives nothing.
    EXPECT_TRUE(collect_tab_rects(tree, ref("/gone"), now).empty());
}

TEST_F(WalkTest, TheNullPathEndsTheListOfChildren) {
    tabs_under("/root", 3);
    tree.at("/root").children =
        std::vector<Ref>{ref("/t0"), ref(std::string(kNullAccessiblePath)), ref("/t2")};
    EXPECT_THAT(walk(), ElementsAre(rect_at(0, 30, 10, 30)));
}

TEST(StripCandidates, KeepsTabsNearTheTopThatHaveAHeightAndOverlapTheWindow) {
    const Rect window = rect_at(100, 50, 800, 600);
    struct Case {
        Rect tab;
        bool kept;
        const char* why;
    };
    const Case cases[] = {
        {rect_at(120, 140, 50, 20), true, "top at +90"},
        {rect_at(120, 141, 50, 20), false, "top at +91"},
        {rect_at(120, 60, 50, 0), false, "no height"},
        {{120, 60, 170, 59}, false, "upside down"},
        {rect_at(kOffScreen, kOffScreen, 1, 1), false, "scrolled out of view"},
        {rect_at(50, 60, 51, 20), true, "one pixel inside on the left"},
        {rect_at(50, 60, 50, 20), false, "just left of the window"},
        {rect_at(120, 20, 50, 30), false, "just above the window"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(strip_candidates({c.tab}, window).size(), c.kept ? 1u : 0u) << c.why;
}

TEST(RectFromExtents, HoldsEdgesInsideThe32BitRange) {
    EXPECT_EQ(rect_from_extents(kOffScreen, kOffScreen, 1, 1),
              (Rect{kOffScreen, kOffScreen, kOffScreen + 1, kOffScreen + 1}));
    Rect far = rect_from_extents(std::numeric_limits<std::int32_t>::max(), 0, 100, 10);
    EXPECT_EQ(far.right, std::numeric_limits<std::int32_t>::max());
}

// A browser process 4242 on :1.7 with one frame; tabs are added by each test.
class GeometryTest : public WalkTest {
  protected:
    std::vector<std::string> lines;
    LogLine log = [this](std::string_view l) { lines.emplace_back(l); };
    WindowRootFinder roots;
    ProbedWindow window{.pid = 4242, .frame = rect_at(0, 0, 1920, 1000)};
    std::optional<Monitor> monitor = Monitor{.area = rect_at(0, 0, 1920, 1080), .primary = true};

    void SetUp() override {
        tree.apps = std::vector<Ref>{ref("/app")};
        tree.pids[FakeAccessibleTree::kBus] = 4242;
        node("/app", 75, {"/root"});
        tree.at("/root").extents = rect_at(0, 0, 1920, 1000);
    }
    TabStrip measure() { return tab_strip_geometry(tree, roots, window, monitor, now, log); }
};

TEST_F(GeometryTest, TwentyTabsOverTheLeftHalf) {
    std::vector<std::string> kids;
    for (int i = 0; i < 20; ++i) {
        std::string p = "/tab" + std::to_string(i);
        node(p, kRolePageTab);
        tree.at(p).extents = rect_at(48 * i, 8, 48, 30);
        kids.push_back(p);
    }
    node("/root", 22, kids);
    tree.at("/root").extents = rect_at(0, 0, 1920, 1000);
    TabStrip s = measure();
    EXPECT_TRUE(s.known);
    EXPECT_DOUBLE_EQ(s.left, 0.0);
    EXPECT_DOUBLE_EQ(s.right, 0.5);
    EXPECT_THAT(lines, ElementsAre("tabs: n=20 left=0.000 right=0.500"));
}

TEST_F(GeometryTest, ScrolledOutTabsDoNotDragTheLeftEdge) {
    node("/root", 22, {"/hidden", "/a", "/b"});
    tree.at("/root").extents = rect_at(0, 0, 1920, 1000);
    node("/hidden", kRolePageTab);
    tree.at("/hidden").extents = rect_at(kOffScreen, kOffScreen, 1, 1);
    node("/a", kRolePageTab);
    tree.at("/a").extents = rect_at(60, 8, 100, 30);
    node("/b", kRolePageTab);
    tree.at("/b").extents = rect_at(1460, 8, 100, 30);
    TabStrip s = measure();
    EXPECT_DOUBLE_EQ(s.left, 60.0 / 1920);
    EXPECT_DOUBLE_EQ(s.right, 1560.0 / 1920);
    EXPECT_THAT(lines, ElementsAre("tabs: n=2 left=0.031 right=0.812"));
}

TEST_F(GeometryTest, NoTabNearTheTopGivesTheCandidateCount) {
    tabs_under("/root", 3);
    for (int i = 0; i < 3; ++i) tree.at("/t" + std::to_string(i)).extents = rect_at(0, 900, 9, 9);
    tree.at("/root").extents = rect_at(0, 0, 1920, 1000);
    EXPECT_FALSE(measure().known);
    // Without a monitor the tabs are counted all the same.
    tree.at("/t0").extents = rect_at(0, 10, 9, 9);
    monitor.reset();
    EXPECT_FALSE(measure().known);
    EXPECT_THAT(lines, ElementsAre("tabs: none (candidates=3)", "tabs: none (candidates=3)"));
}

TEST_F(GeometryTest, AMonitorNarrowerThanTwoPixelsCountsAsOneWide) {
    node("/root", 22, {"/tab"});
    tree.at("/root").extents = rect_at(0, 0, 1920, 1000);
    node("/tab", kRolePageTab);
    tree.at("/tab").extents = rect_at(3, 8, 2, 30);
    monitor = Monitor{.area = rect_at(1, 0, 1, 1080)};
    TabStrip s = measure();
    EXPECT_DOUBLE_EQ(s.left, 2.0);
    EXPECT_DOUBLE_EQ(s.right, 4.0);
}

TEST_F(GeometryTest, TheRootIsTheWindowsProcessFrameThatOverlapsMost) {
    // Another process's application is skipped; of two frames the one over the window wins.
    tree.apps = std::vector<Ref>{FakeAccessibleTree::ref("/other", ":1.9"), ref("/app")};
    tree.pids[":1.9"] = 99;
    node("/app", 75, {std::string(kNullAccessiblePath), "/small", "/root"});
    node("/small", 22, {"/wrong"});
    tree.at("/small").extents = rect_at(0, 0, 200, 200);
    node("/wrong", kRolePageTab);
    tree.at("/wrong").extents = rect_at(0, 8, 50, 30);
    node("/root", 22, {"/right"});
    tree.at("/root").extents = rect_at(0, 0, 1920, 1000);
    node("/right", kRolePageTab);
    tree.at("/right").extents = rect_at(960, 8, 96, 30);
    EXPECT_DOUBLE_EQ(measure().left, 0.5);
    EXPECT_EQ(tree.pid_calls, 2);

    // Bus names are asked once per connection.
    measure();
    EXPECT_EQ(tree.pid_calls, 2);
    ++tree.gen;
    measure();
    EXPECT_EQ(tree.pid_calls, 4);
}

TEST_F(GeometryTest, NoRootGivesAClearedStripWithoutALine) {
    struct Case {
        const char* why;
        std::function<void(FakeAccessibleTree&)> change;
    };
    const Case cases[] = {
        {"registry unreadable", [](auto& t) { t.apps = std::nullopt; }},
        {"another process", [](auto& t) { t.pids[FakeAccessibleTree::kBus] = 1; }},
        {"frames elsewhere", [](auto& t) { t.at("/root").extents = rect_at(3000, 0, 100, 100); }},
        {"frame without a rectangle", [](auto& t) { t.at("/root").extents = std::nullopt; }},
    };
    for (const Case& c : cases) {
        SetUp();
        roots = {};
        c.change(tree);
        EXPECT_FALSE(measure().known) << c.why;
    }
    EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace nimbara
