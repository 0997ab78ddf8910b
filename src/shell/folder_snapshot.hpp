#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

namespace nimbara {

// Whether a file below `folder` was last written at `since` or later: how the host sees the web
// engine's storage reach the disk, as the engine offers no word of its own for it. A write the
// engine committed after that moment holds every change handed to it before. A missing or
// unreadable folder holds nothing.
bool written_since(const std::filesystem::path& folder,
                   std::chrono::system_clock::time_point since);

// When a file below `folder` was last written, for a caller that compares it with many moments
// (one walk of the folder serves them all); nothing for a folder that holds no file.
std::optional<std::chrono::system_clock::time_point> last_write(
    const std::filesystem::path& folder);

}  // namespace nimbara
