#include "shell/debug_log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "shell/user_dirs.hpp"

namespace nimbara {

std::filesystem::path debug_log_path() {
    // The lines name the user's applications and the tabs of their browsers: they belong in a
    // folder of the user's own, never in the temporary folder every local user can read.
    std::filesystem::path dir = private_runtime_dir();
    if (dir.empty()) return {};
    return dir / "nimbara-debug.log";
}

void debug_log(std::string_view message) noexcept {
    if (std::getenv("PLEN_DEBUG") == nullptr) return;
    try {
        std::filesystem::path path = debug_log_path();
        if (path.empty()) return;
        int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return;
        // One buffer, one append: a message written in two appends could be split by another
        // thread's line landing between the text and its line feed.
        std::string line;
        line.reserve(message.size() + 1);
        line.append(message).push_back('\n');
        const char* p = line.data();
        std::size_t left = line.size();
        while (left > 0) {
            ssize_t n = ::write(fd, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        ::close(fd);
    } catch (...) {
        // Out of memory for the line: the log is a diagnostic and must never take the caller down.
    }
}

}  // namespace nimbara
