/*
 * Binds the page's open_url, open_path and reveal_path commands to an Opener, and holds the two
 * checks around them: a byte-exact web-address prefix test and the resolution of a path to an
 * existing absolute one. open_url is filtered by the prefix test before the opener sees it.
 * open_path and reveal_path pass their text straight on. Each handler turns the opener's Status
 * into a command result, with the opener's error text as the failure.
 */
#include "shell/opener.hpp"

#include <system_error>

namespace nimbara {

bool is_web_address(std::string_view url) {
    return url.starts_with("http://") || url.starts_with("https://");
}

Outcome<std::filesystem::path> existing_absolute_path(std::string_view path) {
    using R = Outcome<std::filesystem::path>;
    // Refused before any filesystem call is made.
    if (path.empty()) return R::failure("cannot reveal an empty path");
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), ec);
    if (ec) return R::failure("cannot resolve " + std::string(path) + ": " + ec.message());
    // symlink_status: a dangling link is still an item the folder window can select.
    auto status = std::filesystem::symlink_status(absolute, ec);
    // Tested before ec because a missing item also sets ec; this keeps the plainer message for
    // that case.
    if (status.type() == std::filesystem::file_type::not_found)
        return R::failure("no such file or folder: " + absolute.string());
    if (ec) return R::failure("cannot reach " + absolute.string() + ": " + ec.message());
    // "folder/" names the folder itself; left as it is, its parent would be taken to be itself.
    while (!absolute.has_filename() && absolute.has_relative_path())
        absolute = absolute.parent_path();
    return absolute;
}

void register_opener_commands(Dispatcher& dispatcher, Opener& opener) {
    dispatcher.on_body("open_url", [&opener](const Args& a) {
        const std::string& url = a.str("url");
        // The opener is never called for a refused address.
        if (!is_web_address(url)) return CommandResult::failure(std::string(kOnlyHttp));
        Status s = opener.open_url(url);
        return s ? CommandResult::success() : CommandResult::failure(s.error());
    });
    dispatcher.on_body("open_path", [&opener](const Args& a) {
        Status s = opener.open_path(a.str("path"));
        return s ? CommandResult::success() : CommandResult::failure(s.error());
    });
    dispatcher.on_body("reveal_path", [&opener](const Args& a) {
        Status s = opener.reveal(a.str("path"));
        return s ? CommandResult::success() : CommandResult::failure(s.error());
    });
}

}  // namespace nimbara
