/*
 * Drives one PlayerChooser through cycles whose answers depend on the starts recorded in earlier
 * steps, checks the fallback rules on fresh choosers, and checks CurrentPlayer's published flag.
 */
#include "media/player_choice.hpp"

#include <gtest/gtest.h>

namespace nimbara {
namespace {

TEST(PlayerChoice, FollowsTheLastStartedThenStaysThenPausedThenFirst) {
    PlayerChooser c;
    using P = std::vector<PlayerStatus>;
    struct Step {
        const char* what;
        P players;
        std::optional<std::string> shown;
    };
    // a starts a cycle after b and wins; after pausing and playing again it gets a new, later
    // start and wins once more over b, which kept playing.
    const Step steps[] = {
        {"nothing on the bus", {}, std::nullopt},
        {"one starts", {{"b", "Playing"}}, "b"},
        {"a second starts later", {{"a", "Playing"}, {"b", "Playing"}}, "a"},
        {"the newer one pauses", {{"a", "Paused"}, {"b", "Playing"}}, "b"},
        {"both paused: the previous one stays", {{"a", "Paused"}, {"b", "Paused"}}, "b"},
        {"it resumes", {{"a", "Paused"}, {"b", "Playing"}}, "b"},
        {"a starts again, later than b", {{"a", "Playing"}, {"b", "Playing"}}, "a"},
        {"a quits while b pauses", {{"b", "Paused"}, {"c", "Stopped"}}, "b"},
        {"b quits: the first paused", {{"c", "Stopped"}, {"d", "Paused"}}, "d"},
        {"d quits: the first by name", {{"e", ""}, {"c", "Stopped"}}, "c"},
        {"all quit", {}, std::nullopt},
    };
    for (const Step& s : steps) EXPECT_EQ(c.choose(s.players), s.shown) << s.what;
}

TEST(PlayerChoice, FreshRules) {
    struct Case {
        std::vector<PlayerStatus> players;
        std::optional<std::string> shown;
    };
    // A fresh chooser gives every player the same start, so the name decides; only the exact
    // status "Playing" counts.
    const Case cases[] = {
        {{{"z", "Playing"}, {"y", "Playing"}}, "y"},  // equal starts: by name
        {{{"a", "Stopped"}, {"b", "Paused"}}, "b"},   // paused before stopped
        {{{"b", "Stopped"}, {"a", "Stopped"}}, "a"},
        {{{"a", "playing"}, {"b", "Paused"}}, "b"},  // the status must match exactly
    };
    for (const Case& c : cases) EXPECT_EQ(PlayerChooser().choose(c.players), c.shown);
}

TEST(PlayerChoice, PublishedChoice) {
    CurrentPlayer current;
    EXPECT_FALSE(current.read().published);
    // A null publish still sets published, so readers can tell "no player" apart from "not chosen
    // yet".
    current.publish(std::nullopt);
    EXPECT_TRUE(current.read().published);
    EXPECT_EQ(current.read().name, std::nullopt);
    current.publish("org.mpris.MediaPlayer2.a");
    EXPECT_EQ(current.read().name, "org.mpris.MediaPlayer2.a");
}

}  // namespace
}  // namespace nimbara
