/*
 * Tests run_on_main_context and hold_main_context against GLib's default context. Work posted from
 * another thread waits for the loop, then runs on the thread that iterates it. Once the context is
 * held, no other thread can acquire it.
 */
#include "shell/gtk/main_context.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace nimbara {
namespace {

// Background threads start, and post, before the main thread has reached the loop.
TEST(MainContext, WorkPostedFromAThreadBeforeTheLoopRunsRunsOnTheMainThread) {
    std::atomic<std::thread::id> ran_on{};
    std::thread poster([&ran_on] {
        run_on_main_context(
            [](gpointer ran) {
                static_cast<std::atomic<std::thread::id>*>(ran)->store(std::this_thread::get_id());
                return G_SOURCE_REMOVE;
            },
            &ran_on);
    });
    poster.join();
    // Nothing iterates the context yet, so the posted work must still be pending.
    EXPECT_EQ(ran_on.load(), std::thread::id()) << "ran before the loop, on the posting thread";

    // The loop's first turns, as g_application_run starts it.
    for (int turn = 0; turn < 10 && ran_on.load() == std::thread::id(); ++turn)
        g_main_context_iteration(nullptr, FALSE);
    // Up to ten non-blocking iterations stand in for the loop, and the work must have run on this
    // thread, the one iterating.
    EXPECT_EQ(ran_on.load(), std::this_thread::get_id());
}

TEST(MainContext, NoOtherThreadCanTakeTheContextOnceHeld) {
    hold_main_context();
    // Starting at true makes the test fail unless the other thread's acquisition actually returns
    // false.
    std::atomic<bool> taken{true};
    std::thread other([&taken] {
        // If acquisition succeeds, it is released again so a finished thread does not keep owning
        // the context.
        taken = g_main_context_acquire(g_main_context_default());
        if (taken) g_main_context_release(g_main_context_default());
    });
    other.join();
    EXPECT_FALSE(taken.load());
    EXPECT_TRUE(g_main_context_acquire(g_main_context_default())) << "still the main thread's";
    g_main_context_release(g_main_context_default());
}

}  // namespace
}  // namespace nimbara
