#include "shell/folder_snapshot.hpp"

namespace nimbara {

FolderSnapshot FolderSnapshot::of(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    FolderSnapshot out;
    std::error_code ec;
    // Links are not followed: the engine's own files are plain ones, and a link could lead the walk
    // anywhere.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code file_ec;
        if (!it->is_regular_file(file_ec) || file_ec) continue;
        Entry entry;
        entry.size = it->file_size(file_ec);
        if (file_ec) continue;
        entry.written = it->last_write_time(file_ec);
        if (file_ec) continue;
        out.files_[it->path().string()] = entry;
    }
    return out;
}

}  // namespace nimbara
