/*
 * Checks the record's JSON text and key order, the joining of track keys, and the ways a source id
 * becomes an application name.
 */
#include "media/media_info.hpp"

#include <gtest/gtest.h>

namespace nimbara {
namespace {

TEST(MediaInfo, JsonKeysInTheContractOrder) {
    MediaInfo info;
    // The default record is the empty form the page gets without a session: empty strings, false,
    // zeros and a null cover.
    EXPECT_EQ(to_json(info).dump(),
              R"({"hasSession":false,"key":"","title":"","artist":"","album":"","app":"",)"
              R"("playing":false,"positionMs":0,"durationMs":0,"art":null})");
    MediaInfo full{
        .has_session = true,
        .key = track_key("T", "A", ""),
        .title = std::string(1, 'T'),
        .artist = std::string(1, 'A'),
        .album = {},
        .app = std::string("Player"),
        .playing = true,
        .position_ms = 83'000,
        .duration_ms = 9'007'199'254'740'993,  // beyond a double's exact range
        .art = std::make_shared<const std::string>("data:image/png;base64,AA=="),
    };
    // Comparing the dumped text rather than JSON values also checks the key order and that
    // durationMs stays an exact integer.
    EXPECT_EQ(to_json(full).dump(),
              R"({"hasSession":true,"key":"T|A|","title":"T","artist":"A","album":"",)"
              R"("app":"Player","playing":true,"positionMs":83000,)"
              R"("durationMs":9007199254740993,"art":"data:image/png;base64,AA=="})");
}

TEST(MediaInfo, TrackKey) {
    EXPECT_EQ(track_key("", "", ""), "||");
    EXPECT_EQ(track_key("a|b", "c", "d"), "a|b|c|d");
}

TEST(MediaInfo, AppNameFromTheSourceId) {
    // "Vendor.Music_8abc!Vendor.Music" loses everything up to the "!" and then up to the last ".",
    // leaving "Music"; "a!b!c.d" likewise ends as "D".
    const std::pair<const char*, const char*> cases[] = {
        {"Player.exe", "Player"},
        {"Vendor.Music_8abc!Vendor.Music", "Music"},
        {"browser", "Browser"},
        {".exe", ""},
        {"", ""},
        {"player.exe.exe", "Player"},
        {"Player.EXE", "EXE"},  // only the lower-case ending goes
        {"\u00dftream", "SStream"},
        {"spotify", "Spotify"},
        {"VLC media player", "VLC media player"},
        {"a!b!c.d", "D"},
    };
    for (auto [id, name] : cases) EXPECT_EQ(app_name_from_id(id), name) << id;
}

}  // namespace
}  // namespace nimbara
