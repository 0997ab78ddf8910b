#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "net/proxy.hpp"

namespace nimbara {

// Test only: how the host's client reaches the local fake services. These variables are the only
// way past the host's TLS that takes no code, so they are held to what the test bench needs: a
// connection may be sent elsewhere only to this machine, and the test authority is trusted only
// for such connections.
struct ClientTestRoute {
    // NIMBARA_TEST_CONNECT_TO: "HOST:PORT:CONNECT-HOST:CONNECT-PORT" entries, comma-separated,
    // kept when HOST names a host (empty would mean every host), both ports are numbers and
    // CONNECT-HOST is a loopback address (127.0.0.0/8, [::1] or localhost).
    std::vector<std::string> connect_to;
    // NIMBARA_TEST_CA_FILE, taken only together with at least one connect-to entry.
    std::string ca_file;
    std::vector<std::string> notes;  // what was refused and why, one debug-log line each

    static ClientTestRoute from_environment(const ProxySettings::Env& env);
};

// Whether one connect-to entry may be taken (the rules above).
bool loopback_connect_entry(std::string_view entry);

// The variables that change where requests go.
inline constexpr std::string_view kTestVariables[] = {
    "NIMBARA_TEST_CONNECT_TO", "NIMBARA_TEST_CA_FILE", "NIMBARA_TEST_WEB_PROXY",
    "NIMBARA_TEST_WEB_CERT"};

// One line saying which test variables are set and what of them is refused, for standard error
// and the debug log; empty when none is set.
std::string test_hooks_notice(const ProxySettings::Env& env);

}  // namespace nimbara
