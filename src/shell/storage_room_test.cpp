/*
 * Tests write sizing, error mapping and the storage commands through a CommandHarness and a
 * FakeProbe. The fake answers at once: when_written calls done within the call with the preset
 * written flag, so storage_landed replies before h.call returns. It also records what each command
 * asked of it, so the tests can check the bytes reserved, the watch window, and whether a rejected
 * keep ever reached it.
 */
#include "shell/storage_room.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <limits>
#include <vector>

#include "test_support.hpp"

namespace nimbara {
namespace {

// Fields written by a test set the answers: error, written, holds and kept. asked, watched_since,
// watched_for, kept_key and kept_text record what was asked, and reopened counts the calls.
class FakeProbe final : public StorageProbe {
  public:
    int reserve(std::uint64_t bytes) override {
        asked = bytes;
        return error;
    }
    void when_written(std::chrono::system_clock::time_point since, std::chrono::milliseconds limit,
                      std::function<void(bool)> done) override {
        watched_since = since;
        watched_for = limit;
        done(written);
    }
    bool holds_records() override { return holds; }
    KeptText keep(const std::string& key, const std::string& text) override {
        kept_key = key;
        kept_text = text;
        return kept;
    }
    // Always true, and counts each call.
    bool reopen() override { return ++reopened > 0; }
    int error = 0;
    int reopened = 0;
    std::uint64_t asked = 0;
    bool written = true;
    bool holds = false;
    std::chrono::system_clock::time_point watched_since;
    std::chrono::milliseconds watched_for{0};
    KeptText kept;
    std::string kept_key, kept_text;
};

TEST(StorageRoom, AWriteNeedsItsTextTwiceInUtf16AndTheRoomAroundIt) {
    constexpr std::uint64_t kPages = 256 * 1024;
    struct Case {
        double chars;
        std::uint64_t bytes;
    };
    // 2.5e6 chars gives 4 × 2.5e6 = 10,000,000 plus the pages. 1e300 is capped at 1e9, so it gives
    // 4,000,000,000 plus the pages.
    for (Case c : {Case{0, kPages}, Case{1000, 4000 + kPages}, Case{2.5e6, 10'000'000 + kPages},
                   Case{-5, kPages}, Case{std::numeric_limits<double>::quiet_NaN(), kPages},
                   Case{std::numeric_limits<double>::infinity(), kPages},
                   Case{1e300, 4'000'000'000 + kPages}})
        EXPECT_EQ(bytes_to_write(c.chars), c.bytes) << c.chars;
}

TEST(StorageRoom, EachErrorTellsWhatStoppedTheWrite) {
    struct Case {
        int error;
        std::string_view answer;
    };
    // EIO and ENOENT fall in no group, so they read "failed".
    for (Case c : {Case{0, "ok"}, Case{ENOSPC, "full"}, Case{EDQUOT, "full"}, Case{EFBIG, "full"},
                   Case{EROFS, "read-only"}, Case{EACCES, "read-only"}, Case{EPERM, "read-only"},
                   Case{EIO, "failed"}, Case{ENOENT, "failed"}})
        EXPECT_EQ(room_text(room_of(c.error)), c.answer) << c.error;
}

TEST(StorageRoom, TheCommandAsksTheProbeForTheWritesRoom) {
    CommandHarness h;
    FakeProbe probe;
    register_storage_commands(h.dispatcher, probe);
    probe.error = ENOSPC;
    EXPECT_EQ(h.call("storage_check", {{"chars", 1000}}).value, "full");
    EXPECT_EQ(probe.asked, 4000u + 256 * 1024);
    probe.error = 0;
    EXPECT_EQ(h.call("storage_check", {{"chars", 0}}).value, "ok");
    // A text in place of a count fails the command instead of being sized.
    EXPECT_FALSE(h.call("storage_check", {{"chars", "many"}}).ok);
}

TEST(StorageRoom, AWriteCountsOnceTheEnginesFilesWereWrittenSinceAndTheRoomIsThere) {
    struct Case {
        bool written;
        int error;
        std::string_view answer;
    };
    // Missing room outranks the written flag. ENOSPC reads "full" even after a write, and only no
    // write with room gives "unwritten".
    for (Case c : {Case{true, 0, "ok"}, Case{false, 0, "unwritten"}, Case{true, ENOSPC, "full"},
                   Case{false, ENOSPC, "full"}, Case{false, EROFS, "read-only"},
                   Case{true, EIO, "failed"}}) {
        CommandHarness h;
        FakeProbe probe;
        register_storage_commands(h.dispatcher, probe);
        probe.written = c.written;
        probe.error = c.error;
        const auto asked_at = std::chrono::system_clock::now();
        EXPECT_EQ(h.call("storage_landed", {{"chars", 1000}}).value, c.answer)
            << c.written << " " << c.error;
        EXPECT_EQ(probe.asked, 4000u + 256 * 1024);
        // Watched from the call on, with the file clock's slack, for the engine's time and more.
        EXPECT_LE(probe.watched_since, asked_at);
        EXPECT_GT(probe.watched_since, asked_at - std::chrono::milliseconds(500));
        // The limit must leave the engine its half second several times over; kLandingLimit is
        // 3000 ms.
        EXPECT_GE(probe.watched_for, std::chrono::milliseconds(2000));
    }
}

TEST(StorageRoom, HeldRecordsAndAKeptTextAreTheProbesWord) {
    CommandHarness h;
    FakeProbe probe;
    register_storage_commands(h.dispatcher, probe);
    EXPECT_EQ(h.call("storage_held").value, false);
    probe.holds = true;
    EXPECT_EQ(h.call("storage_held").value, true);
    EXPECT_EQ(h.call("storage_reopen").value, true);
    EXPECT_EQ(probe.reopened, 1);

    // Whatever path and before flag the probe returns are passed to the page as JSON, unchanged.
    probe.kept = {0, "/data/unreadable/nimbara.data.v1.1", true};
    CommandResult kept = h.call("storage_keep", {{"key", "nimbara.data.v1"}, {"text", "{,}"}});
    EXPECT_EQ(kept.value, (json{{"path", "/data/unreadable/nimbara.data.v1.1"}, {"before", true}}));
    EXPECT_EQ(probe.kept_text, "{,}");
    // Any nonzero error from keep fails the command.
    probe.kept = {ENOSPC, {}, false};
    EXPECT_FALSE(h.call("storage_keep", {{"key", "nimbara.data.v1"}, {"text", "{,}"}}).ok);
    // A key that would lead out of the folder, and a text past any storage, are never written.
    probe.kept_key.clear();
    // A slash, an empty key, a leading dot and 101 characters each fail keepable_key.
    for (const std::string& key :
         std::vector<std::string>{"../x", "a/b", "", ".hidden", std::string(101, 'k')})
        EXPECT_FALSE(h.call("storage_keep", {{"key", key}, {"text", "x"}}).ok) << key;
    // One byte past kMostKeptBytes is refused before the probe.
    EXPECT_FALSE(
        h.call("storage_keep", {{"key", "k"}, {"text", std::string(kMostKeptBytes + 1, 'x')}}).ok);
    EXPECT_EQ(probe.kept_key, "");
}

}  // namespace
}  // namespace nimbara
