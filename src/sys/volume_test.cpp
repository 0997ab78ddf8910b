/*
 * Tests how the volume commands map, merge and are applied, how VolumeWriter behaves with a device
 * that hangs, and how set_probe_apps stores names. FakeVolume records the device state, and
 * StuckVolume blocks inside apply until released. A Dispatcher runs the page commands with an
 * executor that either runs tasks in place or fails the test if used at all.
 */
#include "sys/volume.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

#include "core/dispatcher.hpp"
#include "sys/fake_volume.hpp"
#include "sys/tab_strip.hpp"

namespace nimbara {
namespace {

// set_probe_apps is registered with on_body, so dispatching it must never post work here.
class NoTasks final : public Executor {
  public:
    void post(std::function<void()>) override {
        ADD_FAILURE() << "body commands never use the executor";
    }
};

// Runs one page call and returns its answer.
CommandResult call(Dispatcher& d, const std::string& name, json args) {
    // Preset to a failure so a call whose reply never runs shows as one; the reply captures answer
    // by reference, so it must arrive before dispatch returns.
    CommandResult answer = CommandResult::failure("unanswered");
    EXPECT_TRUE(
        d.dispatch(name, std::move(args), Reply([&](CommandResult r) { answer = std::move(r); })));
    return answer;
}

// Every case starts muted at 0.5, and the switch turns off only when the 32-bit level is above
// zero. So 1.7 clamps to 1.0 and unmutes, while -0.2 clamps to 0.0 and stays muted.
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

// Runs task commands in place; their answers may still come later, from another thread.
class InlineTasks final : public Executor {
  public:
    void post(std::function<void()> work) override { work(); }
};

// One page call whose answer is waited for.
CommandResult call_and_wait(Dispatcher& d, const std::string& name, json args) {
    // The promise is shared with the reply, which may run on the writer thread after a timed-out
    // call has returned; the ten-second limit turns a missing answer into a failure.
    auto answer = std::make_shared<std::promise<CommandResult>>();
    std::future<CommandResult> result = answer->get_future();
    EXPECT_TRUE(d.dispatch(name, std::move(args),
                           Reply([answer](CommandResult r) { answer->set_value(std::move(r)); })));
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        return CommandResult::failure("never answered");
    return result.get();
}

TEST(Volume, CommandsAnswerNullAndCheckTheirArguments) {
    InlineTasks tasks;
    FakeVolume v;
    Dispatcher d(tasks);
    register_sys_commands(d, v);

    EXPECT_TRUE(call_and_wait(d, "set_volume", {{"value", 1}}).ok);  // a whole number is a number
    EXPECT_FLOAT_EQ(v.read()->volume, 1.0f);
    CommandResult r = call_and_wait(d, "set_mute", {{"muted", true}});
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.value.is_null());
    EXPECT_TRUE(v.read()->muted);
    EXPECT_FLOAT_EQ(v.read()->volume, 1.0f);  // muting keeps the level

    // An unchanged call count shows that the rejected arguments never reached the device.
    std::size_t before = v.call_count();
    EXPECT_FALSE(call_and_wait(d, "set_volume", {{"value", "0.5"}}).ok);
    EXPECT_FALSE(call_and_wait(d, "set_mute", {{"muted", 1}}).ok);
    EXPECT_EQ(v.call_count(), before);

