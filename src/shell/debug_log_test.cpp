/*
 * Tests debug_log and debug_log_path with the environment pointed into a fresh temporary folder.
 * XDG_RUNTIME_DIR and TMPDIR name that folder, XDG_CACHE_HOME names its cache child, and
 * PLEN_DEBUG starts unset. The fixture saves all four variables before changing them, and TearDown
 * restores each one, unsetting any that were absent. The tests cover the switch, exact message
 * bytes, re-creation after deletion, the file mode, the cache fallback and concurrent appends.
 */
#include "shell/debug_log.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

namespace nimbara {
namespace {

namespace fs = std::filesystem;

// Points the runtime and cache folders at private folders and controls PLEN_DEBUG for one test.
class DebugLog : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/nimbara-debuglog-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "TMPDIR", "PLEN_DEBUG"})
            save(name);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
        setenv("TMPDIR", dir.c_str(), 1);
        unsetenv("PLEN_DEBUG");
    }
    void TearDown() override {
        for (auto& [name, value] : saved)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        fs::remove_all(dir);
    }
    void save(const std::string& name) {
        const char* v = std::getenv(name.c_str());
        // Stores absence as nullopt so TearDown can unset the variable rather than set it empty.
        saved[name] = v ? std::optional<std::string>(v) : std::nullopt;
    }
    fs::path log() const { return dir / "nimbara-debug.log"; }
    std::string contents() const {
        // Binary mode keeps the carriage return in a message byte for byte.
        std::ifstream in(log(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path dir;
    std::map<std::string, std::optional<std::string>> saved;
};

// Without PLEN_DEBUG nothing is written, yet the path is still computed under the runtime folder.
TEST_F(DebugLog, AbsentVariableTouchesNoFile) {
    debug_log("nothing");
    EXPECT_FALSE(fs::exists(log()));
    EXPECT_EQ(debug_log_path(), log());
}

// An empty value and "0" both turn logging on. Empty messages and embedded line feeds are written
// as given, each followed by exactly one line feed.
TEST_F(DebugLog, AnyValueTurnsItOnAndMessagesArriveExactly) {
    setenv("PLEN_DEBUG", "", 1);
    debug_log("first");
    debug_log("");
    debug_log("two\nlines");
    debug_log("utf-8 ü \r kept");
    EXPECT_EQ(contents(), "first\n\ntwo\nlines\nutf-8 ü \r kept\n");

    setenv("PLEN_DEBUG", "0", 1);
    debug_log("still on");
    EXPECT_TRUE(contents().ends_with("still on\n"));
}

// Once the file is deleted, the next call creates it anew holding only "b". The runtime folder is
// then pointed at a missing path and the cache folder at a path under a plain file. With no folder
// available, the call writes nothing and creates no runtime folder.
TEST_F(DebugLog, DeletedFileIsCreatedAgainAndAMissingFolderIsHarmless) {
    setenv("PLEN_DEBUG", "1", 1);
    debug_log("a");
    fs::remove(log());
    debug_log("b");
    EXPECT_EQ(contents(), "b\n");

    // Neither a runtime folder nor a cache folder that can be made.
    std::ofstream(dir / "file") << "x";
    setenv("XDG_RUNTIME_DIR", (dir / "gone").c_str(), 1);
    setenv("XDG_CACHE_HOME", (dir / "file" / "cache").c_str(), 1);
    debug_log("c");
    EXPECT_FALSE(fs::exists(dir / "gone"));
    EXPECT_EQ(contents(), "b\n");
}

// The mode must be exactly owner read and write. With XDG_RUNTIME_DIR unset, the log moves to the
// cache folder, dir/cache, and not to TMPDIR, which names dir itself.
TEST_F(DebugLog, OnlyTheUserMayReadItAndTheCacheFolderStandsInForTheRuntimeFolder) {
    setenv("PLEN_DEBUG", "", 1);
    debug_log("private");
    EXPECT_EQ(fs::status(log()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // Never the shared temporary folder, whatever TMPDIR says.
    unsetenv("XDG_RUNTIME_DIR");
    debug_log("to the cache");
    EXPECT_EQ(debug_log_path(), dir / "cache" / "nimbara-debug.log");
    std::ifstream in(dir / "cache" / "nimbara-debug.log", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "to the cache\n");
}

// Eight threads write 300 lines each; each line is 2000 characters plus 300 for each step of the
// thread index. Every line read back must be whole, and each thread must account for exactly 300
// lines.
TEST_F(DebugLog, LinesFromManyThreadsNeverMix) {
    setenv("PLEN_DEBUG", "1", 1);
    constexpr int kThreads = 8, kLines = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // Long lines make a split between text and line feed likely if it can happen.
            std::string body(2000 + t * 300, static_cast<char>('a' + t));
            for (int i = 0; i < kLines; ++i) debug_log(std::to_string(t) + ":" + body);
        });
    for (auto& th : threads) th.join();

    std::istringstream in(contents());
    std::string line;
    std::map<int, int> per_thread;
    while (std::getline(in, line)) {
        ASSERT_GE(line.size(), 2u);
        // One character is enough for the thread index because kThreads is 8.
        int t = line[0] - '0';
        ASSERT_TRUE(t >= 0 && t < kThreads && line[1] == ':') << line.substr(0, 40);
        ASSERT_EQ(line, std::to_string(t) + ":" + std::string(2000 + t * 300, 'a' + t))
            << "a line was split or mixed";
        ++per_thread[t];
    }
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(per_thread[t], kLines) << t;
}

}  // namespace
}  // namespace nimbara
