#include "shell/linux/folder_probe.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
    EXPECT_EQ(probe.reserve(bytes_to_write(1000)), 0);
    fs::create_directories(root / "webdata");
    EXPECT_EQ(probe.reserve(bytes_to_write(1000)), 0);
    EXPECT_TRUE(fs::is_empty(root / "webdata"));
    // More than any disk holds.
    EXPECT_EQ(room_of(probe.reserve(std::uint64_t{1} << 62)), StorageRoom::Full);
}

TEST_F(FolderProbeTest, AMissingFolderIsAFailureAndAForeignOneReadOnly) {
    EXPECT_EQ(room_of(FolderProbe(root / "missing").reserve(1)), StorageRoom::Failed);
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into a folder of mode 0500";
    ::chmod(root.c_str(), 0500);
    EXPECT_EQ(room_of(FolderProbe(root).reserve(1)), StorageRoom::ReadOnly);
    // Not made yet, and it cannot be.
    EXPECT_EQ(room_of(FolderProbe(root / "nimbara").reserve(1)), StorageRoom::ReadOnly);
    ::chmod(root.c_str(), 0700);
}

}  // namespace
}  // namespace nimbara
