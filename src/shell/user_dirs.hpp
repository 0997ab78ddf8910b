#pragma once

#include <filesystem>
#include <functional>

namespace nimbara {

// Looks a variable up; null when it is not set.
using EnvLookup = std::function<const char*(const char* name)>;

// The user's own folder for the files a running program keeps beside itself (the tray icon, the
// debug log): $XDG_RUNTIME_DIR when it is an absolute path to a folder of this
// user that nobody else may enter, otherwise the user's cache folder ($XDG_CACHE_HOME when
// absolute, else ~/.cache), made with mode 0700 when missing. Empty when neither can be had.
std::filesystem::path private_runtime_dir(const EnvLookup& env);

// The same for the process's own environment.
std::filesystem::path private_runtime_dir();

}  // namespace nimbara
