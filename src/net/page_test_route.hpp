#pragma once

#include <string>
#include <vector>

#include "net/proxy.hpp"

namespace nimbara {

// Test only: the way the page's own requests (those the web view makes, not the host's client)
// reach the local fake services. Taken only when NIMBARA_TEST_WEB_PROXY is set to a loopback
// address; the fake's certificate is then trusted for the names the host's client also sends to
// the fake, and for nothing else.
struct PageTestRoute {
    std::string proxy;               // "http://127.0.0.1:PORT"; empty: the page goes direct
    std::vector<std::string> hosts;  // lower-case names the certificate is allowed for
    std::string certificate_pem;     // the fake's server certificate; empty: none is allowed
    std::vector<std::string> notes;  // why a set value was refused, one debug-log line each

    bool active() const { return !proxy.empty(); }

    // NIMBARA_TEST_WEB_PROXY, NIMBARA_TEST_CONNECT_TO and NIMBARA_TEST_WEB_CERT (a PEM file). An
    // unset proxy variable gives an inactive route and no notes; a refused one an inactive route
    // and a note, so a mistyped value never half-applies.
    static PageTestRoute from_environment(const ProxySettings::Env& env);
    static PageTestRoute from_process_environment();
};

// "http://127.0.0.1:PORT" (a trailing "/" allowed) as that exact text; empty for anything else.
std::string loopback_proxy_address(std::string_view text);

}  // namespace nimbara
