/*
 * Exercises the dispatcher with an executor that holds posted work until run_all, so a test can
 * tell answers given on the calling thread from those given by posted work. Answers records each
 * result that its replies deliver. The tests cover unknown names, argument rules, deferred
 * argument reading, null acknowledgements, unbuilt commands, throwing bodies, registration
 * mistakes and Reply's answer-once behaviour.
 */
#include "core/dispatcher.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace nimbara {
namespace {

// Runs posted work when told to, so a test sees what happens off the loop thread.
class ManualExecutor final : public Executor {
  public:
    // run_all loops until the queue is empty, so work that posts more work is run too, in posting
    // order.
    void post(std::function<void()> work) override { queue.push_back(std::move(work)); }
    void run_all() {
        while (!queue.empty()) {
            auto w = std::move(queue.front());
            // The work is moved out and erased before it runs, so work it posts is appended
            // safely.
            queue.erase(queue.begin());
            w();
        }
    }
    std::vector<std::function<void()>> queue;
};

struct Answers {
    std::vector<CommandResult> got;
    // Every reply made here pushes into the same got, so got.size() counts answers across all
    // dispatches; the Answers must outlive its replies.
    Reply reply() {
        return Reply([this](CommandResult r) { got.push_back(std::move(r)); });
    }
};

TEST(Dispatcher, UnknownNamesAreLeftToTheShell) {
    ManualExecutor tasks;
    Dispatcher d(tasks);
    Answers a;
    // Names match exactly: a change of case or a trailing space is not found.
    EXPECT_FALSE(d.dispatch("Quit_app", json::object(), a.reply()));
    EXPECT_FALSE(d.dispatch("set_visible ", json::object(), a.reply()));
    // The reply went out of scope unanswered inside dispatch: the safety net answers it.
    ASSERT_EQ(a.got.size(), 2u);
    // This failure comes from the dropped reply; not_found's text is only for the shell to use.
    EXPECT_FALSE(a.got[0].ok);
    EXPECT_EQ(Dispatcher::not_found("Quit_app"), "command Quit_app not found");
}

TEST(Dispatcher, BodyRunsOnlyWithValidArguments) {
    ManualExecutor tasks;
    Dispatcher d(tasks);
    int runs = 0;
    d.on_body("set_visible", [&](const Args& args) {
        ++runs;
        return CommandResult::success(args.boolean("visible"));
    });
    Answers a;
    EXPECT_TRUE(d.dispatch("set_visible", {{"visible", true}}, a.reply()));
    // The number 1 is refused as a boolean, so the second call fails without running the body and
    // runs stays at 1.
    EXPECT_TRUE(d.dispatch("set_visible", {{"visible", 1}}, a.reply()));
    ASSERT_EQ(a.got.size(), 2u);
    EXPECT_TRUE(a.got[0].ok);
    EXPECT_EQ(a.got[0].value, true);
    EXPECT_FALSE(a.got[1].ok);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(tasks.queue.empty());
}

TEST(Dispatcher, TaskCommandsReadTheirArgumentsInsideTheTask) {
    ManualExecutor tasks;
    Dispatcher d(tasks);
    std::vector<std::string> seen;
    d.on_task("fetch_text", [&](const Args& args, Reply r) {
        seen.push_back(args.str("url"));
        r.ok("body");
    });
    Answers a;
    // A missing url is only detected when the posted work runs, so both calls are taken over and
    // nothing is answered yet.
    EXPECT_TRUE(d.dispatch("fetch_text", json::object(), a.reply()));
    EXPECT_TRUE(d.dispatch("fetch_text", {{"url", "https://x"}}, a.reply()));
    EXPECT_TRUE(a.got.empty()) << "nothing may be answered on the loop thread";
    tasks.run_all();
    ASSERT_EQ(a.got.size(), 2u);
    EXPECT_FALSE(a.got[0].ok);
    EXPECT_NE(a.got[0].error.find("missing required key url"), std::string::npos);
    EXPECT_EQ(a.got[1].value, "body");
    EXPECT_EQ(seen, std::vector<std::string>{"https://x"});
}

TEST(Dispatcher, AcknowledgedCommandsAnswerNullAtOnce) {
    ManualExecutor tasks;
    Dispatcher d(tasks);
    std::int64_t position = 0;
    d.on_start("media_seek", [&](const Args& args) { position = args.integer("positionMs"); });
    Answers a;
    // 1500.5 fails the integer rule; -1 passes, so negative values are accepted and position ends
    // at -1.
    d.dispatch("media_seek", {{"positionMs", 1500.5}}, a.reply());
    d.dispatch("media_seek", {{"positionMs", -1}}, a.reply());
    ASSERT_EQ(a.got.size(), 2u);
    EXPECT_FALSE(a.got[0].ok);
    EXPECT_TRUE(a.got[1].ok);
    EXPECT_TRUE(a.got[1].value.is_null());
    EXPECT_EQ(position, -1);
}

TEST(Dispatcher, EveryCommandIsAnsweredOnceEvenWhenNotBuilt) {
    ManualExecutor tasks;
    Dispatcher d(tasks);
    Answers a;
    // Builds a record that passes each command's argument rules, so every call reaches the
    // not-built answer, since nothing is registered.
    for (const auto& command : command_table()) {
        json record = json::object();
        for (const auto& arg : command.args) {
            switch (arg.type) {
                case ArgType::String:
                    record[std::string(arg.key)] = "x";
                    break;
                case ArgType::Bool:
                    record[std::string(arg.key)] = true;
                    break;
                case ArgType::Number:
                case ArgType::SignedInt:
                    record[std::string(arg.key)] = 1;
                    break;
                case ArgType::StringList:
                case ArgType::MsgList:
                    record[std::string(arg.key)] = json::array();
                    break;
            }
        }
        EXPECT_TRUE(d.dispatch(command.name, record, a.reply()));
    }
    // Deferred commands answer only here; afterwards the count covers each table entry exactly
    // once.
    tasks.run_all();
    ASSERT_EQ(a.got.size(), command_table().size());
    for (const auto& r : a.got) {
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error.rfind("fitur ini belum tersedia di versi Linux: ", 0), 0u) << r.error;
    }
}

