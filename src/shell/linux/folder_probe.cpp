#include "shell/linux/folder_probe.hpp"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

namespace nimbara {

int FolderProbe::reserve(std::uint64_t bytes) {
    std::error_code ec;
    std::filesystem::path folder = root_ / "webdata";
    if (!std::filesystem::is_directory(folder, ec)) folder = root_;
    // Opening for writing is what a read-only or foreign folder refuses.
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    int error = 0;
    struct statvfs fs {};
    // Plenty of room is taken at its word; near the end only a real reservation tells whether
    // the write fits, blocks, quota and all.
    bool plenty = ::fstatvfs(fd, &fs) == 0 &&
                  static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize / 2 >= bytes;
    if (!plenty) {
        error = ::posix_fallocate(fd, 0, static_cast<off_t>(bytes));
        if (error == EOPNOTSUPP || error == EINVAL)
            error = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize >= bytes ? 0 : ENOSPC;
    }
    ::close(fd);
    return error;
}

}  // namespace nimbara
