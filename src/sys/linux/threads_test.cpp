#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

#include "sys/fake_volume.hpp"
#include "sys/linux/x11_desktop.hpp"
#include "sys/linux/x_test_server.hpp"
#include "sys/sys_threads.hpp"

namespace nimbara {
namespace {

using namespace testing_x;
using Clock = std::chrono::steady_clock;

class RecordingSink final : public EventSink {
  public:
    struct Event {
        Clock::time_point at;
        std::string name;
        json payload;
    };
    Status emit(std::string_view name, json payload) override {
        std::lock_guard lock(mutex_);
        events_.push_back({Clock::now(), std::string(name), std::move(payload)});
        return {};
    }
    std::vector<Event> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::size_t count() const { return events().size(); }

  private:
    mutable std::mutex mutex_;
    std::vector<Event> events_;
};

TEST(X11PointerThread, FollowsThePointerOnlyWhileTheWindowShows) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY";
    // The thread runs for the life of the process: what it uses must too. The server goes at exit.
    static XServer x;
    XServer* server = &x;
    if (std::string why = server->start(); !why.empty()) GTEST_SKIP() << why;
    if (!on_path("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    auto* sink = new RecordingSink;
    auto* watch = new WindowWatch;
    watch->publish({rect_at(100, 200, 372, 70), 1.0, false});

    std::string display = server->display();
    start_pointer_thread(*sink, *watch,
                         [display] { return std::make_unique<X11Desktop>(display); });

    // Hidden: nothing, however the pointer moves.
    ASSERT_EQ(server->run("xdotool mousemove 500 400"), 0);
    std::this_thread::sleep_for(400ms);
    ASSERT_EQ(server->run("xdotool mousemove 520 410"), 0);
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(sink->count(), 0u);

    // Shown: the first sample tells where the resting pointer is, relative to the window.
    watch->publish({rect_at(100, 200, 372, 70), 1.0, true});
    ASSERT_TRUE(eventually([&] { return sink->count() >= 1; }));
    auto first = sink->events().front();
    EXPECT_EQ(first.name, "cursor://pos");
    EXPECT_EQ(first.payload, (json{{"x", 420.0}, {"y", 210.0}}));

    // Resting: the same place about once a second.
    std::this_thread::sleep_for(3500ms);
    auto resting = sink->events();
    EXPECT_GE(resting.size(), 3u);
    EXPECT_LE(resting.size(), 5u);
    for (const auto& e : resting) EXPECT_EQ(e.payload, first.payload);

    // Moving: told at once.
    ASSERT_EQ(server->run("xdotool mousemove 700 300"), 0);
    EXPECT_TRUE(eventually([&] {
        return sink->events().back().payload == json{{"x", 600.0}, {"y", 100.0}};
    }));

    // Hidden again: silence once the thread has looked at the window (it does so at most 400 ms
    // after its last look).
    watch->publish({rect_at(100, 200, 372, 70), 1.0, false});
    std::this_thread::sleep_for(500ms);
    std::size_t before = sink->count();
    ASSERT_EQ(server->run("xdotool mousemove 10 10"), 0);
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(sink->count(), before);
}

TEST(X11StatsThread, OneRecordASecondAndTheIslandNeverCounts) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY";
    static XServer x;
    if (std::string why = x.start(); !why.empty()) GTEST_SKIP() << why;
    auto* sink = new RecordingSink;
    auto* volume = new FakeVolume;
    volume->level = {0.35f, true};
    auto* island = new WindowWatch;

    // A full-screen window of this very process stands for the island: it is never reported.
    WindowMaker maker(x.display());
    xcb_window_t own = maker.map(0, 0, 1920, 1080);
    X11Desktop probe(x.display());
    ASSERT_TRUE(eventually([&] {
        maker.activate(own);
        return probe.foreground_window() == own;
    }));

    std::string display = x.display();
    auto* cells = new SensingCells;
    start_stats_thread(
        *sink, *volume, [display] { return std::make_unique<X11Desktop>(display); }, island,
        *cells);
    // The first record leaves about a second after the start.
    ASSERT_TRUE(eventually([&] { return sink->count() >= 1; }, 3000ms));
    std::this_thread::sleep_for(1200ms);
    auto events = sink->events();
    ASSERT_GE(events.size(), 2u);
    const json& first = events[0].payload;
    EXPECT_EQ(events[0].name, "sys://stats");
    EXPECT_EQ(first.begin().key(), "cpu");
    EXPECT_GT(first["ramTotal"].get<std::uint64_t>(), 0u);
    EXPECT_FLOAT_EQ(first["volume"].get<float>(), 0.35f);
    EXPECT_TRUE(first["muted"].get<bool>());
    EXPECT_FALSE(first["fullscreen"].get<bool>());
    EXPECT_FALSE(first["covering"].get<bool>());
    EXPECT_EQ(first["fgApp"], "");
    EXPECT_EQ(cells->last_foreground.load(), 0u);
}

}  // namespace
}  // namespace nimbara
