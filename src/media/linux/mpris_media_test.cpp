/*
 * Tests the MPRIS session and control against fake players on a private test bus. It covers the
 * choice rule as players start, pause and quit, and how mistyped metadata reads. It also covers
 * players that vanish or hang, and checks that commands and seeks reach only the shown player. The
 * fixture wires a session, a watcher and a recording event sink to one bus; cycle() runs one
 * watcher pass and returns the last published payload.
 */
#include "media/linux/mpris_media.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "fake_mpris.hpp"
#include "fake_server.hpp"
#include "media/media_commands.hpp"
#include "media/media_watcher.hpp"
#include "net/http_client.hpp"
#include "shell/test_support.hpp"
#include "test_env.hpp"

namespace nimbara {
namespace {

using nlohmann::json;  // the fake player's lines; records are compared as text
using testing::FakePlayer;
using testing::TestBus;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Well-typed metadata with a length of 200,000,000 µs (200,000 ms); entries in `extra` replace or
// add keys.
json song(const std::string& title, json extra = json::object()) {
    json metadata = {{"xesam:title", {"s", title}},
                     {"xesam:artist", {"as", {"Artist"}}},
                     {"xesam:album", {"s", "Album"}},
                     {"mpris:length", {"x", 200'000'000}}};
    for (auto& [k, v] : extra.items()) metadata[k] = v;
    return {"a{sv}", metadata};
}

std::string name(const std::string& suffix) {
    return "org.mpris.MediaPlayer2." + suffix;
}

struct MprisTest : ::testing::Test {
    TestBus bus;
    CurrentPlayer current;
    HttpClient http{ClientConfig{}};
    MediaState state;
    RecordingEvents events;
    // Members are built in declaration order: the session needs the bus, current and http above
    // it, and the watcher needs the session, state and events.
    std::unique_ptr<MediaSession> session = make_mpris_session(bus.address(), current, http);
    MediaWatcher watcher{*session, state, events};

