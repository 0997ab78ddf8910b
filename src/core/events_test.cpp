/*
 * Tests EventQueue on a PostQueue loop whose posted work runs when drained: ordering and sample
 * replacement, name checks and many emitting threads. A SlowPage borrows every delivery, which
 * exercises the in-flight limits, chat-piece joining and the pending-bytes bound for waiting and
 * non-waiting producers. The event table's names and flags are checked as well.
 */
#include "core/events.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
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
    EventQueue q(loop, [&](const std::string& n, const json& p) {
        out.events.emplace_back(n, p);
        // Returning false means the page is done with each event at once, so in-flight limits
        // never hold deliveries back.
        return false;
    });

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
    // Each sample is removed and pushed again at the back: after stats 2 the queue is clip, cursor
    // 1, stats 2, and after cursor 2 and the last clip it is clip, stats 2, cursor 2, clip.
    EXPECT_EQ(names, (std::vector<std::string>{"clip://new", "sys://stats", "cursor://pos",
                                               "clip://new"}));
    EXPECT_EQ(out.events[1].second["cpu"], 2);
    EXPECT_EQ(out.events[2].second["x"], 2);
    // The six emits may share one posted pump, since a new pump is posted only when none is
    // scheduled.
    EXPECT_GE(wakes, 1);
}

TEST(EventQueue, RefusesNamesOutsideTheAlphabet) {
    PostQueue loop([] {});
    EventQueue q(loop, [](const std::string&, const json&) { return false; });
    EXPECT_TRUE(q.emit("ui://open-settings", nullptr).ok());
    // Digits, underscore, colon, hyphen and slash are all allowed; a space, a quote or an empty
    // name is refused.
    EXPECT_TRUE(q.emit("ai_x:y-z/0", nullptr).ok());
    EXPECT_FALSE(q.emit("ui://open settings", nullptr).ok());
    EXPECT_FALSE(q.emit("a'b", nullptr).ok());
    EXPECT_FALSE(q.emit("", nullptr).ok());
}

