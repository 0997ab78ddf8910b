/*
 * Asks WebKitGTK for shared-memory painting only when the user has not set the switch and the
 * device folder has no renderD* entry.
 */
#include "shell/render_path.hpp"

#include <system_error>

namespace nimbara {

namespace {

constexpr const char* kDmabufSwitch = "WEBKIT_DISABLE_DMABUF_RENDERER";

bool has_render_node(const std::filesystem::path& dri) {
    std::error_code ec;
    // Any error opening or stepping through the folder ends the loop and counts as no render node.
    for (std::filesystem::directory_iterator it(dri, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().starts_with("renderD")) return true;
    }
    return false;
}

}  // namespace

std::optional<EnvSwitch> software_render_switch(
    const std::filesystem::path& dri, const std::function<const char*(const char*)>& env) {
    if (env(kDmabufSwitch) != nullptr || has_render_node(dri)) return std::nullopt;
    return EnvSwitch{kDmabufSwitch, "1"};
}

}  // namespace nimbara