    // Without a playback device both still answer null.
    v.set_present(false);
    EXPECT_TRUE(call_and_wait(d, "set_volume", {{"value", 0.2}}).ok);
    EXPECT_TRUE(call_and_wait(d, "set_mute", {{"muted", false}}).ok);
}

// A device whose first change hangs until the test lets it go, as a stopped sound server does.
class StuckVolume final : public Volume {
  public:
    std::optional<VolumeLevel> read() override { return VolumeLevel{}; }
    // Records the change and wakes waiters, then blocks until release; once released, every later
    // apply passes straight through.
    void apply(std::optional<float> volume, std::optional<bool> muted) override {
        std::unique_lock lock(mutex_);
        applied_.push_back({volume, muted});
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
    }
    void wait_for_changes(std::size_t n) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return applied_.size() >= n; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    std::vector<VolumeChange> applied() {
        std::lock_guard lock(mutex_);
        return applied_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<VolumeChange> applied_;
    bool released_ = false;
};

// Trace: 0.5 is applied at once and hangs. While it hangs, mute, 0.8 and 0.0 merge into one
// waiting change: {nullopt, true}, then {0.8, false}, then {0.0, nullopt}, leaving {0.0, false} as
// the second apply.
TEST(VolumeWriter, AStuckDeviceHoldsNoCallerAndWaitingChangesAreAppliedOnce) {
    StuckVolume device;
    std::mutex m;
    std::vector<std::string> answered;
    auto reply = [&](std::string name) {
        return Reply([&, name](CommandResult r) {
            std::lock_guard lock(m);
            answered.push_back(r.ok ? name : "error");
        });
    };
    {
        VolumeWriter writer(device);
        writer.submit(volume_change(0.5), reply("first"));
        device.wait_for_changes(1);
        // The device hangs in the first change; these calls return at once all the same.
        writer.submit(mute_change(true), reply("mute"));
        writer.submit(volume_change(0.8), reply("louder"));
        writer.submit(volume_change(0.0), reply("silent"));
        {
            std::lock_guard lock(m);
            EXPECT_TRUE(answered.empty()) << "answered before the device was set";
        }
        device.release();
        // The merged change is applied only after release; leaving the scope then joins the writer
        // thread.
        device.wait_for_changes(2);
    }  // the writer finishes what it holds before it goes
    // Muted, then unmuted by raising the level, then silenced: the switch ends up off.
    EXPECT_EQ(device.applied(), (std::vector<VolumeChange>{{0.5f, false}, {0.0f, false}}));
    // Answers keep submit order, and the first comes only after its own change was applied.
    EXPECT_EQ(answered, (std::vector<std::string>{"first", "mute", "louder", "silent"}));
}

// Each case applies the changes one by one to a device at 0.5 unmuted and their merge once to
// another, and both must end alike. For instance, volume_change(2.0) then volume_change(-1.0)
// merge to {0.0, false}.
TEST(VolumeChange, MergingMatchesApplyingInTurn) {
    struct Case {
        std::vector<VolumeChange> changes;
        VolumeChange merged;
    };
    const Case cases[] = {
        {{volume_change(0.3), mute_change(true)}, {0.3f, true}},
        {{mute_change(true), volume_change(0.3)}, {0.3f, false}},
        {{mute_change(true), volume_change(0.0)}, {0.0f, true}},
        {{volume_change(2.0), volume_change(-1.0)}, {0.0f, false}},
        {{mute_change(false), mute_change(true)}, {std::nullopt, true}},
    };
    for (const auto& c : cases) {
        FakeVolume in_turn;
        in_turn.level = {0.5f, false};
        VolumeChange merged;
        for (const auto& change : c.changes) {
            in_turn.apply(change.volume, change.muted);
            merged.then(change);
        }
        EXPECT_EQ(merged, c.merged);
        FakeVolume once;
        once.level = {0.5f, false};
        once.apply(merged.volume, merged.muted);
        EXPECT_FLOAT_EQ(once.level.volume, in_turn.level.volume);
        EXPECT_EQ(once.level.muted, in_turn.level.muted);
    }
}

TEST(ProbeApps, TheCommandStoresLowerCaseNames) {
    NoTasks tasks;
    Dispatcher d(tasks);
    ProbeApps apps;
    register_probe_apps_command(d, apps);

    // Empty and duplicate names are kept; a plain string instead of an array fails and leaves the
    // three names, and an empty array clears the list.
    EXPECT_TRUE(call(d, "set_probe_apps", {{"apps", {"Browser.EXE", "", "browser.exe"}}}).ok);
    EXPECT_EQ(apps.read(), (std::vector<std::string>{"browser.exe", "", "browser.exe"}));
    EXPECT_FALSE(call(d, "set_probe_apps", {{"apps", "browser.exe"}}).ok);
    EXPECT_EQ(apps.read().size(), 3u);
    EXPECT_TRUE(call(d, "set_probe_apps", {{"apps", json::array()}}).ok);
    EXPECT_TRUE(apps.read().empty());
}

}  // namespace
}  // namespace nimbara
