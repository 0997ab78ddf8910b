#pragma once

#include <filesystem>
#include <string_view>

#include "core/dispatcher.hpp"
#include "core/status.hpp"

namespace nimbara {

// The desktop's default handlers. Both calls return once the hand-over is done; the handler runs
// in another process that the program does not watch.
class Opener {
  public:
    virtual ~Opener() = default;
    // A web address with the default browser; the text is passed on unchanged.
    virtual Status open_url(std::string_view url) = 0;
    // A file or folder (relative to the current folder) with its default application, as a double
    // click would open it.
    virtual Status open_path(std::string_view path) = 0;
    // Shows the item selected in its folder window.
    virtual Status reveal(std::string_view path) = 0;
    // Whatever a launcher button names: an address with a scheme goes to its handler unchanged; a
    // path to a program starts that program with no arguments; any other path opens as open_path
    // does. Nothing is ever run through a shell.
    virtual Status open_target(std::string_view target) = 0;
};

inline constexpr std::string_view kOnlyHttp = "hanya http/https";

// True when the text starts with "http://" or "https://", byte for byte.
bool is_web_address(std::string_view url);

// The path made absolute against the current folder, once it is known to exist; without trailing
// separators, so its parent is the folder that holds it.
Outcome<std::filesystem::path> existing_absolute_path(std::string_view path);

// open_url, open_path and reveal_path.
void register_opener_commands(Dispatcher& dispatcher, Opener& opener);

}  // namespace nimbara
