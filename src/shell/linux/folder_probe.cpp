#include "shell/linux/folder_probe.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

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

// Writes the whole text to a new file and makes sure it is on disk; the error number, or 0.
int write_new(const std::filesystem::path& file, const std::string& text) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    std::size_t done = 0;
    int error = 0;
    while (done < text.size() && error == 0) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno != EINTR) error = errno;
        if (n > 0) done += static_cast<std::size_t>(n);
    }
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

bool holds_text(const std::filesystem::path& file, const std::string& text) {
    std::error_code ec;
    if (std::filesystem::file_size(file, ec) != text.size() || ec) return false;
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {}) == text;
}

}  // namespace

void FolderProbe::when_written(std::chrono::system_clock::time_point since,
                               std::chrono::milliseconds limit, std::function<void(bool)> done) {
    // The watch's own thread: the task pool's few workers are not held for the engine's half
    // second.
    writes_.await(since, limit, std::move(done));
}

bool FolderProbe::holds_records() {
    std::error_code ec;
    std::filesystem::directory_iterator it(root_ / "webdata" / "localstorage", ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code file_ec;
        // The database itself; its log and index beside it come and go with the engine.
        if (it->path().extension() == ".localstorage" && it->file_size(file_ec) > 0 && !file_ec)
            return true;
    }
    return false;
}

KeptText FolderProbe::keep(const std::string& key, const std::string& text) {
    std::filesystem::path folder = root_ / "unreadable";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return {ec.value(), {}, false};
    const std::string partial = (folder / ("." + key + ".partial")).string();
    for (int n = 1; n < 10000; ++n) {
        std::filesystem::path file = folder / (key + "." + std::to_string(n));
        if (std::filesystem::exists(file, ec)) {
            if (holds_text(file, text)) return {0, file.string(), true};
            continue;
        }
        ::unlink(partial.c_str());
        if (int error = write_new(partial, text); error != 0) {
            ::unlink(partial.c_str());
            return {error, {}, false};
        }
        // Linked, not renamed: a file that appeared meanwhile under that name is never replaced.
        int error = ::link(partial.c_str(), file.c_str()) == 0 ? 0 : errno;
        ::unlink(partial.c_str());
        if (error == EEXIST) continue;
        if (error != 0) return {error, {}, false};
        return {0, file.string(), false};
    }
    return {EEXIST, {}, false};
}

namespace {

struct Child {
    pid_t pid;
    std::string comm;
};

// The processes whose parent is this one, read once from /proc.
std::vector<Child> our_children() {
    const std::string parent = std::to_string(::getpid());
    std::vector<Child> out;
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end;
         it.increment(ec)) {
        std::ifstream stat(it->path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // "pid (comm) state ppid ...": the name may hold spaces and parentheses, so read from its
        // end.
        std::size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        std::istringstream rest(line.substr(close + 1));
        std::string state, ppid;
        rest >> state >> ppid;
        if (ppid != parent) continue;
        out.push_back({static_cast<pid_t>(std::stol(line.substr(0, open))),
                       line.substr(open + 1, close - open - 1)});
    }
    return out;
}

// Ends each of `children` whose name starts with `name`; true when there was one.
bool end_children(const std::vector<Child>& children, std::string_view name) {
    bool ended = false;
    for (const Child& child : children)
        if (child.comm.starts_with(name)) ended = ::kill(child.pid, SIGTERM) == 0 || ended;
    return ended;
}

}  // namespace

// WebKit keeps the page's storage in its network process, a child of ours, which it starts again
// for the next page; the page's own process, which would wait on the old one, goes too, and the
// host loads the page again as after any end of it.
bool FolderProbe::reopen() {
    const std::vector<Child> children = our_children();
    if (!end_children(children, "WebKitNetwork")) return false;
    end_children(children, "WebKitWebProc");
    return true;
}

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
