#include "sys/pointer_tracker.hpp"

#include <gtest/gtest.h>

namespace nimbara {
namespace {

using namespace std::chrono_literals;
using Clock = PointerTracker::Clock;

// Drives the tracker with a clock of its own: 33 ms a sample plus whatever pause it asks for.
struct Ride {
    PointerTracker tracker;
    WindowWatch watch;
    Clock::time_point now{};
    std::vector<std::pair<Clock::duration, CursorPos>> events;  // time since start, payload

    Ride() { show(100, 50, 1.0); }

    void show(std::int32_t x, std::int32_t y, double scale) {
        watch.publish({rect_at(x, y, 372, 70), scale, true});
    }
    void hide() { watch.publish({rect_at(0, 0, 372, 70), 1.0, false}); }

    void samples(int count, std::optional<Point> pointer) {
        for (int i = 0; i < count; ++i) {
            now += PointerTracker::kPeriod;
            auto step = tracker.sample(pointer, now, watch);
            if (step.emit) events.emplace_back(now - Clock::time_point{}, *step.emit);
            now += step.extra_sleep;
        }
    }
    // Keeps sampling for about the given time.
    void for_about(Clock::duration span, std::optional<Point> pointer) {
        auto end = now + span;
        while (now < end) samples(1, pointer);
    }
};

TEST(PointerTracker, FirstVisibleSampleEmitsRelativeToTheWindow) {
    Ride r;
    r.samples(1, Point{150, 20});
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_DOUBLE_EQ(r.events[0].second.x, 50);
    EXPECT_DOUBLE_EQ(r.events[0].second.y, -30);  // above the window's top edge
}

TEST(PointerTracker, ScaleTurnsPhysicalIntoLogicalPixels) {
    Ride r;
    r.show(300, 0, 1.5);
    r.samples(1, Point{450, 75});
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_DOUBLE_EQ(r.events[0].second.x, 100);
    EXPECT_DOUBLE_EQ(r.events[0].second.y, 50);

    Ride bad;
    bad.show(0, 0, 0.0);  // a scale that cannot be right counts as 1
    bad.samples(1, Point{10, 10});
    EXPECT_DOUBLE_EQ(bad.events.at(0).second.x, 10);
}

TEST(PointerTracker, MovingEmitsEverySampleRestingAboutOnceASecond) {
    Ride r;
    for (int i = 0; i < 30; ++i) r.samples(1, Point{i, 0});
    EXPECT_EQ(r.events.size(), 30u);

    r.events.clear();
    r.for_about(10s, Point{29, 0});
    // About one event a second: each after 1 s plus up to one sample period.
    EXPECT_GE(r.events.size(), 9u);
    EXPECT_LE(r.events.size(), 10u);
    for (std::size_t i = 1; i < r.events.size(); ++i) {
        auto gap = r.events[i].first - r.events[i - 1].first;
        EXPECT_GE(gap, 1s);
        EXPECT_LE(gap, 1s + PointerTracker::kPeriod);
    }
}

TEST(PointerTracker, WindowPlaceIsAtMost400msOldWhileMoving) {
    Ride r;
    r.samples(1, Point{0, 0});
    r.show(1000, 0, 1.0);        // the window moved
    r.samples(12, Point{5, 5});  // 396 ms: still the old origin
    EXPECT_DOUBLE_EQ(r.events.back().second.x, -95);
    r.samples(1, Point{6, 5});  // 429 ms
    EXPECT_DOUBLE_EQ(r.events.back().second.x, -994);
}

TEST(PointerTracker, RestingPointerSeesTheWindowMove) {
    Ride r;
    r.samples(1, Point{500, 500});
    r.show(400, 0, 1.0);
    r.for_about(1100ms, Point{500, 500});
    ASSERT_EQ(r.events.size(), 2u);
    EXPECT_DOUBLE_EQ(r.events[1].second.x, 100);
}

TEST(PointerTracker, NothingWhileHiddenThenAtOnceWhenShown) {
    Ride r;
    r.hide();
    for (int i = 0; i < 40; ++i) r.samples(1, Point{i * 7, i});
    EXPECT_TRUE(r.events.empty());
    // Hidden, every sample waits the extra pause: about three polls a second.
    auto before = r.now;
    r.samples(3, Point{1, 1});
    EXPECT_EQ(r.now - before, 3 * (PointerTracker::kPeriod + PointerTracker::kHiddenPause));

    r.show(10, 10, 1.0);
    r.samples(1, Point{1, 1});  // the pointer did not move, yet the first visible sample tells
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_DOUBLE_EQ(r.events[0].second.x, -9);
}

TEST(PointerTracker, NoPointerNoEvent) {
    Ride r;
    r.samples(5, std::nullopt);
    EXPECT_TRUE(r.events.empty());
    r.samples(1, Point{3, 4});
    EXPECT_EQ(r.events.size(), 1u);
}

}  // namespace
}  // namespace nimbara
