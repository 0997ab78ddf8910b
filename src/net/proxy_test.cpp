/*
 * Checks proxy selection end to end: each case builds a MapEnv, runs
 * ProxySettings::from_environment and then for_url, and compares the chosen proxy. A second table
 * checks no_proxy_matches directly against hosts, domains, addresses and CIDR blocks.
 */
#include "net/proxy.hpp"

#include <gtest/gtest.h>

#include "test_env.hpp"

namespace nimbara {
namespace {

using testing::MapEnv;

// One row of the selection table: the environment, the address asked for and the proxy expected.
struct SelectionCase {
    const char* name;
    MapEnv env;
    const char* url;
    // Expected result of for_url; "" means connect directly.
    const char* proxy;
};

TEST(ProxySettings, ChoosesByScheme) {
    const SelectionCase cases[] = {
        {"nothing set", {}, "https://a.example/x", ""},
        {"HTTPS_PROXY for https",
         {{{"HTTPS_PROXY", "http://p:1"}}},
         "https://a.example/x",
         "http://p:1"},
        {"HTTPS_PROXY not for http", {{{"HTTPS_PROXY", "http://p:1"}}}, "http://a.example/x", ""},
        {"HTTP_PROXY for http",
         {{{"HTTP_PROXY", "http://p:2"}}},
         "http://a.example/x",
         "http://p:2"},
        {"HTTP_PROXY not for https", {{{"HTTP_PROXY", "http://p:2"}}}, "https://a.example/x", ""},
        {"lower case", {{{"https_proxy", "http://p:3"}}}, "https://a.example/x", "http://p:3"},
        {"upper case first",
         {{{"HTTPS_PROXY", "http://up:1"}, {"https_proxy", "http://low:1"}}},
         "https://a.example/x",
         "http://up:1"},
        {"empty upper falls to lower",
         {{{"HTTPS_PROXY", ""}, {"https_proxy", "http://low:1"}}},
         "https://a.example/x",
         "http://low:1"},
        {"ALL_PROXY for both",
         {{{"ALL_PROXY", "socks5://s:9"}}},
         "http://a.example/x",
         "socks5://s:9"},
        {"all_proxy lower",
         {{{"all_proxy", "socks5://s:9"}}},
         "https://a.example/x",
         "socks5://s:9"},
        {"scheme variable beats ALL_PROXY",
         {{{"ALL_PROXY", "http://all:1"}, {"HTTPS_PROXY", "http://s:1"}}},
         "https://a.example/x",
         "http://s:1"},
        {"HTTP_PROXY ignored under CGI",
         {{{"HTTP_PROXY", "http://p:2"}, {"REQUEST_METHOD", "GET"}}},
         "http://a.example/x",
         ""},
        {"http_proxy ignored under CGI too",
         {{{"http_proxy", "http://p:2"}, {"REQUEST_METHOD", ""}}},
         "http://a.example/x",
         ""},
        {"CGI leaves HTTPS_PROXY alone",
         {{{"HTTPS_PROXY", "http://p:1"}, {"REQUEST_METHOD", "GET"}}},
         "https://a.example/x",
         "http://p:1"},
        {"CGI leaves ALL_PROXY alone",
         {{{"HTTP_PROXY", "http://bad:1"},
           {"ALL_PROXY", "http://all:1"},
           {"REQUEST_METHOD", "GET"}}},
         "http://a.example/x",
         "http://all:1"},
        {"NO_PROXY bypasses",
         {{{"HTTPS_PROXY", "http://p:1"}, {"NO_PROXY", "a.example"}}},
         "https://a.example/x",
         ""},
        {"no_proxy lower",
         {{{"HTTPS_PROXY", "http://p:1"}, {"no_proxy", "example"}}},
         "https://a.example/x",
         ""},
        {"NO_PROXY for other hosts",
         {{{"HTTPS_PROXY", "http://p:1"}, {"NO_PROXY", "b.example"}}},
         "https://a.example/x",
         "http://p:1"},
        {"unparseable address", {{{"HTTPS_PROXY", "http://p:1"}}}, "https://", ""},
        {"other scheme", {{{"ALL_PROXY", "http://p:1"}}}, "ftp://a.example/", ""},
    };
    // The case name is streamed into the failure message so a failing row can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(ProxySettings::from_environment(c.env).for_url(c.url), c.proxy) << c.name;
}

struct NoProxyCase {
    const char* list;
    const char* host;
    // True when the host should be reached without a proxy.
    bool bypass;
};

TEST(NoProxy, MatchesHostsDomainsAndAddresses) {
    const NoProxyCase cases[] = {
        {"*", "anything.example", true},
        {"example.com", "example.com", true},
        {"example.com", "api.example.com", true},
        {"example.com", "badexample.com", false},
        {".example.com", "api.example.com", true},
        {".example.com", "example.com", true},
        {"*.example.com", "api.example.com", true},
        {"EXAMPLE.com", "Api.Example.COM", true},
        {"example.com:8443", "example.com", true},
        {" a.test , b.test ", "b.test", true},
        {"a.test,,", "c.test", false},
        {"", "a.test", false},
        {"127.0.0.1", "127.0.0.1", true},
        {"127.0.0.0/8", "127.1.2.3", true},
        {"10.0.0.0/8", "11.0.0.1", false},
        {"192.168.1.0/24", "192.168.1.77", true},
        {"192.168.1.0/25", "192.168.1.200", false},
        {"::1", "[::1]", true},
        {"fd00::/8", "fd12::1", true},
        {"127.0.0.1", "localhost", false},
        {"1.2.3.4/99", "1.2.3.4", false},
    };
    // Both list and host go into the message, since several rows share a list.
    for (const auto& c : cases)
        EXPECT_EQ(no_proxy_matches(c.list, c.host), c.bypass) << c.list << " vs " << c.host;
}

}  // namespace
}  // namespace nimbara
