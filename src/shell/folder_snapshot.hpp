#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace nimbara {

// The size and modification time of every file below a folder, to tell whether anything in it was
// written since: how the host sees the web engine's storage reach the disk, as the engine offers
// no word of its own for it. A missing or unreadable folder reads as empty.
class FolderSnapshot {
  public:
    static FolderSnapshot of(const std::filesystem::path& folder);
    // Whether a file below the folder was last written at `since` or later: a write the engine
    // committed after that moment holds every change handed to it before.
    static bool written_since(const std::filesystem::path& folder,
                              std::chrono::system_clock::time_point since);

    bool operator==(const FolderSnapshot&) const = default;

  private:
    struct Entry {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type written;
        bool operator==(const Entry&) const = default;
    };
    std::map<std::string, Entry> files_;
};

}  // namespace nimbara