TEST(EventQueue, ManyThreadsLoseNothingThatDoesNotCoalesce) {
    PostQueue loop([] {});
    std::vector<int> got;
    EventQueue q(loop, [&](const std::string&, const json& p) {
        got.push_back(p.get<int>());
        return false;
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Nothing drains while the threads emit, so all 2000 events wait in the queue; clip
            // events never coalesce.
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

// A page that borrows every delivery until the test says it has run them.
struct SlowPage {
    PostQueue loop{[] {}};
    std::vector<std::pair<std::string, json>> got;
    std::size_t borrowed = 0;
    // Declared after loop so it is built after it, and on the test's thread, which becomes the
    // queue's loop thread.
    EventQueue queue;

    explicit SlowPage(EventLimits limits = {})
        : queue(
              loop,
              [this](const std::string& n, const json& p) {
                  got.emplace_back(n, p);
                  ++borrowed;
                  // Every delivery is borrowed, so each stays in flight until catch_up calls taken
                  // for it.
                  return true;
              },
              limits) {}

    // The page runs what it holds; the loop then hands over what waited.
    void catch_up() {
        // Each taken() releases the oldest delivery and pumps, and the pump borrows the next one,
        // which raises borrowed again; one call therefore runs through everything queued.
        loop.drain();
        while (borrowed > 0) {
            --borrowed;
            queue.taken();
        }
        loop.drain();
    }
    std::string text_of(const std::string& id) const {
        std::string out;
        for (const auto& [n, p] : got)
            if (n == "ai://delta" && p["id"] == id) out += p["text"].get<std::string>();
        return out;
    }
};

TEST(EventQueue, ASlowPageIsHandedOnlyAFewAtATimeAndSamplesWaitAsOne) {
    // Every emit comes before the first drain, so the queue holds ten clips followed by a single
    // cursor sample with x = 9: eleven deliveries in all.
    SlowPage page(EventLimits{.in_flight = 2});
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(page.queue.emit("clip://new", i).ok());
        ASSERT_TRUE(page.queue.emit("cursor://pos", {{"x", i}}).ok());
    }
    page.loop.drain();
    // Two borrowed deliveries fill the in-flight limit of two, so pump stops there.
    EXPECT_EQ(page.got.size(), 2u) << "the engine is not flooded while the page is busy";
    for (int round = 0; round < 20 && page.got.size() < 11; ++round) page.catch_up();
    std::vector<int> clips;
    int samples = 0;
    for (const auto& [n, p] : page.got) {
        if (n == "clip://new") clips.push_back(p.get<int>());
        if (n == "cursor://pos") {
            ++samples;
            EXPECT_EQ(p["x"], 9) << "only the newest waiting sample goes";
        }
    }
    EXPECT_EQ(clips, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(samples, 1);
    EXPECT_EQ(page.queue.pending_bytes(), 0u);
}

TEST(EventQueue, LargeEventsAreHandedOverOneAtATimeWhateverTheirSize) {
    // Each cover event weighs more than the 100-byte in-flight bound, yet one still goes out
    // whenever nothing is in flight.
    SlowPage page(EventLimits{.in_flight = 8, .in_flight_bytes = 100});
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(page.queue.emit("media://update", {{"cover", std::string(150, 'c')}}).ok());
    ASSERT_TRUE(page.queue.emit("clip://new", "small").ok());
    page.loop.drain();
    // While the first cover is held, adding the next would pass in_flight_bytes, so pump stops
    // after one.
    EXPECT_EQ(page.got.size(), 1u) << "one large event at a time while the page holds it";
    for (int round = 0; round < 10; ++round) page.catch_up();
    EXPECT_EQ(page.got.size(), 4u);
    // The small clip, emitted last, arrives last: the size limits hold deliveries back but never
    // reorder them.
    EXPECT_EQ(page.got.back().first, "clip://new");
}

TEST(EventQueue, ChatPiecesWaitingForTheSamePageAreJoinedWithoutLosingText) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, json>> emitted;
        std::vector<std::string> delivered;  // names, in order
        bool behind = true;                  // the page is still running an earlier event
    };
    auto delta = [](const char* id, const std::string& text) {
        return std::pair<std::string, json>{"ai://delta", {{"id", id}, {"text", text}}};
    };
    auto done = [](const char* id) {
        return std::pair<std::string, json>{"ai://done", {{"id", id}, {"error", nullptr}}};
    };
    const std::pair<std::string, json> clip{"clip://new", {{"text", "c"}}};
    const std::pair<std::string, json> odd{"ai://delta", {{"id", 7}, {"text", "q"}}};
    // The deltas join only while the page is behind. In the cap case, 60 + 60 passes join_bytes of
    // 100, so the second piece starts anew and "z" joins it. In the end case, the queued done is
    // found first when scanning back, so "late" stays separate. In the case with other events
    // between, the clip is skipped and "llo" joins "he".
    const std::vector<Case> cases = {
        {"one chat", {delta("a", "he"), delta("a", "ll"), delta("a", "o")}, {"ai://delta"}},
        {"other events between",
         {delta("a", "he"), clip, delta("a", "llo"), done("a")},
         {"ai://delta", "clip://new", "ai://done"}},
        {"two chats at once",
         {delta("a", "x"), delta("b", "1"), delta("a", "y"), delta("b", "2")},
         {"ai://delta", "ai://delta"}},
        {"never across the chat's end",
         {delta("a", "x"), done("a"), delta("a", "late")},
         {"ai://delta", "ai://done", "ai://delta"}},
        {"past the joining cap a new piece starts",
         {delta("a", std::string(60, 'x')), delta("a", std::string(60, 'y')), delta("a", "z")},
         {"ai://delta", "ai://delta"}},
        {"a piece of another shape stays as it is", {odd, odd}, {"ai://delta", "ai://delta"}},
        {"a page that keeps up gets every piece as sent",
         {delta("a", "he"), delta("a", "llo")},
         {"ai://delta", "ai://delta"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlowPage page(EventLimits{.in_flight = 1, .join_bytes = 100});
        if (c.behind) {
            // The busy event stays borrowed until catch_up, so with in_flight of one every later
            // emit sees a page that is behind.
            ASSERT_TRUE(page.queue.emit("notif://status", "busy").ok());
            page.loop.drain();
        }
        std::map<std::string, std::string> sent;
        for (const auto& [n, p] : c.emitted) {
            // Only text ids are tallied; the pieces with a numeric id are checked by name alone.
            if (n == "ai://delta" && p["id"].is_string())
                sent[p["id"].get<std::string>()] += p["text"].get<std::string>();
            ASSERT_TRUE(page.queue.emit(n, p).ok());
        }
        for (int round = 0; round < 20; ++round) page.catch_up();
        std::vector<std::string> names;
        for (const auto& e : page.got)
            if (e.first != "notif://status") names.push_back(e.first);
        EXPECT_EQ(names, c.delivered);
        for (const auto& [id, text] : sent) EXPECT_EQ(page.text_of(id), text) << id;
    }
}

TEST(EventQueue, AProducerFarAheadOfThePageWaitsInsteadOfPilingUp) {
    constexpr std::size_t kBound = 1000;
    // With a 1000-byte bound, the producer, which is not on the loop thread, waits in emit
    // whenever the pending bytes reach the bound.
    SlowPage page(EventLimits{.in_flight = 1, .join_bytes = 64, .pending_bytes = kBound});
    ASSERT_TRUE(page.queue.emit("notif://status", "busy").ok());
    page.loop.drain();
    std::string sent;
    std::atomic<bool> finished{false};
    std::thread producer([&] {
        for (int i = 0; i < 400; ++i) {
            std::string piece(40, static_cast<char>('a' + i % 26));
            sent += piece;
            (void)page.queue.emit("ai://delta", {{"id", "a"}, {"text", piece}});
        }
        (void)page.queue.emit("ai://done", {{"id", "a"}, {"error", nullptr}});
        finished = true;
    });
    std::size_t most = 0;
    // Catch up until the producer has finished and nothing waits or is held by the page.
    while (!finished || page.queue.pending_bytes() > 0 || page.borrowed > 0) {
        most = std::max(most, page.queue.pending_bytes());
        page.catch_up();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    producer.join();
    // A waiter proceeds only below the bound and then adds one event, so the 64 extra bytes leave
    // room for the single emit that lands just below the bound.
    EXPECT_LE(most, kBound + 64) << "waiting text stays near the bound";
    // Joining loses no text: chat a's delivered pieces concatenate to exactly what was sent.
    EXPECT_EQ(page.text_of("a"), sent);
    EXPECT_EQ(page.got.back().first, "ai://done");
}

// A producer that must never wait (the HTTP client's thread) asks for room first; what it then
// emits is queued at once even past the bound, which it passes by one piece at most.
TEST(EventQueue, AProducerThatMustNotWaitSeesTheRoomAndIsNeverHeld) {
    SlowPage page(EventLimits{.in_flight = 1, .join_bytes = 64, .pending_bytes = 100});
    ASSERT_TRUE(page.queue.emit("notif://status", "busy").ok());
    page.loop.drain();
    EXPECT_TRUE(page.queue.has_room());
    std::thread producer([&] {
        // Each unwaited emit is queued at once; the loop ends after the emit that brings the
        // pending bytes to 100, and one more goes in past it.
        while (page.queue.has_room())
            (void)page.queue.emit_unwaited("ai://delta", {{"id", "a"}, {"text", "0123456789"}});
        (void)page.queue.emit_unwaited("ai://delta", {{"id", "a"}, {"text", "past the room"}});
    });
    producer.join();  // a wait for room here would never end: nothing drains the queue
    EXPECT_FALSE(page.queue.has_room());
    // One catch_up releases the busy event and, borrowing piece after piece, delivers everything,
    // so room returns.
    page.catch_up();
    EXPECT_TRUE(page.queue.has_room());
    EXPECT_TRUE(page.text_of("a").ends_with("past the room"));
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
        // find_event gives back the table's own entry.
        EXPECT_EQ(find_event(e.name), &e);
    }
    EXPECT_EQ(newest_wins, (std::set<std::string_view>{"sys://stats", "cursor://pos"}));
    // Lookup is case-sensitive.
    EXPECT_EQ(find_event("sys://Stats"), nullptr);
}

}  // namespace
}  // namespace nimbara
