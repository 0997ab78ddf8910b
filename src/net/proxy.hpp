#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace nimbara {

// The proxies of the host's HTTP client, read from the standard variables by our own rules
// rather than libcurl's (which would also read them, differently, behind our back).
struct ProxySettings {
    // Looks a variable up; nullopt when it is not set.
    using Env = std::function<std::optional<std::string>(const char* name)>;

    std::string https;     // proxy for https addresses; empty: connect directly
    std::string http;      // proxy for http addresses
    std::string no_proxy;  // comma-separated hosts, domains, addresses or CIDR blocks

    // HTTPS_PROXY / HTTP_PROXY, else ALL_PROXY; each upper case first, then lower case; an empty
    // value counts as unset. Under CGI (REQUEST_METHOD set) HTTP_PROXY may come from a request
    // header, so it is ignored there.
    static ProxySettings from_environment(const Env& env);
    static ProxySettings from_process_environment();

    // The proxy for one address, or "" to connect directly (no proxy for the scheme, the host is
    // listed in no_proxy, or the address cannot be parsed).
    std::string for_url(std::string_view url) const;
};

// The process's own environment as a ProxySettings::Env.
std::optional<std::string> process_environment(const char* name);

// Whether a host (name or address, IPv6 with or without brackets) is listed in a NO_PROXY value.
// Entries: "*" for every host; a domain matches itself and its subdomains ("example.com",
// ".example.com" and "*.example.com" alike); an IP address or CIDR block matches addresses.
bool no_proxy_matches(std::string_view list, std::string_view host);

}  // namespace nimbara
