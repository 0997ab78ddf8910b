/*
 * Tests FolderLock::take against folders under a fresh temporary root. A first take succeeds and
 * makes missing folders with mode 0700, and a second take while the first is alive reports Held. A
 * path under a plain file reports Unknown. Read-only folders either lock through an existing lock
 * file or report Unwritable. TearDown gives the root write permission back before removing it.
 */
#include "shell/folder_lock.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace nimbara {
namespace {

namespace fs = std::filesystem;
using Outcome = FolderLock::Outcome;

class FolderLockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/nimbara-lock-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
    }
    void TearDown() override {
        ::chmod(root.c_str(), 0700);
        fs::remove_all(root);
    }
    fs::path root;
};

// Leaving the inner scope destroys first, whose destructor closes the descriptor, so the later
// take must get Taken again.
TEST_F(FolderLockTest, TheFirstTakerHoldsItUntilItLetsGo) {
    fs::path data = root / "share" / "nimbara";
    {
        FolderLock first = FolderLock::take(data, "instance.lock");
        EXPECT_EQ(first.outcome(), Outcome::Taken);
        EXPECT_EQ(fs::status(data).permissions() & fs::perms::all, fs::perms::owner_all);
        // Another open of the file, as another process would make, finds it held.
        EXPECT_EQ(FolderLock::take(data, "instance.lock").outcome(), Outcome::Held);
    }
    EXPECT_EQ(FolderLock::take(data, "instance.lock").outcome(), Outcome::Taken);
}

TEST_F(FolderLockTest, AFolderThatCannotBeMadeTellsNothing) {
    std::ofstream(root / "file") << "x";
    EXPECT_EQ(FolderLock::take(root / "file" / "nimbara", "instance.lock").outcome(),
              Outcome::Unknown);
}

// The lock file in "kept" is made while that folder is writable, and then the folder's write
// permission is removed. take still locks through a read-only open, and a second take finds the
// lock Held. The read-only "bare" folder has no lock file, and a child of it cannot be made, so
// both report Unwritable.
TEST_F(FolderLockTest, AReadOnlyFolderLocksThroughAnEarlierLockFileOrSaysItCannotBeWritten) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into a folder of mode 0500";
    fs::path with_file = root / "kept";
    { FolderLock made = FolderLock::take(with_file, "instance.lock"); }
    ::chmod(with_file.c_str(), 0500);
    FolderLock held = FolderLock::take(with_file, "instance.lock");
    EXPECT_EQ(held.outcome(), Outcome::Taken);
    EXPECT_EQ(FolderLock::take(with_file, "instance.lock").outcome(), Outcome::Held);
    ::chmod(with_file.c_str(), 0700);

    fs::create_directories(root / "bare");
    ::chmod((root / "bare").c_str(), 0500);
    EXPECT_EQ(FolderLock::take(root / "bare", "instance.lock").outcome(), Outcome::Unwritable);
    // A first run: the folder itself cannot be made there.
    EXPECT_EQ(FolderLock::take(root / "bare" / "nimbara", "instance.lock").outcome(),
              Outcome::Unwritable);
    ::chmod((root / "bare").c_str(), 0700);
}

}  // namespace
}  // namespace nimbara
