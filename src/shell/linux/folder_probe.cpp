#include "shell/linux/folder_probe.hpp"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace nimbara {
namespace {

// A file of our own in the folder that goes when it is closed: nameless where the file system
// can make one, else named and removed at once. -1 with errno set when none can be made.
int scratch_file(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    std::string name = (folder / ".nimbara-room-XXXXXX").string();
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
    return fd;
}

// Why a folder that is not there takes nothing: when the nearest folder above refuses a file,
// the missing ones cannot be made either (a read-only data home on a first run); otherwise it
// is just missing.
int missing_folder_error(std::filesystem::path folder) {
    std::error_code ec;
    while (!std::filesystem::is_directory(folder, ec) && folder.has_relative_path())
        folder = folder.parent_path();
    int fd = scratch_file(folder);
    if (fd < 0) return errno;
    ::close(fd);
    return ENOENT;
}

}  // namespace

int FolderProbe::reserve(std::uint64_t bytes) {
    std::error_code ec;
    std::filesystem::path folder = root_ / "webdata";
    if (!std::filesystem::is_directory(folder, ec)) folder = root_;
    // Making a file is what a read-only or foreign folder refuses.
    int fd = scratch_file(folder);
    if (fd < 0) return errno == ENOENT ? missing_folder_error(folder) : errno;
    int error = 0;
    struct statvfs fs {};
    bool known = ::fstatvfs(fd, &fs) == 0;
    std::uint64_t room = known ? static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize : 0;
    // Plenty of room is taken at its word; near the end only a real reservation tells whether
    // the write fits, blocks, quota and all.
    if (!known || room / 2 < bytes) {
        error = ::fallocate(fd, 0, 0, static_cast<off_t>(bytes)) == 0 ? 0 : errno;
        // A file system that cannot reserve is judged by what it says it has free.
        if (error == EOPNOTSUPP && known) error = room >= bytes ? 0 : ENOSPC;
    }
    ::close(fd);
    return error;
}

}  // namespace nimbara
