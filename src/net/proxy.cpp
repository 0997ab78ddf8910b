/*
 * Picks the proxy for a request: from_environment reads the variables once through an Env lookup.
 * for_url parses each address with read_url, takes the https or http proxy by scheme, and drops it
 * when no_proxy_matches lists the host. no_proxy_matches normalizes the host once, then tries each
 * comma-separated entry as a wildcard, an IP address or CIDR block, or a domain, in that order.
 */
#include "net/proxy.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "core/text.hpp"
#include "net/url_parts.hpp"

namespace nimbara {
namespace {

std::string_view trim_blanks(std::string_view s) {
    return trim(s, " \t");
}

// Upper case is tried before lower case. A value that is blank after trimming counts as unset, so
// an empty HTTPS_PROXY falls through to https_proxy.
std::string first_set(const ProxySettings::Env& env, const char* upper, const char* lower_name) {
    for (const char* name : {upper, lower_name}) {
        auto v = env(name);
        if (v && !trim_blanks(*v).empty()) return std::string(trim_blanks(*v));
    }
    return {};
}

struct Address {
    int family = 0;  // AF_INET or AF_INET6; 0 when not an address
    std::array<unsigned char, 16> bytes{};
};

// Brackets are stripped so "[::1]" parses as IPv6. Text of neither family, such as a host name,
// leaves family at 0.
Address parse_address(std::string_view text) {
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
    std::string s(text);
    Address a;
    if (inet_pton(AF_INET, s.c_str(), a.bytes.data()) == 1)
        a.family = AF_INET;
    else if (inet_pton(AF_INET6, s.c_str(), a.bytes.data()) == 1)
        a.family = AF_INET6;
    return a;
}

bool in_block(const Address& host, const Address& net, int bits) {
    if (host.family != net.family) return false;
    int total = host.family == AF_INET ? 32 : 128;
    if (bits < 0 || bits > total) return false;
    for (int i = 0; i < bits / 8; ++i)
        if (host.bytes[static_cast<std::size_t>(i)] != net.bytes[static_cast<std::size_t>(i)])
            return false;
    int rest = bits % 8;
    if (rest == 0) return true;
    auto mask = static_cast<unsigned char>(0xFF << (8 - rest));
    std::size_t at = static_cast<std::size_t>(bits / 8);
    return (host.bytes[at] & mask) == (net.bytes[at] & mask);
}

bool entry_matches(std::string_view entry, std::string_view host, const Address& host_addr) {
    if (entry == "*") return true;

    // An address, possibly a CIDR block.
    std::string_view addr_part = entry;
    int bits = -1;
    // At most three digits keep atoi from overflowing; bits stays -1 when there is no slash.
    if (auto slash = entry.find('/'); slash != std::string_view::npos) {
        addr_part = entry.substr(0, slash);
        std::string digits(entry.substr(slash + 1));
        if (digits.empty() || digits.size() > 3 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        bits = std::atoi(digits.c_str());
    }
    Address net = parse_address(addr_part);
    if (net.family != 0) {
        if (host_addr.family == 0) return false;
        // No prefix length means the full width, which is an exact match. A host given by name
        // never matches an address entry, since nothing is resolved here.
        return in_block(host_addr, net, bits < 0 ? (net.family == AF_INET ? 32 : 128) : bits);
    }
    if (bits >= 0) return false;

    // A domain; a ":port" suffix is not part of the name.
    std::string_view domain = entry;
    if (auto colon = domain.rfind(':'); colon != std::string_view::npos)
        domain = domain.substr(0, colon);
    if (domain.starts_with("*.")) domain.remove_prefix(2);
    while (domain.starts_with(".")) domain.remove_prefix(1);
    while (domain.ends_with(".")) domain.remove_suffix(1);
    if (domain.empty()) return false;
    if (host == domain) return true;
    // A suffix counts only after a dot: "api.example.com" matches "example.com", while
    // "badexample.com" does not.
    return host.size() > domain.size() && host.ends_with(domain) &&
           host[host.size() - domain.size() - 1] == '.';
}

}  // namespace

ProxySettings ProxySettings::from_environment(const Env& env) {
    ProxySettings p;
    std::string all = first_set(env, "ALL_PROXY", "all_proxy");
    p.https = first_set(env, "HTTPS_PROXY", "https_proxy");
    if (p.https.empty()) p.https = all;
    // REQUEST_METHOD counts even when its value is empty; then http falls back to ALL_PROXY alone.
    if (!env("REQUEST_METHOD")) p.http = first_set(env, "HTTP_PROXY", "http_proxy");
    if (p.http.empty()) p.http = all;
    p.no_proxy = first_set(env, "NO_PROXY", "no_proxy");
    return p;
}

std::optional<std::string> process_environment(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
}

ProxySettings ProxySettings::from_process_environment() {
    return from_environment(process_environment);
}

std::string ProxySettings::for_url(std::string_view url) const {
    std::optional<UrlParts> parts = read_url(url);
    if (!parts) return {};
    const std::string& proxy = parts->scheme == "https"  ? https
                               : parts->scheme == "http" ? http
                                                         : std::string();
    return !proxy.empty() && !no_proxy_matches(no_proxy, parts->host) ? proxy : std::string();
}

bool no_proxy_matches(std::string_view list, std::string_view host_in) {
    // Trailing dots are dropped so "a.example." matches like "a.example". An empty host is never
    // listed, even under "*".
    std::string host = lower_ascii(trim_blanks(host_in));
    while (!host.empty() && host.back() == '.') host.pop_back();
    if (host.empty()) return false;
    Address host_addr = parse_address(host);
    std::string_view rest = list;
    while (!rest.empty()) {
        auto comma = rest.find(',');
        std::string entry = lower_ascii(trim_blanks(rest.substr(0, comma)));
        // Empty entries, as in "a.test,,", are skipped.
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        if (!entry.empty() && entry_matches(entry, host, host_addr)) return true;
    }
    return false;
}

}  // namespace nimbara
