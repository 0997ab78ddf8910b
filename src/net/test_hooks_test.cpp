/*
 * Tests the test-hook rules: which single connect-to entries are taken, and that the CA file is
 * taken only beside a kept entry, also through ClientConfig::from_environment. It also checks what
 * the notice line says.
 */
#include "net/test_hooks.hpp"

#include <gtest/gtest.h>

#include "net/http_client.hpp"
#include "test_env.hpp"

namespace nimbara {
namespace {

using testing::MapEnv;

TEST(TestHooks, ConnectToEntriesMustLeadToThisMachine) {
    struct Case {
        const char* entry;
        bool taken;
    };
    // Refused rows cover a non-loopback target, an empty target, and 127 spellings that are not
    // four-part decimal addresses. They also cover an unbalanced bracket, an empty host or port, a
    // port above 65535, a missing fourth field and an extra one.
    const Case cases[] = {
        {"api.example.com:443:127.0.0.1:8443", true},
        {"a.test:80:127.10.20.30:1", true},
        {"a.test:443:localhost:8443", true},
        {"a.test:443:LocalHost:8443", true},
        {"a.test:443:[::1]:8443", true},
        {"[2001:db8::1]:443:127.0.0.1:8443", true},  // the host may be any address
        {"a.test:443:10.0.0.5:443", false},          // another machine
        {"a.test:443:attacker.example:443", false},  // a name that resolves anywhere
        {"a.test:443::8443", false},                 // empty: the same host, another port
        {"a.test:443:128.0.0.1:443", false},
        {"a.test:443:127.0.0.1.evil.test:443", false},
        {"a.test:443:127.0.0:443", false},
        {"a.test:443:127.0.0.256:443", false},
        {"a.test:443:0177.0.0.1:443", false},  // octal spelling of a resolver's own
        {"a.test:443:[::2]:443", false},
        {"a.test:443:[::1:443", false},
        {":443:127.0.0.1:8443", false},  // an empty host would mean every host
        {"a.test::127.0.0.1:8443", false},
        {"a.test:443:127.0.0.1:", false},
        {"a.test:443:127.0.0.1:99999", false},
        {"a.test:443:127.0.0.1", false},
        {"a.test:443:127.0.0.1:1:extra", false},
        {"no-colon-at-all", false},
    };
    for (const auto& c : cases) EXPECT_EQ(loopback_connect_entry(c.entry), c.taken) << c.entry;
}

TEST(TestHooks, TheAuthorityIsTrustedOnlyBesideAConnectToEntry) {
    // Four entries after splitting: the first is trimmed and kept, and the empty one is skipped
    // without a note. The 192.168 target and the empty host are refused, giving two notes. The CA
    // file is kept because one entry survived.
    MapEnv mixed{{{"NIMBARA_TEST_CONNECT_TO",
                   " a.test:443:127.0.0.1:1 ,,b.test:443:192.168.1.9:443,:443:127.0.0.1:2"},
                  {"NIMBARA_TEST_CA_FILE", " /tmp/ca.pem "}}};
    ClientTestRoute route = ClientTestRoute::from_environment(mixed);
    EXPECT_EQ(route.connect_to, std::vector<std::string>{"a.test:443:127.0.0.1:1"});
    EXPECT_EQ(route.ca_file, "/tmp/ca.pem");
    ASSERT_EQ(route.notes.size(), 2u);
    EXPECT_NE(route.notes[0].find("b.test:443:192.168.1.9:443"), std::string::npos);

    // Nothing of the connect-to list survives: the authority would be trusted for real servers.
    for (const char* connect_to : {"b.test:443:192.168.1.9:443", "", ",,"}) {
        // A refused entry, an empty value and only commas all leave no entry, so the CA file must
        // be dropped too.
        MapEnv env{{{"NIMBARA_TEST_CONNECT_TO", connect_to}, {"NIMBARA_TEST_CA_FILE", "/ca.pem"}}};
        // The test expects the client configuration built from the same environment to end up with
        // neither.
        ClientConfig config = ClientConfig::from_environment(env);
        EXPECT_TRUE(config.connect_to.empty()) << connect_to;
        EXPECT_TRUE(config.ca_file.empty()) << connect_to;
    }
    ClientTestRoute alone =
        ClientTestRoute::from_environment(MapEnv{{{"NIMBARA_TEST_CA_FILE", "/ca.pem"}}});
    EXPECT_TRUE(alone.ca_file.empty());
    // The one note is the CA file refusal.
    EXPECT_EQ(alone.notes.size(), 1u);
}

TEST(TestHooks, TheNoticeNamesWhatIsSetAndCountsWhatIsIgnored) {
    EXPECT_EQ(test_hooks_notice(MapEnv{}), "");
    // A blank value does not count as set.
    EXPECT_EQ(test_hooks_notice(MapEnv{{{"NIMBARA_TEST_CONNECT_TO", " "}}}), "");

    EXPECT_EQ(test_hooks_notice(MapEnv{{{"NIMBARA_TEST_CONNECT_TO", "a.test:443:127.0.0.1:1"},
                                        {"NIMBARA_TEST_WEB_CERT", "/cert.pem"}}}),
              "nimbara: test hooks are on (NIMBARA_TEST_CONNECT_TO, NIMBARA_TEST_WEB_CERT): "
              "requests may be answered by local test servers");
    EXPECT_EQ(test_hooks_notice(MapEnv{{{"NIMBARA_TEST_CONNECT_TO", "a.test:443:10.0.0.1:1"},
                                        {"NIMBARA_TEST_CA_FILE", "/ca.pem"}}}),
              "nimbara: test hooks are on (NIMBARA_TEST_CONNECT_TO, NIMBARA_TEST_CA_FILE): "
              "requests may be answered by local test servers; 2 of their values ignored (see "
              "the debug log)");
    // NIMBARA_TEST_WEB_PROXY is only named, not checked here, yet it still produces a notice.
    EXPECT_NE(test_hooks_notice(MapEnv{{{"NIMBARA_TEST_WEB_PROXY", "http://127.0.0.1:1"}}}), "");
}

}  // namespace
}  // namespace nimbara
