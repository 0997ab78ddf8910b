/*
 * Tests that read_url gives one lower-case, dot-free, IDN-mapped spelling per host, with the
 * scheme's default port filled in. It also checks that http_detail::origin_of and is_loopback_host
 * treat different spellings of one server alike.
 */
#include "net/url_parts.hpp"

#include <gtest/gtest.h>

#include "net/http_transfer.hpp"
#include "test_env.hpp"

namespace nimbara {
namespace {

TEST(ReadUrl, OneSpellingPerHost) {
    // The non-ASCII rows need a UTF-8 locale, because the locale decides how libcurl's IDN mapping
    // reads the bytes.
    testing::Utf8Locale utf8;
    struct Case {
        const char* url;
        const char* scheme;
        const char* host;
        const char* port;
    } cases[] = {
        {"https://h", "https", "h", "443"},
        {"https://h:443/x?y#z", "https", "h", "443"},
        {"HTTPS://H./x", "https", "h", "443"},
        {"https://user:pw@h:8443/", "https", "h", "8443"},
        {"http://h/", "http", "h", "80"},
        {"http://localhost.:9/", "http", "localhost", "9"},
        {"https://127.0.0.1./", "https", "127.0.0.1", "443"},
        {"https://[::1]:8080/", "https", "[::1]", "8080"},
        {"https://127.1/", "https", "127.0.0.1", "443"},
        // As the resolver or the proxy will be asked: after the IDN mapping.
        {"http://\uFF4C\uFF4F\uFF43\uFF41\uFF4C\uFF48\uFF4F\uFF53\uFF54:9/", "http", "localhost",
         "9"},
        {"https://\uFF11\uFF12\uFF17.\uFF10.\uFF10.\uFF11/", "https", "127.0.0.1", "443"},
        {"https://127\u30020\uFF0E0\uFF611/", "https", "127.0.0.1", "443"},
        {"https://b\u00FCcher.example/", "https", "xn--bcher-kva.example", "443"},
    };
    for (const auto& c : cases) {
        std::optional<UrlParts> parts = read_url(c.url);
        ASSERT_TRUE(parts) << c.url;
        EXPECT_EQ(parts->scheme, c.scheme) << c.url;
        EXPECT_EQ(parts->host, c.host) << c.url;
        EXPECT_EQ(parts->port, c.port) << c.url;
    }
    // Empty text, a missing scheme, a missing host and a space in the host are all unreadable.
    for (const char* url : {"", "h/x", "https://", "https://exa mple.com/"})
        EXPECT_FALSE(read_url(url)) << url;
}

// One server is one host for the connection cap, however its address is spelled.
TEST(OriginOf, SpellingsOfOneServerShareTheKey) {
    using http_detail::origin_of;
    // The default port, upper case, a trailing dot, user info, path, query and fragment all vanish
    // from the key.
    for (const char* url : {"https://h", "https://h:443", "https://H.", "https://u@h/x?q#f"})
        EXPECT_EQ(origin_of(url), "https://h:443") << url;
    EXPECT_NE(origin_of("https://h:8443"), origin_of("https://h"));
    EXPECT_NE(origin_of("http://h"), origin_of("https://h"));
    // A longer name is a different host.
    EXPECT_NE(origin_of("https://h.example"), origin_of("https://h"));
}

TEST(IsLoopbackHost, ATrailingDotIsTheSameName) {
    using http_detail::is_loopback_host;
    // A trailing dot, upper case and a subdomain of localhost are still loopback.
    for (const char* host : {"localhost", "localhost.", "LOCALHOST.", "a.localhost.", "127.0.0.1",
                             "127.0.0.1.", "[::1]"})
        EXPECT_TRUE(is_loopback_host(host)) << host;
    // A bare dot and an empty host are not names of this machine.
    for (const char* host : {"example.com.", "localhost.example.", ".", ""})
        EXPECT_FALSE(is_loopback_host(host)) << host;
}

}  // namespace
}  // namespace nimbara
