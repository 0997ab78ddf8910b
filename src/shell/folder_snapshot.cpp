#include "shell/folder_snapshot.hpp"

namespace nimbara {

namespace {

namespace fs = std::filesystem;

// Calls `seen` for every regular file below `folder` whose time could be read.
template <typename Seen>
void each_file(const fs::path& folder, Seen seen) {
    std::error_code ec;
    // Links are not followed: the engine's own files are plain ones, and a link could lead the walk
    // anywhere.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code file_ec;
        if (!it->is_regular_file(file_ec) || file_ec) continue;
        fs::file_time_type written = it->last_write_time(file_ec);
        if (file_ec) continue;
        seen(written);
    }
}

}  // namespace

bool written_since(const std::filesystem::path& folder,
                   std::chrono::system_clock::time_point since) {
    const fs::file_time_type from = fs::file_time_type::clock::from_sys(since);
    bool found = false;
    each_file(folder, [&](fs::file_time_type written) { found = found || written >= from; });
    return found;
}

}  // namespace nimbara
