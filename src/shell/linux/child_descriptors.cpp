/*
 * Tries one close_range call for every descriptor from 3 upward, else walks /proc/self/fd setting
 * the flag entry by entry.
 */
#include "shell/linux/child_descriptors.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace nimbara {

void close_descriptors_on_exec() {
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
    // Kernels before 5.11 lack the flag: the descriptors one by one.
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return;
    const int own = ::dirfd(dir);
    while (dirent* entry = ::readdir(dir)) {
        int fd = std::atoi(entry->d_name);
        // The entries "." and ".." parse as 0 and drop out here, as does the listing's own
        // descriptor.
        if (fd <= 2 || fd == own) continue;
        int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0 && (flags & FD_CLOEXEC) == 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
    ::closedir(dir);
}

}  // namespace nimbara
