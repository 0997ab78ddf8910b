/*
 * Drives a watcher by hand against a fake session with queued covers and recorded events, checking
 * what each cycle emits and stores as tracks start, pause, vanish and return and as covers arrive
 * late or never.
 */
#include "media/media_watcher.hpp"

#include <gtest/gtest.h>

#include "media/fake_media_session.hpp"
#include "shell/test_support.hpp"

namespace nimbara {
namespace {

// kPngAddress is the data address the watcher is expected to build from kPng.
const std::string kPng = std::string("\x89PNG", 4) + "picture";
const std::string kPngAddress = "data:image/png;base64,iVBOR3BpY3R1cmU=";

SessionProperties song(const char* title, bool playing = true) {
    SessionProperties p;
    p.title = title;
    p.artist = "Artist";
    p.album = "Album";
    p.app = "Player";
    p.playing = playing;
    // The tests below expect these values to come out as a position of 83000 ms and a duration of
    // 200000 ms.
    p.timeline = {0, 200'000'000, 83'000'000, 1000, 5, 5};
    return p;
}

struct WatcherTest : ::testing::Test {
    FakeMediaSession session;
    MediaState state;
    RecordingEvents events;
    MediaWatcher watcher{session, state, events};

    // The art of each event of `cycles` further cycles: "" for null, else the address.
    std::vector<std::string> event_art(int cycles) {
        std::vector<std::string> out;
        for (int i = 0; i < cycles; ++i) {
            watcher.cycle();
            // Only the newest event is read after each cycle, which relies on one event per cycle.
            const json& art = events.payloads.back()["art"];
            out.push_back(art.is_null() ? "" : art.get<std::string>());
        }
        return out;
    }
    std::string stored_art() {
        auto info = state.read();
        return info && info->art ? *info->art : "";
    }
};

TEST_F(WatcherTest, NoSessionStoresAndEmitsTheEmptyRecord) {
    EXPECT_FALSE(state.read());
    watcher.cycle();
    ASSERT_EQ(events.names, std::vector<std::string>{"media://update"});
    EXPECT_EQ(events.payloads[0], to_json(MediaInfo{}));
    ASSERT_TRUE(state.read());
    EXPECT_EQ(to_json(*state.read()), to_json(MediaInfo{}));
    EXPECT_EQ(session.cover_calls, 0);
}

TEST_F(WatcherTest, ACoverArrivingOnTheThirdCycleIsSentOnce) {
    session.readable(song("One"));
    session.covers = {std::nullopt, std::nullopt, kPng};
    // Cycle 1 is a new key whose fetch finds nothing, cycle 2 a first retry that fails, cycle 3 a
    // second retry that finds the PNG and sends it; cycle 4 has the cover cached and sends none.
    EXPECT_EQ(event_art(2), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(stored_art(), "");
    EXPECT_EQ(event_art(2), (std::vector<std::string>{kPngAddress, ""}));
    EXPECT_EQ(stored_art(), kPngAddress);
    EXPECT_EQ(session.cover_calls, 3);

    const json& last = events.payloads.back();
    EXPECT_EQ(last["key"], "One|Artist|Album");
    EXPECT_EQ(last["positionMs"], 83'000);
    EXPECT_EQ(last["durationMs"], 200'000);
    EXPECT_EQ(last["playing"], true);
}

TEST_F(WatcherTest, AMissingCoverIsAskedForSevenTimes) {
    session.readable(song("One"));
    // One fetch for the new key and six retries make seven calls; the other five cycles ask for
    // nothing.
    EXPECT_EQ(event_art(12), std::vector<std::string>(12, ""));
    EXPECT_EQ(session.cover_calls, 7);
    session.readable(song("Two"));  // a new track starts over
    watcher.cycle();
    EXPECT_EQ(session.cover_calls, 8);
}

TEST_F(WatcherTest, PauseAndResumeKeepTheCover) {
    session.readable(song("One"));
    session.covers = {kPng};
    EXPECT_EQ(event_art(1), std::vector<std::string>{kPngAddress});
    session.readable(song("One", false));
    // Pausing keeps the key, so the cover is neither fetched again nor sent.
    EXPECT_EQ(event_art(1), std::vector<std::string>{""});
    EXPECT_EQ(events.payloads.back()["playing"], false);
    session.readable(song("One", true));
    EXPECT_EQ(event_art(1), std::vector<std::string>{""});
    EXPECT_EQ(session.cover_calls, 1);
    EXPECT_EQ(stored_art(), kPngAddress);
}

TEST_F(WatcherTest, ASessionThatComesBackIsANewTrack) {
    session.readable(song("One"));
    session.covers = {kPng};
    event_art(1);
    session.gone();
    // A lost session clears the cover from the store as well as from the event.
    EXPECT_EQ(event_art(1), std::vector<std::string>{""});
    EXPECT_EQ(stored_art(), "");
    session.readable(song("One"));
    EXPECT_EQ(event_art(1), std::vector<std::string>{kPngAddress});
    EXPECT_EQ(session.cover_calls, 2);
}

TEST_F(WatcherTest, AfterAnUnreadableCycleTheCoverIsSentAgain) {
    session.readable(song("One"));
    session.covers = {kPng};
    event_art(1);
    session.unreadable();
    // The unreadable cycle emits the empty record, so the page loses the key while the store still
    // holds the cover.
    EXPECT_EQ(event_art(1), std::vector<std::string>{""});
    EXPECT_EQ(events.payloads.back()["hasSession"], false);
    EXPECT_EQ(events.payloads.back()["key"], "");
    EXPECT_EQ(stored_art(), kPngAddress);  // the cache survives
    session.readable(song("One"));
    // The page saw the key change and back; without the picture it would show none.
    EXPECT_EQ(event_art(2), (std::vector<std::string>{kPngAddress, ""}));
    EXPECT_EQ(session.cover_calls, 1);
}

TEST_F(WatcherTest, TheCoverIsSharedNotCopiedPerCycle) {
    session.readable(song("One"));
    session.covers = {kPng};
    // Both cycles store the same shared string, so equal pointers show that no copy was made.
    watcher.cycle();
    const std::string* first = state.read()->art.get();
    watcher.cycle();
    EXPECT_EQ(state.read()->art.get(), first);
}

}  // namespace
}  // namespace nimbara
