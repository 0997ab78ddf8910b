#include "net/page_test_route.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "sys/test_tree.hpp"
#include "test_env.hpp"

namespace nimbara {
namespace {

using testing::MapEnv;

constexpr const char* kPem = "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n";

// A private folder holding a certificate file, removed afterwards.
class PageTestRouteTest : public ::testing::Test {
  protected:
    void SetUp() override { tree.write("server.pem", kPem); }

    std::string write(const std::string& name, const std::string& text) const {
        tree.write(name, text);
        return (tree.root() / name).string();
    }
    std::string cert() const { return (tree.root() / "server.pem").string(); }

    static MapEnv env(std::string proxy, std::string connect_to, std::string cert_path) {
        return MapEnv{{{"NIMBARA_TEST_WEB_PROXY", std::move(proxy)},
                       {"NIMBARA_TEST_CONNECT_TO", std::move(connect_to)},
                       {"NIMBARA_TEST_WEB_CERT", std::move(cert_path)}}};
    }

    TempTree tree;
};

TEST(LoopbackProxyAddress, OnlyPlainHttpToTheLoopbackAddressWithAPort) {
    struct Case {
        const char* text;
        const char* address;
    } cases[] = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://127.0.0.1:65535/", "http://127.0.0.1:65535"},
        {"http://127.0.0.1:1", "http://127.0.0.1:1"},
        {"", ""},
        {"http://127.0.0.1", ""},
        {"http://127.0.0.1:", ""},
        {"http://127.0.0.1:0", ""},
        {"http://127.0.0.1:08080", ""},
        {"http://127.0.0.1:65536", ""},
        {"http://127.0.0.1:99999999999999999999", ""},
        {"http://127.0.0.1:80a", ""},
        {"http://127.0.0.1:-1", ""},
        {"http://127.0.0.1:80/path", ""},
        {"http://127.0.0.1:80 ", ""},
        {"https://127.0.0.1:8080", ""},
        {"socks5://127.0.0.1:1080", ""},
        {"http://127.0.0.10:8080", ""},
        {"http://127.0.0.1.example.com:8080", ""},
        {"http://user@127.0.0.1:8080", ""},
        {"http://localhost:8080", ""},
        {"http://10.0.0.1:8080", ""},
        {"http://proxy.example.com:3128", ""},
        {"http://[::1]:8080", ""},
        {"127.0.0.1:8080", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(loopback_proxy_address(c.text), c.address) << c.text;
}

TEST_F(PageTestRouteTest, UnsetProxyLeavesThePageAloneWhateverElseIsSet) {
    MapEnv e{
        {{"NIMBARA_TEST_CONNECT_TO", "a.test:443:127.0.0.1:1"}, {"NIMBARA_TEST_WEB_CERT", cert()}}};
    PageTestRoute route = PageTestRoute::from_environment(e);
    EXPECT_FALSE(route.active());
    EXPECT_TRUE(route.hosts.empty());
    EXPECT_TRUE(route.certificate_pem.empty());
    EXPECT_TRUE(route.notes.empty());
}

TEST_F(PageTestRouteTest, RefusedProxyTakesNothingElseAndSaysWhy) {
    for (const char* proxy : {"", "http://10.1.2.3:8080", "http://127.0.0.1:http"}) {
        PageTestRoute route =
            PageTestRoute::from_environment(env(proxy, "a.test:443:127.0.0.1:1", cert()));
        EXPECT_FALSE(route.active()) << proxy;
        EXPECT_TRUE(route.hosts.empty()) << proxy;
        EXPECT_TRUE(route.certificate_pem.empty()) << proxy;
        ASSERT_EQ(route.notes.size(), 1u) << proxy;
        EXPECT_NE(route.notes[0].find("NIMBARA_TEST_WEB_PROXY"), std::string::npos);
    }
}

TEST_F(PageTestRouteTest, CertificateIsAllowedForEachConnectToHostOnce) {
    PageTestRoute route = PageTestRoute::from_environment(
        env("http://127.0.0.1:4000",
            " A.Test:443:127.0.0.1:1, a.test:80:127.0.0.1:2 ,,b.test:443:127.0.0.1:1", cert()));
    EXPECT_TRUE(route.active());
    EXPECT_EQ(route.proxy, "http://127.0.0.1:4000");
    EXPECT_EQ(route.hosts, (std::vector<std::string>{"a.test", "b.test"}));
    EXPECT_EQ(route.certificate_pem, kPem);
    EXPECT_TRUE(route.notes.empty());
}

TEST_F(PageTestRouteTest, HostsThatNameNothingAllowNothing) {
    struct Case {
        const char* connect_to;
        std::vector<std::string> hosts;
        std::size_t notes;
    } cases[] = {
        {"", {}, 1},                         // empty list
        {" , ,", {}, 1},                     // only separators
        {"[::1]:443:127.0.0.1:1", {}, 2},    // not a plain name
        {"a b:443:127.0.0.1:1", {}, 2},      // space inside
        {"*.test:443:127.0.0.1:1", {}, 2},   // no wildcards
        {"-x.test:443:127.0.0.1:1", {}, 2},  // not a name
        // Entries the host's client refuses (its notes are its own) are never seen here.
        {":443:127.0.0.1:1", {}, 1},  // libcurl's "any host"
        {"no-colon-at-all", {}, 1},   // malformed
        {"ok.test:443:127.0.0.1:1,:443:x:1", {"ok.test"}, 0},
        {"far.test:443:10.0.0.1:443", {}, 1},  // not to this machine
    };
    for (const auto& c : cases) {
        PageTestRoute route =
            PageTestRoute::from_environment(env("http://127.0.0.1:4000", c.connect_to, cert()));
        EXPECT_TRUE(route.active()) << c.connect_to;
        EXPECT_EQ(route.hosts, c.hosts) << c.connect_to;
        EXPECT_EQ(route.notes.size(), c.notes) << c.connect_to;
    }
    MapEnv unset{
        {{"NIMBARA_TEST_WEB_PROXY", "http://127.0.0.1:4000"}, {"NIMBARA_TEST_WEB_CERT", cert()}}};
    PageTestRoute route = PageTestRoute::from_environment(unset);
    EXPECT_TRUE(route.hosts.empty());
    EXPECT_EQ(route.notes.size(), 1u);
}

TEST_F(PageTestRouteTest, CertificateThatIsNotAReadablePemFileIsDropped) {
    tree.mkdir("folder");
    std::string fifo = (tree.root() / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string cases[] = {
        "",                                                       // empty value
        (tree.root() / "missing.pem").string(),                   // no such file
        (tree.root() / "folder").string(),                        // a folder
        fifo,                                                     // would block a reader
        write("empty.pem", ""),                                   // nothing in it
        write("key.pem", "-----BEGIN PRIVATE KEY-----\nMIIB\n"),  // not a certificate
        write("huge.pem", std::string(kPem) + std::string(300 * 1024, 'A')),
    };
    for (const auto& path : cases) {
        PageTestRoute route = PageTestRoute::from_environment(
            env("http://127.0.0.1:4000", "a.test:443:127.0.0.1:1", path));
        EXPECT_TRUE(route.active()) << path;  // the page still goes to the fake, and fails there
        EXPECT_EQ(route.hosts, std::vector<std::string>{"a.test"}) << path;
        EXPECT_TRUE(route.certificate_pem.empty()) << path;
        ASSERT_EQ(route.notes.size(), 1u) << path;
        EXPECT_NE(route.notes[0].find("NIMBARA_TEST_WEB_CERT"), std::string::npos) << path;
    }
    MapEnv unset{{{"NIMBARA_TEST_WEB_PROXY", "http://127.0.0.1:4000"},
                  {"NIMBARA_TEST_CONNECT_TO", "a.test:443:127.0.0.1:1"}}};
    EXPECT_EQ(PageTestRoute::from_environment(unset).notes.size(), 1u);
}

}  // namespace
}  // namespace nimbara
