/*
 * Checks process_exe_name on exe symlinks in a temporary proc tree: lower-casing, the " (deleted)"
 * suffix, a folder without a link, a missing process, pid 0, and once the real /proc.
 */
#include "sys/process_name.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "sys/test_tree.hpp"

namespace nimbara {
namespace {

TEST(ProcessExeName, FileNameOfTheExecutableInLowerCase) {
    TempTree t;
    auto link = [&](std::uint32_t pid, const std::string& target) {
        // The link targets need not exist, because read_symlink only reads the link text.
        t.mkdir(std::to_string(pid));
        std::filesystem::create_symlink(target, t.root() / std::to_string(pid) / "exe");
    };
    link(10, "/opt/Tools/Viewer.BIN");
    link(11, "/usr/lib/firefox-esr/firefox-esr (deleted)");
    link(12,
         "/usr/bin/\xff"
         "Odd");
    t.mkdir("13");  // a kernel thread: no executable

    EXPECT_EQ(process_exe_name(10, t.root()), "viewer.bin");
    EXPECT_EQ(process_exe_name(11, t.root()), "firefox-esr");
    EXPECT_EQ(process_exe_name(12, t.root()), "\uFFFDodd");
    EXPECT_EQ(process_exe_name(13, t.root()), "");
    // No folder exists for 14, so reading the link fails and the name is "".
    EXPECT_EQ(process_exe_name(14, t.root()), "");
    EXPECT_EQ(process_exe_name(0, t.root()), "");
    // This very process, through the real /proc.
    EXPECT_EQ(process_exe_name(static_cast<std::uint32_t>(::getpid())), "sys_tests");
}

}  // namespace
}  // namespace nimbara
