// How the web view paints on this machine. Without a GPU, WebKitGTK's default DMA-BUF renderer
// draws through a software OpenGL stack (llvmpipe), which costs the web process several times the
// processor time of painting into shared memory; on such machines the program asks for the latter.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace nimbara {

struct EnvSwitch {
    std::string name;
    std::string value;
};

/// The environment switch to set before the first web view, or nothing. `dri` is the folder of
/// direct-rendering device nodes (/dev/dri); a render node (renderD*) there means a GPU. A switch
/// the user has set already is left as it is.
std::optional<EnvSwitch> software_render_switch(const std::filesystem::path& dri,
                                                const std::function<const char*(const char*)>& env);

}  // namespace nimbara
