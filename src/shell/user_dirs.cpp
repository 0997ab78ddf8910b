#include "shell/user_dirs.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace nimbara {
namespace {

namespace fs = std::filesystem;

fs::path absolute_value(const EnvLookup& env, const char* name) {
    const char* value = env(name);
    if (!value || !*value) return {};
    fs::path path(value);
    // The base-directory rules say a relative value is to be ignored: taken as it stands it would
    // name a folder under whatever the current directory happens to be.
    return path.is_absolute() ? path : fs::path();
}

// After `su` or in a container the variable may still name another user's folder, and a folder
// others can enter is no place for a log of what the user does.
bool is_own_private_dir(const fs::path& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// Makes each missing folder of the path with mode 0700; true when the whole path is a folder of
// this user (HOME may still be another user's after `su`).
bool make_own_dirs(const fs::path& dir) {
    fs::path made;
    for (const fs::path& part : dir) {
        made /= part;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

}  // namespace

fs::path xdg_base_dir(const EnvLookup& env, const char* name, const fs::path& home,
                      const char* below_home) {
    fs::path dir = absolute_value(env, name);
    return dir.empty() ? home / below_home : dir;
}

fs::path private_runtime_dir(const EnvLookup& env) {
    fs::path runtime = absolute_value(env, "XDG_RUNTIME_DIR");
    if (!runtime.empty() && is_own_private_dir(runtime)) return runtime;
    // Without a usable HOME the fallback is relative, and no folder at all.
    fs::path cache = xdg_base_dir(env, "XDG_CACHE_HOME", absolute_value(env, "HOME"), ".cache");
    if (!cache.is_absolute()) return {};
    return make_own_dirs(cache) ? cache : fs::path();
}

fs::path xdg_base_dir(const char* name, const fs::path& home, const char* below_home) {
    return xdg_base_dir([](const char* n) { return std::getenv(n); }, name, home, below_home);
}

fs::path private_runtime_dir() {
    return private_runtime_dir([](const char* name) { return std::getenv(name); });
}

}  // namespace nimbara
