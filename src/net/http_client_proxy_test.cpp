#include <gtest/gtest.h>

#include "http_client_fixture.hpp"
#include "net/http_client.hpp"

namespace nimbara {
namespace {

using testing::MapEnv;
using testing_http::fetch;
using testing_http::HttpClientTest;
using Kind = HttpResult::Kind;
using namespace std::chrono_literals;

// Proxies, through the fake's own forward proxy.
TEST_F(HttpClientTest, HttpsProxyCarriesTheRequest) {
    fake.route({{"host", "query1.finance.yahoo.com"}, {"path", "/p"}, {"body", "through"}});
    ClientConfig c =
        config({{{"HTTPS_PROXY", "http://127.0.0.1:" + std::to_string(fake.proxy_port())}}});
    c.connect_to.clear();  // the proxy alone knows the way
    HttpClient client(c);
    HttpResult r = fetch(client, "https://query1.finance.yahoo.com/p");
    EXPECT_EQ(r.body, "through") << r.error;
    EXPECT_EQ(fake.proxy_requests(),
              std::vector<std::string>{"CONNECT query1.finance.yahoo.com:443 HTTP/1.1"});
}

// The fake writes a header as Latin-1: each byte of a UTF-8 text goes to it as one character.
std::string as_header_bytes(std::string_view utf8) {
    std::string out;
    for (char c : utf8) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

// Behind a proxy the address is all there is to check: a name with a trailing dot is the same
// name, so it leads to this machine as much as the plain one; so does one that the IDN mapping
// turns into it (fullwidth letters or digits, another full stop).
TEST_F(HttpClientTest, BehindAProxyARedirectToADottedLocalNameIsRefused) {
    testing::Utf8Locale utf8;
    std::string port = std::to_string(fake.https_port());
    const std::vector<std::string> hosts = {
        "localhost.",
        "127.0.0.1.",
        "LocalHost.",
        "\uFF4C\uFF4F\uFF43\uFF41\uFF4C\uFF48\uFF4F\uFF53\uFF54",
        "\uFF11\uFF12\uFF17.\uFF10.\uFF10.\uFF11",
        "127\u30020\u30020\u30021"};
    for (std::size_t i = 0; i < hosts.size(); ++i)
        fake.route({{"path", "/to-" + std::to_string(i)},
                    {"status", 302},
                    {"location", as_header_bytes("https://" + hosts[i] + ":" + port + "/x")}});
    std::string proxy = "http://127.0.0.1:" + std::to_string(fake.proxy_port());
    ClientConfig c = config({{{"HTTPS_PROXY", proxy}, {"HTTP_PROXY", proxy}}});
    c.connect_to.clear();  // the proxy alone knows the way
    HttpClient client(c);
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        HttpResult r = fetch(client, "https://query1.finance.yahoo.com/to-" + std::to_string(i));
        EXPECT_EQ(r.kind, Kind::SendFailed) << hosts[i];
        EXPECT_NE(r.error.find("local address"), std::string::npos) << hosts[i] << ": " << r.error;
    }
    for (const auto& line : fake.proxy_requests())
        EXPECT_EQ(line, "CONNECT query1.finance.yahoo.com:443 HTTP/1.1");
}

TEST_F(HttpClientTest, NoProxyBypassesTheProxy) {
    fake.route({{"path", "/p"}, {"body", "direct"}});
    HttpClient client(
        config({{{"HTTPS_PROXY", "http://127.0.0.1:" + std::to_string(fake.proxy_port())},
                 {"NO_PROXY", "example.org,.yahoo.com"}}}));
    EXPECT_EQ(fetch(client, "https://query1.finance.yahoo.com/p").body, "direct");
    EXPECT_TRUE(fake.proxy_requests().empty());
}

TEST_F(HttpClientTest, HttpProxyIsIgnoredUnderCgi) {
    fake.route({{"path", "/p"}, {"body", "direct"}});
    std::string proxy = "http://127.0.0.1:" + std::to_string(fake.proxy_port());

    HttpClient cgi(config({{{"HTTP_PROXY", proxy}, {"REQUEST_METHOD", "GET"}}}));
    EXPECT_EQ(fetch(cgi, "http://fake.test/p").body, "direct");
    EXPECT_TRUE(fake.proxy_requests().empty());

    ClientConfig proxied = config({{{"HTTP_PROXY", proxy}}});
    proxied.connect_to.clear();  // with a connect-to entry libcurl would tunnel instead
    HttpClient plain(proxied);
    EXPECT_EQ(fetch(plain, "http://fake.test/p").body, "proxied http://fake.test/p\n");
    EXPECT_EQ(fake.proxy_requests(), std::vector<std::string>{"GET http://fake.test/p HTTP/1.1"});
}

TEST(ClientConfig, TestMappingOnlyWhenItsVariablesAreSet) {
    ClientConfig plain = ClientConfig::from_environment(MapEnv{});
    EXPECT_TRUE(plain.connect_to.empty());
    EXPECT_TRUE(plain.ca_file.empty());
    EXPECT_EQ(plain.timeout, 12s);
    EXPECT_EQ(plain.max_redirects, 10);
    EXPECT_EQ(plain.idle_seconds, 90);

    ClientConfig mapped = ClientConfig::from_environment(
        MapEnv{{{"NIMBARA_TEST_CONNECT_TO", " a:443:127.0.0.1:1 ,,b:443:127.0.0.1:2"},
                {"NIMBARA_TEST_CA_FILE", "/tmp/ca.pem"}}});
    EXPECT_EQ(mapped.connect_to,
              (std::vector<std::string>{"a:443:127.0.0.1:1", "b:443:127.0.0.1:2"}));
    EXPECT_EQ(mapped.ca_file, "/tmp/ca.pem");
}

}  // namespace
}  // namespace nimbara
