/*
 * Checks that one WriteWatch thread serves many callers. One caller times out, two hundred are
 * answered by a single file write, and one still pending at destruction is dropped while its
 * thread ends. Threads are counted from /proc/self/task, so the test needs a Linux /proc.
 */
#include "shell/write_watch.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>

namespace nimbara {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::size_t threads_of_this_process() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task")) ++n;
    return n;
}

// Polls every 10 ms and returns false once the budget has passed without done() turning true.
template <typename Done>
bool within(std::chrono::milliseconds budget, Done done) {
    const auto until = std::chrono::steady_clock::now() + budget;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

struct Folder {
    fs::path dir;
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "nimbara-watch-XXXXXX").string();
        // If mkdtemp fails, dir stays empty.
        if (::mkdtemp(pattern.data())) dir = pattern;
    }
    ~Folder() { fs::remove_all(dir); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
};

TEST(WriteWatch, OneThreadAnswersABurstOfChangesAsTheirWriteComesOrTheirLimitPasses) {
    Folder folder;
    std::atomic<int> written{0}, unwritten{0};
    const std::size_t before = threads_of_this_process();
    {
        WriteWatch watch(folder.dir);
        // A change whose write never comes is told so once its limit passes.
        watch.await(std::chrono::system_clock::now(), 100ms,
                    [&](bool w) { ++(w ? written : unwritten); });
        ASSERT_TRUE(within(10s, [&] { return unwritten == 1; }));

        // since lies before the write made below, so that write counts for all 200 callers.
        const auto since = std::chrono::system_clock::now() - 20ms;
        for (int i = 0; i < 200; ++i)
            watch.await(since, 60s, [&](bool w) { ++(w ? written : unwritten); });
        // At most one thread is added, the watch's own, however many callers wait.
        EXPECT_LE(threads_of_this_process(), before + 1)
            << "one thread serves every waiting change";
        std::ofstream(folder.dir / "app.localstorage-wal") << "change";
        EXPECT_TRUE(within(10s, [&] { return written == 200; })) << written;
        EXPECT_EQ(unwritten, 1);

        // A change still waiting when the watch ends is not answered, and the thread goes.
        watch.await(std::chrono::system_clock::now() + 1h, 60s,
                    [&](bool w) { ++(w ? written : unwritten); });
    }
    // 1 timeout plus 200 writes; the last caller is never answered.
    EXPECT_EQ(written + unwritten, 201);
    // The destructor has joined the watch's thread, so the count is back where it started.
    EXPECT_EQ(threads_of_this_process(), before);
}

}  // namespace
}  // namespace nimbara
