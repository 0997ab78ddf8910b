#include "core/events.hpp"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "core/event_table.hpp"

namespace nimbara {
namespace {

struct Delivered {
    std::vector<std::pair<std::string, json>> events;
};

TEST(EventQueue, DeliversOnTheLoopInOrderAndKeepsOnlyTheNewestSample) {
    int wakes = 0;
    PostQueue loop([&] { ++wakes; });
    Delivered out;
    EventQueue q(loop, [&](const std::string& n, const json& p) { out.events.emplace_back(n, p); });

    ASSERT_TRUE(q.emit("sys://stats", {{"cpu", 1}}).ok());
    ASSERT_TRUE(q.emit("clip://new", "text").ok());
    ASSERT_TRUE(q.emit("cursor://pos", {{"x", 1}}).ok());
    ASSERT_TRUE(q.emit("sys://stats", {{"cpu", 2}}).ok());
    ASSERT_TRUE(q.emit("cursor://pos", {{"x", 2}}).ok());
    ASSERT_TRUE(q.emit("clip://new", "more").ok());
    EXPECT_TRUE(out.events.empty()) << "nothing is delivered off the loop";
    loop.drain();

    std::vector<std::string> names;
    for (auto& e : out.events) names.push_back(e.first);
    EXPECT_EQ(names, (std::vector<std::string>{"clip://new", "sys://stats", "cursor://pos",
                                               "clip://new"}));
    EXPECT_EQ(out.events[1].second["cpu"], 2);
    EXPECT_EQ(out.events[2].second["x"], 2);
    EXPECT_GE(wakes, 1);
}

TEST(EventQueue, RefusesNamesOutsideTheAlphabet) {
    PostQueue loop([] {});
    EventQueue q(loop, [](const std::string&, const json&) {});
    EXPECT_TRUE(q.emit("ui://open-settings", nullptr).ok());
    EXPECT_TRUE(q.emit("ai_x:y-z/0", nullptr).ok());
    EXPECT_FALSE(q.emit("ui://open settings", nullptr).ok());
    EXPECT_FALSE(q.emit("a'b", nullptr).ok());
    EXPECT_FALSE(q.emit("", nullptr).ok());
}

TEST(EventQueue, ManyThreadsLoseNothingThatDoesNotCoalesce) {
    PostQueue loop([] {});
    std::vector<int> got;
    EventQueue q(loop, [&](const std::string&, const json& p) { got.push_back(p.get<int>()); });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) q.emit("clip://new", t * 1000 + i);
        });
    for (auto& t : threads) t.join();
    loop.drain();
    ASSERT_EQ(got.size(), 2000u);
    // Each thread's own events stay in the order it emitted them.
    for (int t = 0; t < 4; ++t) {
        int last = -1;
        for (int v : got)
            if (v / 1000 == t) {
                EXPECT_GT(v, last);
                last = v;
            }
    }
}

}  // namespace
}  // namespace nimbara

namespace nimbara {
namespace {

TEST(EventTable, NamesAreValidAndUniqueAndOnlySamplesCoalesce) {
    std::set<std::string_view> names, newest_wins;
    for (const EventSpec& e : event_table()) {
        EXPECT_TRUE(valid_event_name(e.name)) << e.name;
        EXPECT_TRUE(names.insert(e.name).second) << e.name << " stands twice";
        if (e.newest_wins) newest_wins.insert(e.name);
        EXPECT_EQ(find_event(e.name), &e);
    }
    EXPECT_EQ(newest_wins, (std::set<std::string_view>{"sys://stats", "cursor://pos"}));
    EXPECT_EQ(find_event("sys://Stats"), nullptr);
}

}  // namespace
}  // namespace nimbara
