#pragma once

#include <filesystem>
#include <string_view>

namespace nimbara {

// Appends `message` and a line feed to nimbara-debug.log (mode 0600) in the user's private folder
// (private_runtime_dir), only while PLEN_DEBUG is present in the environment (any value, also
// empty). Never fails; callable from any
// thread; each call is a single append, so lines from different threads never mix.
void debug_log(std::string_view message) noexcept;

// Where the log goes, or an empty path when the user has no private folder.
std::filesystem::path debug_log_path();

}  // namespace nimbara
