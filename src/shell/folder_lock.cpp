#include "shell/folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace nimbara {
namespace {

// Errors that say the folder takes no writes: read-only, not ours to write, or full.
bool cannot_write(int error) {
    return error == EROFS || error == EACCES || error == EPERM || error == ENOSPC ||
           error == EDQUOT;
}

}  // namespace

FolderLock FolderLock::take(const std::filesystem::path& folder, const char* name) {
    std::filesystem::path made;
    bool unmade = false;
    for (const auto& part : folder) {
        made /= part;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
            if (!cannot_write(errno)) return {Outcome::Unknown, -1};
            unmade = true;  // the open below tells whether a lock is there
            break;
        }
    }
    std::filesystem::path path = folder / name;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // The folder is not there and cannot be made (a read-only data home on a first run): no
    // lock file is there either, and nothing can be stored.
    if (fd < 0 && errno == ENOENT && unmade) return {Outcome::Unwritable, -1};
    if (fd < 0 && cannot_write(errno)) {
        // A lock file made while the folder could still be written locks as well when opened
        // for reading: flock needs no write access.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) return {errno == ENOENT ? Outcome::Unwritable : Outcome::Unknown, -1};
    }
    if (fd < 0) return {Outcome::Unknown, -1};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return {Outcome::Taken, fd};
    int error = errno;
    ::close(fd);
    return {error == EWOULDBLOCK ? Outcome::Held : Outcome::Unknown, -1};
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace nimbara