TEST(Dispatcher, AThrowingBodyStillAnswers) {
    ManualExecutor tasks;
    Dispatcher d(tasks);
    d.on_body("get_media", [](const Args&) -> CommandResult { throw std::runtime_error("boom"); });
    Answers a;
    d.dispatch("get_media", json::object(), a.reply());
    ASSERT_EQ(a.got.size(), 1u);
    EXPECT_EQ(a.got[0].error, "internal error: boom");
}

TEST(Dispatcher, RegistrationMistakesAreCaughtAtStartUp) {
    ManualExecutor tasks;
    Dispatcher d(tasks);
    d.on_body("quit_app", [](const Args&) { return CommandResult::success(); });
    EXPECT_THROW(d.on_body("quit_app", [](const Args&) { return CommandResult::success(); }),
                 std::logic_error);
    EXPECT_THROW(d.on_body("no_such", [](const Args&) { return CommandResult::success(); }),
                 std::logic_error);
    // fetch_text is a task command, so registering it as a body throws; media_seek, a start
    // command, likewise refuses a task.
    EXPECT_THROW(d.on_body("fetch_text", [](const Args&) { return CommandResult::success(); }),
                 std::logic_error);
    EXPECT_THROW(d.on_task("media_seek", [](const Args&, Reply) {}), std::logic_error);
    // ai_chat streams, and stream commands share the Start handler with acknowledged ones.
    EXPECT_NO_THROW(d.on_start("ai_chat", [](const Args&) {}));
}

TEST(Reply, AnswersOnceAndNeverHangs) {
    std::vector<CommandResult> got;
    {
        Reply r([&](CommandResult x) { got.push_back(std::move(x)); });
        // The copy shares the answered state: once r answers 1, copy.ok(2) and r.fail("late") are
        // ignored.
        Reply copy = r;
        r.ok(1);
        copy.ok(2);
        r.fail("late");
        EXPECT_TRUE(copy.answered());
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].value, 1);

    got.clear();
    {
        // A reply dropped without an answer still delivers a failure when destroyed.
        Reply dropped([&](CommandResult x) { got.push_back(std::move(x)); });
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].ok);
}

}  // namespace
}  // namespace nimbara
