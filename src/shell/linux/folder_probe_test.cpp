/*
 * Tests FolderProbe on a fresh temporary data folder per test, made in SetUp and removed in
 * TearDown. They cover reservations and the StorageRoom each failure maps to, when the database
 * counts as holding records, numbered kept texts that are reused for equal text, and both outcomes
 * of when_written.
 */
#include "shell/linux/folder_probe.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <future>
#include <iterator>

namespace nimbara {
namespace {

namespace fs = std::filesystem;

class FolderProbeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/nimbara-probe-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(FolderProbeTest, ReservesRoomAndLeavesNothingBehind) {
    FolderProbe probe(root);
    // The first call reserves in the data folder, as webdata is not there yet; the second goes
    // into webdata, where the scratch file leaves no entry.
    EXPECT_EQ(probe.reserve(bytes_to_write(1000)), 0);
    fs::create_directories(root / "webdata");
    EXPECT_EQ(probe.reserve(bytes_to_write(1000)), 0);
    EXPECT_TRUE(fs::is_empty(root / "webdata"));
    // More than any disk holds.
    EXPECT_EQ(room_of(probe.reserve(std::uint64_t{1} << 62)), StorageRoom::Full);
}

TEST_F(FolderProbeTest, AMissingFolderIsAFailureAndAForeignOneReadOnly) {
    // The nearest existing folder above still takes a file, so the missing one yields ENOENT,
    // which the test expects as Failed.
    EXPECT_EQ(room_of(FolderProbe(root / "missing").reserve(1)), StorageRoom::Failed);
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into a folder of mode 0500";
    ::chmod(root.c_str(), 0500);
    EXPECT_EQ(room_of(FolderProbe(root).reserve(1)), StorageRoom::ReadOnly);
    // Not made yet, and it cannot be.
    EXPECT_EQ(room_of(FolderProbe(root / "nimbara").reserve(1)), StorageRoom::ReadOnly);
    ::chmod(root.c_str(), 0700);
}

TEST_F(FolderProbeTest, HoldsRecordsOnlyWhenTheEnginesDatabaseHasAnything) {
    FolderProbe probe(root);
    EXPECT_FALSE(probe.holds_records());
    fs::path storage = root / "webdata" / "localstorage";
    fs::create_directories(storage);
    std::ofstream(storage / "nimbara_app_0.localstorage");
    std::ofstream(storage / "nimbara_app_0.localstorage-wal") << "log";
    // An empty database beside a non-empty log does not count: only the .localstorage file's size
    // is checked.
    EXPECT_FALSE(probe.holds_records());
    std::ofstream(storage / "nimbara_app_0.localstorage") << "SQLite format 3";
    EXPECT_TRUE(probe.holds_records());
}

TEST_F(FolderProbeTest, KeepsATextInAFileOfItsOwnAndNeverReplacesOne) {
    FolderProbe probe(root);
    KeptText first = probe.keep("nimbara.data.v1", "{\"notes\":1,}");
    ASSERT_EQ(first.error, 0);
    EXPECT_EQ(first.path, (root / "unreadable" / "nimbara.data.v1.1").string());
    EXPECT_FALSE(first.before);
    // Equal text finds the existing file and reports it as kept before instead of writing a copy.
    KeptText again = probe.keep("nimbara.data.v1", "{\"notes\":1,}");
    EXPECT_EQ(again.path, first.path);
    EXPECT_TRUE(again.before);
    // Different text skips the taken .1 and is linked as .2.
    KeptText other = probe.keep("nimbara.data.v1", "{\"notes\":2,}");
    EXPECT_EQ(other.path, (root / "unreadable" / "nimbara.data.v1.2").string());
    std::ifstream in(first.path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{\"notes\":1,}");
    // Nothing half-written is left beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "unreadable"), fs::directory_iterator()),
              2);
    // A data folder whose path runs through a file cannot keep anything.
    std::ofstream(root / "file");
    // create_directories fails on a path through a file, so keep returns that error before trying
    // any name.
    EXPECT_NE(FolderProbe(root / "file").keep("k", "x").error, 0);
}

TEST_F(FolderProbeTest, TellsWhenTheEnginesFilesWereWrittenOrTheLimitPassed) {
    FolderProbe probe(root);
    fs::path storage = root / "webdata" / "localstorage";
    fs::create_directories(storage);
    std::promise<bool> unwritten;
    // Nothing is written within the 100 ms after now, so the callback gets false.
    probe.when_written(std::chrono::system_clock::now(), std::chrono::milliseconds(100),
                       [&](bool w) { unwritten.set_value(w); });
    EXPECT_FALSE(unwritten.get_future().get());
    std::promise<bool> written;
    // The write below lands inside this window, so the callback gets true; get blocks until it
    // arrives.
    probe.when_written(std::chrono::system_clock::now() - std::chrono::seconds(1),
                       std::chrono::seconds(60), [&](bool w) { written.set_value(w); });
    std::ofstream(storage / "nimbara_app_0.localstorage-wal") << "log";
    EXPECT_TRUE(written.get_future().get());
}

}  // namespace
}  // namespace nimbara
