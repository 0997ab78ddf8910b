#include "sys/volume.hpp"

#include <gtest/gtest.h>

#include "core/dispatcher.hpp"
#include "sys/fake_volume.hpp"
#include "sys/tab_strip.hpp"

namespace nimbara {
namespace {

class NoTasks final : public Executor {
  public:
    void post(std::function<void()>) override {
        ADD_FAILURE() << "body commands never use the executor";
    }
};

// Runs one page call and returns its answer.
CommandResult call(Dispatcher& d, const std::string& name, json args) {
    CommandResult answer = CommandResult::failure("unanswered");
    EXPECT_TRUE(
        d.dispatch(name, std::move(args), Reply([&](CommandResult r) { answer = std::move(r); })));
    return answer;
}

TEST(Volume, SetVolumeClampsAndUnmutesOnlyAboveZero) {
    struct Case {
        double value;
        float level;
        bool muted_after;
    };
    const Case cases[] = {
        {0.35, 0.35f, false}, {0.0, 0.0f, true},   {1.7, 1.0f, false}, {-0.2, 0.0f, true},
        {1.0, 1.0f, false},   {1e-50, 0.0f, true},  // nothing left once a 32-bit level
    };
    for (const auto& c : cases) {
        FakeVolume v;
        v.level = {0.5f, true};
        set_volume(v, c.value);
        EXPECT_FLOAT_EQ(v.level.volume, c.level) << c.value;
        EXPECT_EQ(v.level.muted, c.muted_after) << c.value;
    }
}

TEST(Volume, CommandsAnswerNullAndCheckTheirArguments) {
    NoTasks tasks;
    Dispatcher d(tasks);
    FakeVolume v;
    register_sys_commands(d, v);

    EXPECT_TRUE(call(d, "set_volume", {{"value", 1}}).ok);  // a whole number is a number
    EXPECT_FLOAT_EQ(v.level.volume, 1.0f);
    CommandResult r = call(d, "set_mute", {{"muted", true}});
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.value.is_null());
    EXPECT_TRUE(v.level.muted);
    EXPECT_FLOAT_EQ(v.level.volume, 1.0f);  // muting keeps the level

    std::size_t before = v.calls.size();
    EXPECT_FALSE(call(d, "set_volume", {{"value", "0.5"}}).ok);
    EXPECT_FALSE(call(d, "set_mute", {{"muted", 1}}).ok);
    EXPECT_EQ(v.calls.size(), before);

    // Without a playback device both still answer null.
    v.present = false;
    EXPECT_TRUE(call(d, "set_volume", {{"value", 0.2}}).ok);
    EXPECT_TRUE(call(d, "set_mute", {{"muted", false}}).ok);
}

TEST(ProbeApps, TheCommandStoresLowerCaseNames) {
    NoTasks tasks;
    Dispatcher d(tasks);
    ProbeApps apps;
    register_probe_apps_command(d, apps);

    EXPECT_TRUE(call(d, "set_probe_apps", {{"apps", {"Browser.EXE", "", "browser.exe"}}}).ok);
    EXPECT_EQ(apps.read(), (std::vector<std::string>{"browser.exe", "", "browser.exe"}));
    EXPECT_FALSE(call(d, "set_probe_apps", {{"apps", "browser.exe"}}).ok);
    EXPECT_EQ(apps.read().size(), 3u);
    EXPECT_TRUE(call(d, "set_probe_apps", {{"apps", json::array()}}).ok);
    EXPECT_TRUE(apps.read().empty());
}

}  // namespace
}  // namespace nimbara
