#include "shell/linux/child_descriptors.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace nimbara {
namespace {

std::string link_of(int fd) {
    struct stat st {};
    EXPECT_EQ(::fstat(fd, &st), 0);
    return "socket:[" + std::to_string(st.st_ino) + "]";
}

// Started as the web engine starts its processes: every descriptor inherited and one socket
// handed over at its own number. The child lists what its shell holds.
std::string descriptors_of_a_child(int handed) {
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(static_cast<GSubprocessFlags>(
        G_SUBPROCESS_FLAGS_INHERIT_FDS | G_SUBPROCESS_FLAGS_STDOUT_PIPE));
    g_subprocess_launcher_take_fd(launcher, handed, handed);
    GError* error = nullptr;
    GSubprocess* child = g_subprocess_launcher_spawn(launcher, &error, "/bin/sh", "-c",
                                                     "readlink /proc/$$/fd/*", nullptr);
    g_object_unref(launcher);
    EXPECT_TRUE(child) << (error ? error->message : "");
    if (!child) return {};
    char* out = nullptr;
    EXPECT_TRUE(g_subprocess_communicate_utf8(child, nullptr, nullptr, &out, nullptr, nullptr));
    std::string text = out ? out : "";
    g_free(out);
    g_object_unref(child);
    return text;
}

TEST(ChildDescriptors, OnlyWhatIsHandedOverReachesAChild) {
    int kept[2], handed[2];
    // As libcurl makes its own: without close-on-exec.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, kept), 0);
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, handed), 0);
    close_descriptors_on_exec();
    const std::string handed_link = link_of(handed[1]);
    std::string listed = descriptors_of_a_child(handed[1]);  // the launcher closes our copy
    EXPECT_NE(listed.find(handed_link), std::string::npos) << listed;
    EXPECT_EQ(listed.find(link_of(kept[0])), std::string::npos) << listed;
    EXPECT_EQ(listed.find(link_of(kept[1])), std::string::npos) << listed;
    // The program's own copies stay open.
    EXPECT_EQ(::write(kept[0], "x", 1), 1);
    char c = 0;
    EXPECT_EQ(::read(kept[1], &c, 1), 1);
    for (int fd : {kept[0], kept[1], handed[0]}) ::close(fd);
}

}  // namespace
}  // namespace nimbara
