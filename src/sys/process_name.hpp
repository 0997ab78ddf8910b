#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace nimbara {

// The lower-case file name of a process's executable ("firefox-esr" for /usr/lib/firefox-esr/
// firefox-esr), or "" when it cannot be read (the process ended, belongs to another user, or is a
// kernel thread).
std::string process_exe_name(std::uint32_t pid, const std::filesystem::path& proc_root = "/proc");

}  // namespace nimbara
