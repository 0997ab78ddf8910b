/*
 * Runs real shells through ShellLauncher in a fresh temporary directory and reads back the files
 * the commands write. It checks that the line passes through as typed, that a leading dash names a
 * command, and that the child is detached, not waited for, and starts without an inherited extra
 * descriptor.
 */
#include "tools/linux/deck_backends.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace nimbara {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ShellLauncherTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/nimbara-cmd-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }

    // The child runs on its own: wait for the file it writes.
    std::string wait_for(const fs::path& file) {
        // Polls every 20 ms for up to 5 s until the file exists and is non-empty; on timeout it
        // still reads whatever is there.
        for (auto until = std::chrono::steady_clock::now() + 5s;
             std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(20ms)) {
            if (fs::exists(file) && fs::file_size(file) > 0) break;
        }
        std::this_thread::sleep_for(50ms);  // let the writer finish its line
        std::ostringstream text;
        text << std::ifstream(file).rdbuf();
        return text.str();
    }

    fs::path dir;
    ShellLauncher launcher;
};

TEST_F(ShellLauncherTest, TheLineReachesTheShellExactlyAsTyped) {
    std::string out = (dir / "out").string();
    // Quotes, "$", "$(…)", ";" and a backslash are the shell's to read, not ours.
    Status s = launcher.run_command_line("printf '%s|' \"a  b\" '$HOME' \\$x \"$(echo sub)\" > '" +
                                         out + "'; true");
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_EQ(wait_for(out), "a  b|$HOME|$x|sub|");
}

TEST_F(ShellLauncherTest, ALeadingDashIsACommandNotAnOption) {
    fs::path program = dir / "-x";
    std::ofstream(program) << "#!/bin/sh\necho ran > '" << (dir / "marker").string() << "'\n";
    fs::permissions(program, fs::perms::owner_all);
    // Prepends the temporary directory to PATH so the shell finds the script named -x.
    std::string path = dir.string() + ":" + std::getenv("PATH");
    setenv("PATH", path.c_str(), 1);  // the environment is inherited
    ASSERT_TRUE(launcher.run_command_line("-x").ok());
    EXPECT_EQ(wait_for(dir / "marker"), "ran\n");
}

TEST_F(ShellLauncherTest, AnsweredAtOnceTheChildIsDetachedAndGetsNoExtraDescriptors) {
    // Deliberately inheritable, at a number the shell never uses for its own.
    int leaked = ::dup2(::open("/dev/null", O_RDONLY), 100);
    ASSERT_EQ(leaked, 100);
    fs::path done = dir / "done", info = dir / "info";
    // The shell records its own descriptors and its /proc stat line, then sleeps 2 s before
    // writing done, so the launch must return while the command is still running.
    std::string line = "ls /proc/$$/fd > '" + info.string() + ".fd'; cat /proc/$$/stat > '" +
                       info.string() + "'; sleep 2; echo done > '" + done.string() + "'";
    ASSERT_TRUE(launcher.run_command_line(line).ok());
    EXPECT_FALSE(fs::exists(done)) << "the command is not waited for";

    std::string stat = wait_for(info);
    std::istringstream fields(stat);
    long pid = 0, ppid = 0, pgrp = 0, session = 0;
    std::string comm, state;
    fields >> pid >> comm >> state >> ppid >> pgrp >> session;
    // Fields 1, 4 and 6 of the stat line are the pid, the parent pid and the session; a session id
    // equal to the pid means a new session.
    EXPECT_EQ(session, pid) << "the command leads a session of its own: " << stat;
    EXPECT_NE(ppid, static_cast<long>(::getpid())) << "not our child";
    int status = 0;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1) << "no child left to reap";
    EXPECT_EQ(errno, ECHILD);
    std::string fds = wait_for(info.string() + ".fd");
    EXPECT_EQ(fds.find("100\n"), std::string::npos) << fds;
    // Descriptors 0 and 1 must still head the listing.
    EXPECT_EQ(fds.rfind("0\n1\n", 0), 0u) << fds;
    ::close(leaked);
    EXPECT_EQ(wait_for(done), "done\n") << "and it ran to its end";
}

}  // namespace
}  // namespace nimbara
