/*
 * Finds the newest modification time among the regular files below a folder in one recursive walk,
 * and written_since compares that time with a moment. An error on a single entry skips that entry.
 * An error opening or advancing the walk ends it, keeping whatever was found so far.
 */
#include "shell/folder_snapshot.hpp"

namespace nimbara {

namespace fs = std::filesystem;

std::optional<std::chrono::system_clock::time_point> last_write(const fs::path& folder) {
    std::optional<fs::file_time_type> newest;
    std::error_code ec;
    // Links are not followed: the engine's own files are plain ones, and a link could lead the walk
    // anywhere.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    // increment reports failure through ec, which ends the loop with the newest time seen up to
    // then.
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code file_ec;
        if (!it->is_regular_file(file_ec) || file_ec) continue;
        fs::file_time_type written = it->last_write_time(file_ec);
        if (file_ec) continue;
        if (!newest || written > *newest) newest = written;
    }
    if (!newest) return std::nullopt;
    // Converts from the file clock to system_clock with to_sys, then casts to system_clock's own
    // duration.
    return std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        fs::file_time_type::clock::to_sys(*newest));
}

bool written_since(const fs::path& folder, std::chrono::system_clock::time_point since) {
    std::optional<std::chrono::system_clock::time_point> written = last_write(folder);
    // The comparison is >=, so a write at exactly `since` counts.
    return written && *written >= since;
}

}  // namespace nimbara