    nimbara::json cycle() {
        watcher.cycle();
        return events.payloads.back();
    }
    std::optional<std::string> shown() { return current.read().name; }
};

TEST_F(MprisTest, TwoPlayersThroughTheChoiceRule) {
    // With no players at all, the session still publishes an empty choice.
    EXPECT_EQ(cycle()["hasSession"], false);
    EXPECT_TRUE(current.read().published);
    EXPECT_EQ(shown(), std::nullopt);

    FakePlayer b(bus, "b");
    b.set({{"status", "Playing"}, {"metadata", song("B song")}, {"identity", "Bee"}});
    nimbara::json record = cycle();
    EXPECT_EQ(shown(), name("b"));
    EXPECT_EQ(record["title"], "B song");
    EXPECT_EQ(record["app"], "Bee");

    FakePlayer a(bus, "a");
    a.set({{"status", "Playing"}, {"metadata", song("A song")}});
    // When both are playing, the player that started playing last is shown.
    EXPECT_EQ(cycle()["title"], "A song");  // started last
    a.set({{"status", "Paused"}});
    EXPECT_EQ(cycle()["title"], "B song");
    b.set({{"status", "Paused"}});
    EXPECT_EQ(cycle()["title"], "B song");  // both paused: the previous one stays
    b.quit();
    // With B gone, the paused A is shown and reported as not playing.
    record = cycle();
    EXPECT_EQ(record["title"], "A song");
    EXPECT_EQ(record["playing"], false);
    a.quit();
    EXPECT_EQ(cycle()["hasSession"], false);

    FakePlayer c(bus, "c");
    c.set({{"status", "Stopped"}});
    FakePlayer d(bus, "d");
    d.set({{"status", "Paused"}, {"metadata", song("D song")}});
    EXPECT_EQ(cycle()["title"], "D song");  // paused before stopped
}

TEST_F(MprisTest, MistypedMetadataReadsEmpty) {
    // The instance suffix in this name is what the "app from the bus name" case shortens to "Vlc".
    FakePlayer p(bus, "vlc.instance4242");
    struct Case {
        const char* what;
        json state;
        const char* field;
        nimbara::json expected;
    };
    // Later cases set only some fields and keep the earlier song("x") metadata, which is why a
    // position beyond the length reads as its 200,000 ms.
    const Case cases[] = {
        {"title as int32", {{"metadata", song("x", {{"xesam:title", {"i", 5}}})}}, "title", ""},
        {"artists joined",
         {{"metadata", song("x", {{"xesam:artist", {"as", {"A", "B"}}}})}},
         "artist",
         "A, B"},
        {"artist as one string",
         {{"metadata", song("x", {{"xesam:artist", {"s", "Solo"}}})}},
         "artist",
         "Solo"},
        {"no artists",
         {{"metadata", song("x", {{"xesam:artist", {"as", json::array()}}})}},
         "artist",
         ""},
        {"length as uint64",
         {{"metadata", song("x", {{"mpris:length", {"t", 90'000'000}}})}},
         "durationMs",
         90'000},
        {"length as int32",
         {{"metadata", song("x", {{"mpris:length", {"i", 90'000'000}}})}},
         "durationMs",
         90'000},
        {"length as text",
         {{"metadata", song("x", {{"mpris:length", {"s", "90000000"}}})}},
         "durationMs",
         0},
        {"negative length",
         {{"metadata", song("x", {{"mpris:length", {"x", -5}}})}},
         "durationMs",
         0},
        {"length beyond int64",
         {{"metadata", song("x", {{"mpris:length", {"t", 1ull << 63}}})}},
         "durationMs",
         0},
        {"position",
         {{"metadata", song("x")}, {"position", {"x", 83'000'000}}},
         "positionMs",
         83'000},
        {"negative position", {{"position", {"x", -4'000'000}}}, "positionMs", 0},
        {"position beyond the length", {{"position", {"x", 500'000'000}}}, "positionMs", 200'000},
        {"position as text", {{"position", {"s", "1"}}}, "positionMs", 0},
        {"status exactly", {{"status", "Playing"}}, "playing", true},
        {"status in lower case", {{"status", "playing"}}, "playing", false},
        {"app from the bus name", {{"identity", ""}}, "app", "Vlc"},
        {"app is the identity as it stands",
         {{"identity", "Music Box 4.3"}},
         "app",
         "Music Box 4.3"},
        {"an identity with a dot", {{"identity", "Dr. Sound"}}, "app", "Dr. Sound"},
        {"an identity in lower case",
         {{"identity", "\u00dftream player"}},
         "app",
         "\u00dftream player"},
        {"Metadata as text", {{"metadata", {"s", "Song"}}}, "hasSession", false},
    };
    for (const Case& c : cases) {
        p.set(c.state);
        nimbara::json record = cycle();
        EXPECT_EQ(record[c.field], c.expected) << c.what;
        // Every case but the last expects a session; text Metadata makes the read unreadable.
        EXPECT_EQ(record["hasSession"],
                  std::string(c.field) == "hasSession" ? c.expected : nimbara::json(true))
            << c.what;
    }
}

// A player that vanishes gives one cycle with no session and an empty key; the next cycle shows
// the remaining player.
TEST_F(MprisTest, AVanishingPlayerGivesOneUnreadableCycle) {
    FakePlayer a(bus, "a");
    a.set({{"status", "Playing"}, {"metadata", song("A song")}});
    FakePlayer b(bus, "b");
    b.set({{"status", "Paused"}, {"metadata", song("B song")}});
    EXPECT_EQ(cycle()["title"], "A song");
    a.set({{"mode", "vanish"}});
    nimbara::json record = cycle();
    EXPECT_EQ(record["hasSession"], false);
    EXPECT_EQ(record["key"], "");
    EXPECT_EQ(cycle()["title"], "B song");
    b.quit();
    EXPECT_EQ(cycle()["hasSession"], false);
}

// The hung player's calls each wait out the 1 s watcher time-out, so its status is unreadable, the
// paused B is shown, and a cycle still ends within 4 s.
TEST_F(MprisTest, AHungPlayerSlowsCyclesButNeverStopsThem) {
    FakePlayer hung(bus, "a");
    hung.set({{"status", "Playing"}, {"mode", "hang"}});
    FakePlayer fine(bus, "b");
    fine.set({{"status", "Paused"}, {"metadata", song("B song")}});
    for (int i = 0; i < 2; ++i) {
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(cycle()["title"], "B song");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    }
}

struct ControlTest : MprisTest {
    std::unique_ptr<MediaControl> control = make_mpris_control(bus.address(), current);
    CommandHarness h;
    ControlTest() {
        // The executor runs each command at once, so a call returns only after the bus call was
        // made.
        register_media_commands(h.dispatcher, state, *control,
                                [](std::function<void()> work) { work(); });
    }
};

TEST_F(ControlTest, OnlyTheShownPlayerIsDriven) {
    FakePlayer a(bus, "a");
    a.set({{"status", "Paused"}});
    FakePlayer b(bus, "b");
    b.set({{"status", "Playing"}, {"metadata", song("B song")}});
    FakePlayer c(bus, "c");
    c.set({{"status", "Playing"}});

    // Before the watcher's first choice the rule picks alone: equal starts go by name.
    h.call("media_control", {{"action", "toggle"}});
    EXPECT_EQ(b.calls(), std::vector<json>{json({{"call", "PlayPause"}, {"args", json::array()}})});

    cycle();
    ASSERT_EQ(shown(), name("b"));
    // "Toggle" and "stop" are accepted but send nothing, so only five method calls reach B.
    for (const char* action : {"play", "pause", "toggle", "next", "prev", "Toggle", "stop"})
        EXPECT_TRUE(h.call("media_control", {{"action", action}}).ok);
    std::vector<std::string> sent;
    for (const json& call : b.calls()) sent.push_back(call["call"]);
    EXPECT_EQ(sent, (std::vector<std::string>{"Play", "Pause", "PlayPause", "Next", "Previous"}));
    EXPECT_TRUE(a.calls().empty());
    EXPECT_TRUE(c.calls().empty());

    b.quit();
    c.quit();
    a.quit();
    cycle();  // nothing to show: nothing is driven
    EXPECT_EQ(shown(), std::nullopt);
    FakePlayer late(bus, "late");
    late.set({{"status", "Playing"}});
    // After the watcher published no player, a player that starts later is not driven until a
    // cycle has shown it.
    h.call("media_control", {{"action", "play"}});
    EXPECT_TRUE(late.calls().empty());
}

TEST_F(ControlTest, SeekWithAndWithoutATrackId) {
    FakePlayer p(bus, "p");
    p.set({{"status", "Playing"},
           {"metadata", song("S", {{"mpris:trackid", {"o", "/org/example/track/7"}}})},
           {"position", {"x", 10'000'000}}});
    cycle();
    struct Case {
        json state;  // applied before the seek
        nimbara::json position_ms;
        json call;  // null: nothing sent
    };
    const json track = "/org/example/track/7";
    // With track 7 the target goes to SetPosition in microseconds. Without a usable id, the Seek
    // offset is measured from 10,000,000 µs: 83,000,000 minus that gives 73,000,000. From the
    // minimum position to kMax the offset saturates at kMax.
    const Case cases[] = {
        {json::object(), 83'000, {{"call", "SetPosition"}, {"args", {track, 83'000'000}}}},
        {json::object(), -500, {{"call", "SetPosition"}, {"args", {track, 0}}}},
        {json::object(), kMax, {{"call", "SetPosition"}, {"args", {track, kMax}}}},
        {{{"metadata", song("S")}}, 83'000, {{"call", "Seek"}, {"args", {73'000'000}}}},
        {{{"metadata",
           song("S", {{"mpris:trackid", {"o", "/org/mpris/MediaPlayer2/TrackList/NoTrack"}}})}},
         83'000,
         {{"call", "Seek"}, {"args", {73'000'000}}}},
        {{{"metadata", song("S", {{"mpris:trackid", {"s", "/org/example/track/7"}}})}},
         83'000,
         {{"call", "Seek"}, {"args", {73'000'000}}}},
        {{{"position", {"x", std::numeric_limits<std::int64_t>::min()}}},
         kMax,
         {{"call", "Seek"}, {"args", {kMax}}}},
        {{{"position", {"s", "10000000"}}}, 83'000, nullptr},  // position unreadable
    };
    for (const Case& c : cases) {
        if (!c.state.empty()) p.set(c.state);
        EXPECT_TRUE(h.call("media_seek", {{"positionMs", c.position_ms}}).ok);
        std::vector<json> calls = p.calls();
        if (c.call.is_null())
            EXPECT_TRUE(calls.empty()) << c.state;
        else
            EXPECT_EQ(calls, std::vector<json>{c.call}) << c.state;
    }
    // A fractional position is refused, and nothing reaches the player.
    EXPECT_FALSE(h.call("media_seek", {{"positionMs", 1.5}}).ok);
    EXPECT_TRUE(p.calls().empty());
}

}  // namespace
}  // namespace nimbara
