/*
 * Checks the three media commands against a fake control, with a spawn function that counts each
 * start and runs the work at once, so every effect is visible when call returns.
 */
#include "media/media_commands.hpp"

#include <gtest/gtest.h>

#include "media/fake_media_session.hpp"
#include "shell/test_support.hpp"

namespace nimbara {
namespace {

struct MediaCommandsTest : ::testing::Test {
    CommandHarness h;
    MediaState state;
    FakeMediaControl control;
    int spawned = 0;
    MediaCommandsTest() {
        // Running the work inline keeps the test on one thread and makes the order of control
        // calls the order of the requests.
        register_media_commands(h.dispatcher, state, control, [this](std::function<void()> work) {
            ++spawned;
            work();
        });
    }
};

TEST_F(MediaCommandsTest, GetMediaAnswersTheStoredRecordWithItsCover) {
    CommandResult before = h.call("get_media");
    EXPECT_TRUE(before.ok);
    EXPECT_TRUE(before.value.is_null());
    MediaInfo info;
    info.has_session = true;
    info.key = "T||";
    info.art = std::make_shared<const std::string>("data:image/jpeg;base64,AA==");
    state.store(info);
    EXPECT_EQ(h.call("get_media").value, to_json(info));
}

TEST_F(MediaCommandsTest, ControlSendsOnlyTheFiveActionsOnAThread) {
    // Wrong case, an unknown word and the empty string still answer success with null, but send
    // nothing and start no work.
    for (const char* a :
         {"play", "pause", "toggle", "next", "prev", "Toggle", "PLAY", "stop", ""}) {
        CommandResult r = h.call("media_control", {{"action", a}});
        EXPECT_TRUE(r.ok) << a;
        EXPECT_TRUE(r.value.is_null()) << a;
    }
    EXPECT_EQ(control.actions(),
              (std::vector<MediaAction>{MediaAction::Play, MediaAction::Pause, MediaAction::Toggle,
                                        MediaAction::Next, MediaAction::Prev}));
    EXPECT_EQ(spawned, 5);
    // A non-string or missing action fails the call itself, before anything is spawned.
    EXPECT_FALSE(h.call("media_control", {{"action", 1}}).ok);
    EXPECT_FALSE(h.call("media_control", json::object()).ok);
    EXPECT_EQ(spawned, 5);
}

TEST_F(MediaCommandsTest, SeekTakesWholeMillisecondsOnly) {
    EXPECT_TRUE(h.call("media_seek", {{"positionMs", 83'000}}).ok);
    EXPECT_TRUE(h.call("media_seek", {{"positionMs", -500}}).ok);
    // INT64_MAX is the largest position accepted; 1e19 lies beyond the int64 range and is refused
    // like the fraction.
    EXPECT_TRUE(h.call("media_seek", {{"positionMs", INT64_MAX}}).ok);
    CommandResult fraction = h.call("media_seek", {{"positionMs", 1.5}});
    EXPECT_FALSE(fraction.ok);
    EXPECT_NE(fraction.error.find("positionMs"), std::string::npos);
    EXPECT_FALSE(h.call("media_seek", {{"positionMs", 1e19}}).ok);
    EXPECT_EQ(control.seeks(), (std::vector<std::int64_t>{83'000, -500, INT64_MAX}));
    EXPECT_EQ(spawned, 3);
}

}  // namespace
}  // namespace nimbara
