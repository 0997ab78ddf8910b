#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nimbara {

// An absolute address as libcurl's URL reader sees it, so that the client's choices (the proxy,
// the connection cap, the redirect rules) read it exactly as the request will go out.
struct UrlParts {
    std::string scheme;  // lower case
    std::string host;    // ASCII, lower case, an IPv6 address in brackets, no trailing dot
    std::string port;    // as given, or the scheme's own
};

// Nothing when libcurl cannot read the address. A trailing dot is dropped from a name because
// "localhost." is the name "localhost" (the dot only says it is complete). A name in other than
// ASCII is read as libcurl's IDN mapping turns it (the program's locale decides how it reads the
// bytes): "ｌｏｃａｌｈｏｓｔ" is "localhost", "bücher.example" is "xn--bcher-kva.example"; one
// that it cannot turn gives nothing, as libcurl could not ask for it either.
std::optional<UrlParts> read_url(std::string_view url);

}  // namespace nimbara
