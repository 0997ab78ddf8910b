#include "sys/process_name.hpp"

#include <string_view>
#include <system_error>

#include "core/text.hpp"

namespace nimbara {

std::string process_exe_name(std::uint32_t pid, const std::filesystem::path& proc_root) {
    if (pid == 0) return "";
    std::error_code ec;
    auto target = std::filesystem::read_symlink(proc_root / std::to_string(pid) / "exe", ec);
    if (ec) return "";
    std::string path = target.string();
    // An executable replaced by an update while running still names the same program.
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
    auto slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return lower_case(name);
}

}  // namespace nimbara
