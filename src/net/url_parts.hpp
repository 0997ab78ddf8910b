#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nimbara {

// An absolute address as libcurl's URL reader sees it, so that the client's choices (the proxy,
// the connection cap, the redirect rules) read it exactly as the request will go out.
struct UrlParts {
    std::string scheme;  // lower case
    std::string host;    // lower case, an IPv6 address in brackets, a name without a trailing dot
    std::string port;    // as given, or the scheme's own
};

// Nothing when libcurl cannot read the address. A trailing dot is dropped from a name because
// "localhost." is the name "localhost" (the dot only says it is complete).
std::optional<UrlParts> read_url(std::string_view url);

}  // namespace nimbara
