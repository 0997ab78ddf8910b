#pragma once

#include <filesystem>
#include <functional>

namespace nimbara {

// Looks a variable up; null when it is not set.
using EnvLookup = std::function<const char*(const char* name)>;

// The user's folder named by the XDG base-directory variable `name` (XDG_DATA_HOME, ...): its
// value when that is an absolute path, otherwise `home` / `below_home`. The rules call a relative
// value invalid and ignore it: taken as it stands it would follow the current directory, so a
// launch from a terminal and one at login would keep different data.
std::filesystem::path xdg_base_dir(const EnvLookup& env, const char* name,
                                   const std::filesystem::path& home, const char* below_home);
// The same for the process's own environment.
std::filesystem::path xdg_base_dir(const char* name, const std::filesystem::path& home,
                                   const char* below_home);

// The user's own folder for the files a running program keeps beside itself (the tray icon, the
// debug log): $XDG_RUNTIME_DIR when it is an absolute path to a folder of this
// user that nobody else may enter, otherwise the user's cache folder ($XDG_CACHE_HOME when
// absolute, else ~/.cache), made with mode 0700 when missing. Empty when neither can be had.
std::filesystem::path private_runtime_dir(const EnvLookup& env);

// The same for the process's own environment.
std::filesystem::path private_runtime_dir();

}  // namespace nimbara
