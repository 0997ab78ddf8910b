#pragma once

#include <filesystem>
#include <string_view>

namespace nimbara {

// Appends `message` and a line feed to nimbara-debug.log in the temporary-files folder, only while
// PLEN_DEBUG is present in the environment (any value, also empty). Never fails; callable from any
// thread; each call is a single append, so lines from different threads never mix.
void debug_log(std::string_view message) noexcept;

// Where the log goes, or an empty path when there is no temporary-files folder.
std::filesystem::path debug_log_path();

}  // namespace nimbara
